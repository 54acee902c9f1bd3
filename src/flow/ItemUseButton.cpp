/*
 * Builds an item button from a light button, an icon and a count label, and turns presses into
 * uses of the item. A press runs tryToUseItem, which asks canUse, calls onUse and then lets
 * checkButtonStatus redraw the count and the lock. No count is stored here; it comes from getCount
 * each time, so the owner's functions should be in place before the first status check.
 */
#include "flow/ItemUseButton.h"

#include "engine/base/KeepAlive.h"
#include "engine/base/Log.h"
#include "ui/ItemButtonLight.h"
#include "ui/ShiningSprite.h"
#include "ui/SmartLabel.h"

GamePlayScene::ItemUseButton* GamePlayScene::ItemUseButton::create(const std::string& back,
                                                                   const std::string& icon,
                                                                   const std::string& countStyle) {
    return brisk::createInitialised<ItemUseButton>(back, icon, countStyle);
}

bool GamePlayScene::ItemUseButton::init(const std::string& back, const std::string& iconFrame,
                                        const std::string& countStyle) {
    if (!brisk::Node::init()) return false;
    button = ItemButtonLight::create(back);
    icon = ShiningSprite::create(iconFrame);
    countLabel = SmartLabel::create(countStyle, "");
    // One missing part fails the whole node, which is why the other methods use the three pointers
    // untested.
    if (button == nullptr || icon == nullptr || countLabel == nullptr) {
        BRISK_LOG_WARN("ItemUseButton: %s, %s or style %s could not be made", back.c_str(), iconFrame.c_str(),
                       countStyle.c_str());
        return false;
    }
    addChild(button, 0);
    addChild(icon, 1);
    addChild(countLabel, 2);
    button->addShiningChild(icon);
    button->addShiningChild(countLabel);
    // The button runs the callback and then reads itself again, so the node is held across the call:
    // a use may end the play and empty the HUD.
    button->setPressedCallback([this] {
        const brisk::KeepAlive keep(this);
        tryToUseItem();
    });
    return true;
}

void GamePlayScene::ItemUseButton::checkButtonStatus() {
    const int count = getCount();
    if (count < 0)
        countLabel->setString("#");
    else
        countLabel->viewNumber(count, "");
    // A negative count passes as well: -1 leaves the button unlocked, 0 locks it.
    if (canUse() && count != 0)
        button->unlockButton();
    else
        button->lockButton();
}

void GamePlayScene::ItemUseButton::tryToUseItem() {
    if (canUse()) onUse();
    // Also runs after a refused use, so the lock follows the latest answer of canUse.
    checkButtonStatus();
}

void GamePlayScene::ItemUseButton::resetIcon(const std::string& picture) {
    // Made before the old icon is touched, so a failure leaves the button as it was.
    ShiningSprite* fresh = ShiningSprite::create(picture);
    if (fresh == nullptr) {
        BRISK_LOG_WARN("ItemUseButton: icon %s could not be made", picture.c_str());
        return;
    }
    // Read first, because the icon has no parent once it is removed.
    brisk::Node* holder = icon->parent();
    button->removeShiningChild(icon);
    icon->removeFromParent(true);
    icon = fresh;
    if (holder != nullptr) holder->addChild(icon, 1);
    button->addShiningChild(icon);
}
