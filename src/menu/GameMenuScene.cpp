/*
 * Builds the home scene and switches its pages. A touch on BottomBar is turned into the bar's own
 * space and tested against the buttons; on a hit the bar moves the selection, creates the tab's
 * page from the kHomeTabs table and hands it to GameMenuScene::exchangePage. The scene tells the
 * old page to leave and keeps a plain pointer to the new one. The bar reaches the scene through
 * its static instance and copes with there being none, just as the scene copes with a missing bar
 * or page.
 */
#include "menu/GameMenuScene.h"

#include "core/AudioEffect.h"
#include "engine/base/KeepAlive.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Tween.h"
#include "engine/input/InputRouter.h"
#include "engine/render/FrameCatalog.h"
#include "engine/render/ImageFrame.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Stage.h"
#include "menu/GameMenuBack.h"
#include "menu/MenuPage.h"
#include "menu/MenuPageOption.h"
#include "menu/MenuPageSelectLevel.h"
#include "menu/MenuPageShop.h"
#include "ui/ShiningSprite.h"
#include "ui/SmartLabel.h"

GameMenuScene* GameMenuScene::instance = nullptr;

namespace {

constexpr brisk::Rgba8 kSelectedText(255, 255, 255, 255);
constexpr brisk::Rgba8 kNormalText(104, 0, 22, 255);

// Two-phase page creation: a page whose initialisation fails becomes null.
template <typename Page>
MenuPage* makePage() {
    return brisk::createInitialised<Page>();
}

// One tab of the home bar: its pictures and caption, its place on the bar, the page it opens and whether
// the bar shows itself with that page (the level carousel shows or hides the bar itself).
struct HomeTab {
    const char* normalFrame;
    const char* selectedFrame;
    const char* textKey;
    float x;
    // A function rather than a page, so a page is not built until its tab is touched.
    MenuPage* (*makePage)();
    bool showsBar;
};

// The home tabs, in `GameMenuScene::BottomBar::Tab` order.
constexpr HomeTab kHomeTabs[] = {
    {"ui/home/b_store_0.png", "ui/home/b_store_1.png", "ui_home_store", -240.0f, &makePage<MenuPageShop>, true},
    {"ui/home/b_level_0.png", "ui/home/b_level_1.png", "ui_home_level", 0.0f, &makePage<MenuPageSelectLevel>, false},
    {"ui/home/b_option_0.png", "ui/home/b_option_1.png", "ui_home_option", 240.0f, &makePage<MenuPageOption>, true},
};
// The bar indexes the table by tab number, so a tab added to the enum without a row here would
// read past the end.
static_assert(sizeof(kHomeTabs) / sizeof(kHomeTabs[0]) == GameMenuScene::BottomBar::kTabCount, "one look per tab");

}  // namespace

// ---- BottomButton -------------------------------------------------------------------------------

GameMenuScene::BottomButton* GameMenuScene::BottomButton::create(const std::string& normalFrame,
                                                                 const std::string& selectedFrame,
                                                                 const std::string& textKey) {
    return brisk::createInitialised<BottomButton>(normalFrame, selectedFrame, textKey);
}

GameMenuScene::BottomButton::BottomButton() : _pressSound(AudioEffect::getEffectByName("button")) {
    if (_pressSound != nullptr) _pressSound->retain();
}

GameMenuScene::BottomButton::~BottomButton() {
    // Undoes the retains of init. Entries are null when a frame was not found or init stopped
    // before reaching them.
    for (brisk::ImageFrame* frame : _frames) {
        if (frame != nullptr) frame->release();
    }
    if (_pressSound != nullptr) _pressSound->release();
}

bool GameMenuScene::BottomButton::init(const std::string& normalFrame, const std::string& selectedFrame,
                                       const std::string& textKey) {
    if (!Node::init()) return false;
    _frames[0] = brisk::FrameCatalog::shared().frame(normalFrame);
    _frames[1] = brisk::FrameCatalog::shared().frame(selectedFrame);
    for (brisk::ImageFrame* frame : _frames) {
        if (frame != nullptr) frame->retain();
    }
    // A missing normal frame still gives a working button with an empty sprite; only a failed
    // sprite or label makes init fail.
    _picture = _frames[0] != nullptr ? brisk::Sprite::createWithFrame(_frames[0]) : brisk::Sprite::create();
    if (_picture == nullptr) return false;
    _picture->setPosition(0.0f, 80.0f);
    addChild(_picture);
    _label = SmartLabel::create("ui_home_bottom", textKey);
    if (_label == nullptr) return false;
    _label->setPosition(0.0f, 28.0f);
    addChild(_label);
    return true;
}

// Does nothing when the state is unchanged, which lets selectOnly call it on all the buttons. If
// the wanted frame is missing, the old picture stays and just the caption changes colour.
void GameMenuScene::BottomButton::setSelected(bool selected) {
    if (_selected == selected) return;
    _selected = selected;
    if (brisk::ImageFrame* frame = _frames[selected ? 1 : 0]) _picture->setFrame(frame);
    _label->setTextColor(selected ? kSelectedText : kNormalText);
}

// Tests x alone, since the bar has already checked the height. For the tab at 240 an x of 282
// still hits and 283 misses. A hit plays the sound, so this must not be called as a mere query.
bool GameMenuScene::BottomButton::checkTouched(const brisk::Vec2& point) {
    if (_selected) return false;
    const float distance = positionX() - point.x;
    if (distance < -kHalfHitWidth || distance > kHalfHitWidth) return false;
    if (_pressSound != nullptr) _pressSound->playEffect();
    return true;
}

// ---- BottomBar ----------------------------------------------------------------------------------

GameMenuScene::BottomBar* GameMenuScene::BottomBar::create() { return brisk::createInitialised<BottomBar>(); }

bool GameMenuScene::BottomBar::init() {
    if (!initBar("ui/home/bottom.png", {0.5f, 0.0f}, 0.0f, kHiddenY, Away::kGoesQuiet)) return false;
    for (int tab = kStore; tab <= kOption; ++tab) {
        const HomeTab& look = kHomeTabs[tab];
        BottomButton* button = BottomButton::create(look.normalFrame, look.selectedFrame, look.textKey);
        if (button == nullptr) return false;
        button->setPositionX(look.x);
        addChild(button, 1);
        _buttons[tab] = button;
    }
    // Matches the level page that GameMenuScene::init opens, without going through a touch.
    _buttons[kLevel]->setSelected(true);
    return true;
}

void GameMenuScene::BottomBar::selectOnly(int tab) {
    for (int other = kStore; other <= kOption; ++other) _buttons[other]->setSelected(other == tab);
}

bool GameMenuScene::BottomBar::onTouchBegan(brisk::Touch* touch, brisk::Event*) {
    const brisk::Vec2 point = touchToNodeSpace(*touch);
    // Touches above the claim height are left to others. Below it the bar claims the touch even
    // when no tab is hit, so a tap between two tabs does not reach what lies beneath.
    if (point.y > kClaimHeight) return false;
    // The scene switches pages, which may drop the last other reference to this bar's ancestors.
    const brisk::KeepAlive keep(this);
    GameMenuScene* scene = GameMenuScene::instance;
    for (int tab = kStore; tab <= kOption; ++tab) {
        if (!_buttons[tab]->checkTouched(point)) continue;
        // Selecting first means the tab is already marked when the page changes; a second touch on
        // it is then refused by checkTouched and does not rebuild the page.
        selectOnly(tab);
        if (scene != nullptr) {
            scene->exchangePage(kHomeTabs[tab].makePage());
            if (kHomeTabs[tab].showsBar) scene->switchBottom(true);
        }
        // The tabs stand 240 apart and their hit bands are 84 wide, so no second tab could match
        // the same point.
        break;
    }
    return true;
}

// ---- GameMenuScene ------------------------------------------------------------------------------

GameMenuScene* GameMenuScene::create() { return brisk::createInitialised<GameMenuScene>(); }

GameMenuScene::GameMenuScene() = default;

GameMenuScene::~GameMenuScene() = default;

bool GameMenuScene::init() {
    if (!Scene::init()) return false;
    if (GameMenuBack* back = GameMenuBack::create()) addChild(back, kBackZ);
    // The bar comes before the first page, because the level carousel shows or hides it and needs
    // it to be there.
    _bottomBar = BottomBar::create();
    if (_bottomBar != nullptr) addChild(_bottomBar, kBarZ);
    exchangePage(makePage<MenuPageSelectLevel>());
    return true;
}

// The new page already exists when the old one is told to exit. The old page is not removed here
// but left to exitPage, so _currentPage must move on at once and not be used for the leaving page.
void GameMenuScene::exchangePage(MenuPage* page) {
    if (_currentPage != nullptr) _currentPage->exitPage();
    _currentPage = page;
    if (page != nullptr) addChild(page, kPageZ);
}

void GameMenuScene::switchBottom(bool show) {
    if (_bottomBar == nullptr) return;
    if (show) {
        _bottomBar->showUp();
    } else {
        _bottomBar->hideDown();
    }
}
