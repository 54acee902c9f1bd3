/*
 * Puts the shop list over another scene by adding a fading black backdrop and a bottom bar with a
 * close button to what ShopLayer builds. Closing runs the bar, the backdrop and the list out
 * together, and the end of the list's slide removes the window.
 */
#include "menu/ShopWindow.h"

#include "engine/actions/Ease.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Tween.h"
#include "engine/input/InputRouter.h"
#include "engine/render/ColorLayer.h"
#include "engine/scene/Stage.h"
#include "ui/ItemButtonLabel.h"
#include "ui/ShiningSprite.h"

// ---- BottomBar ----------------------------------------------------------------------------------

ShopWindow::BottomBar* ShopWindow::BottomBar::create() { return brisk::createInitialised<BottomBar>(); }

bool ShopWindow::BottomBar::init() {
    if (!initBar("ui/home/bottom.png", {0.5f, 0.0f}, 0.0f, kHiddenY, Away::kGoesQuiet)) return false;
    _close = ItemButtonLabel::create("ui_shop_close_0", "shop_exit");
    if (_close == nullptr) return false;
    _close->setPosition(0.0f, 64.0f);
    addChild(_close, 1);
    return true;
}

bool ShopWindow::BottomBar::onTouchBegan(brisk::Touch* touch, brisk::Event*) {
    // Claims touches up to 136 points above the bar's origin, at any x.
    return touchToNodeSpace(*touch).y <= kClaimHeight;
}

// ---- ShopWindow ---------------------------------------------------------------------------------

ShopWindow* ShopWindow::create() { return brisk::createInitialised<ShopWindow>(); }

ShopWindow::~ShopWindow() = default;

bool ShopWindow::init() {
    // The base builds the list, the top bar and the touch listeners first; the parts below only
    // add to them.
    if (!ShopLayer::init()) return false;
    _bottomBar = BottomBar::create();
    if (_bottomBar == nullptr) return false;
    addChild(_bottomBar, -1);
    _bottomBar->showUp();
    _bottomBar->closeButton()->setReleasedCallback([this]() { closeWindow(); });
    const brisk::Size visible = brisk::Stage::shared().visibleSize();
    _backdrop = brisk::ColorLayer::create(brisk::Rgba8(0, 0, 0, 255), visible.width, visible.height);
    if (_backdrop == nullptr) return false;
    _backdrop->setOpacity(0);
    // Depth -5 puts the backdrop behind the list at -2 and the bars at -1.
    addChild(_backdrop, -5);
    _backdrop->runAction(brisk::Tween::fadeTo(kSlideSeconds, kBackdropOpacity));
    return true;
}

void ShopWindow::closeWindow() {
    // An opening fade still running would otherwise keep changing the opacity against the closing
    // one.
    _backdrop->stopAllActions();
    _bottomBar->hideDown();
    _backdrop->runAction(brisk::Tween::fadeTo(kSlideSeconds, 0));
    layerOut([this]() { removeFromParent(true); });
}
