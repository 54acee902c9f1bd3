// The gameplay scene's HUD: food counter, play time, progress, hearts and the item and skin buttons.
#include <cstdio>
#include <utility>

#include "Animate/FrameAnimation.h"
#include "data/BallSkinPool.h"
#include "data/InfoBallSkin.h"
#include "data/UserPropertyData.h"
#include "engine/base/Log.h"
#include "flow/GamePlayScene.h"
#include "flow/ItemUseButton.h"
#include "ui/ItemButtonLight.h"
#include "ui/ShiningSprite.h"
#include "ui/SmartLabel.h"

using namespace brisk;

namespace {

// The styles of the HUD's counters (food, play time and its hundredths, progress, item count).
constexpr const char* kCounterStyle = "ui_play_top_0";
constexpr const char* kHundredthsStyle = "ui_play_top_1";
constexpr const char* kItemCountStyle = "ui_btn_item_num_0";
// Every character the counters show.
constexpr const char* kCounterCharacters = "0123456789/:.%#";
constexpr float kHudRowY = -48.0f;
constexpr float kCollectedX = 96.0f;
constexpr float kSkinShine = 5.6f;
constexpr float kCentiBaseline = 0.439f;
const Rgba8 kAllCollected(255, 191, 31, 255);
const Rgba8 kSomeMissing(255, 31, 31, 255);

// Pads to two digits but does not cut: 7 gives "07" and 123 gives "123". Sixteen bytes hold any
// 32-bit int with its sign and terminator.
std::string twoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

}  // namespace

// Splits whole centiseconds by integer division: 7543 gives 1 minute, 75 - 60 = 15 seconds and 43
// hundredths, so the result is "01:15." and *hundredths becomes "43". The point stays with the
// first part because the HUD shows the hundredths in a label of their own. A caller that needs no
// hundredths passes null.
std::string GamePlayScene::timeText(int centiseconds, std::string* hundredths) {
    const int minutes = centiseconds / 6000;
    const int seconds = centiseconds / 100 - minutes * 60;
    if (hundredths != nullptr) *hundredths = twoDigits(centiseconds % 100);
    return twoDigits(minutes) + ":" + twoDigits(seconds) + ".";
}

// Asks for the glyphs of the three counter styles in one call. The character set includes the "#"
// that ItemUseButton writes for an unlimited count; a counter that shows a new character needs it
// in kCounterCharacters too.
void GamePlayScene::prepareHudGlyphs() {
    std::vector<SmartLabel::GlyphsAhead> labels;
    for (const char* style : {kCounterStyle, kHundredthsStyle, kItemCountStyle}) {
        labels.push_back({style, "", kCounterCharacters});
    }
    SmartLabel::prepareGlyphsAhead(std::move(labels));
}

// Needs topBar and bottomBar to exist. The labels are made first and tested together; a missing
// one ends the build before the pause, shield and skin buttons are made.
void GamePlayScene::buildHud(float width) {
    if (ShiningSprite* icon = ShiningSprite::create("ui/gameplay/icon_collection.png")) {
        icon->setPosition(48, kHudRowY);
        topBar->addChild(icon);
    }
    collectedLabel = SmartLabel::create(kCounterStyle, "0");
    totalLabel = SmartLabel::create(kCounterStyle, "/0");
    timerLabel = SmartLabel::create(kCounterStyle, "00:00.");
    centiLabel = SmartLabel::create(kHundredthsStyle, "00");
    progressLabel = SmartLabel::create(kCounterStyle, "0%");
    if (collectedLabel == nullptr || totalLabel == nullptr || timerLabel == nullptr || centiLabel == nullptr ||
        progressLabel == nullptr) {
        BRISK_LOG_ERROR("GamePlayScene: the HUD label styles are missing");
        return;
    }
    collectedLabel->setAnchorPoint({0.0f, 0.5f});
    collectedLabel->setPosition(kCollectedX, kHudRowY);
    topBar->addChild(collectedLabel);
    totalLabel->setAnchorPoint({0.0f, 0.5f});
    totalLabel->setPosition(collectedLabel->contentSize().width + kCollectedX, kHudRowY);
    topBar->addChild(totalLabel);

    // The holder marks the middle of the bar. updateTimer places the two time labels around its
    // origin, so the pair stays centred when the text width changes.
    timerHolder = Node::create();
    timerHolder->setPosition(width / 2, kHudRowY);
    topBar->addChild(timerHolder);
    timerLabel->setAnchorPoint({0.0f, 0.5f});
    timerHolder->addChild(timerLabel);
    centiLabel->setAnchorPoint({0.0f, 0.0f});
    // The hundredths are anchored at their bottom edge. With a 40-point timer label that edge lies
    // at -17.56, a little above the larger label's own bottom at -20, which lines up the two text
    // sizes.
    centiLabel->setPositionY(-kCentiBaseline * timerLabel->contentSize().height);
    timerHolder->addChild(centiLabel);
    // Gives both labels their first x positions, so it has to follow their creation.
    updateTimer(0);

    progressLabel->setAnchorPoint({1.0f, 0.5f});
    progressLabel->setPosition(width - 128, kHudRowY);
    topBar->addChild(progressLabel);

    if (ItemButtonLight* pause = ItemButtonLight::create("ui/gameplay/btn_pause.png")) {
        pause->setPosition(width - 48, kHudRowY);
        pause->setPressedCallback([this] { pauseGame(); });
        topBar->addChild(pause);
    }

    if (ItemUseButton* shield = ItemUseButton::create("ui/gameplay/item_back.png", "ui/gameplay/item_shield.png",
                                                      kItemCountStyle)) {
        shield->onUse = [this] { useItemShield(); };
        // The count is read from the player's data at every call, so the button holds no copy that
        // could go stale.
        shield->getCount = [] { return UserPropertyData::getInstance()->shield.getValue(); };
        shield->setPosition(72, 72);
        bottomBar->addChild(shield);
        itemButtons.push_back(shield);
    }

    skinButton = ItemButtonLight::create("ui/gameplay/item_back.png");
    if (skinButton != nullptr) {
        skinButton->setPosition(width - 72, 72);
        skinButton->setReleasedCallback([this] { openSkinSwitch(); });
        ItemButtonLight* button = skinButton;
        skinButton->setCanceledCallback([button] { button->startShining(kSkinShine); });
        bottomBar->addChild(skinButton);
    }
}

// Progress only climbs here: an equal or lower value is ignored and the label keeps its text. Code
// that has to lower it writes the field first, as resumeGameRevive does.
void GamePlayScene::updateProgress(int value) {
    if (progress >= value) return;
    progress = value;
    if (progressLabel != nullptr) progressLabel->setString(std::to_string(value) + "%");
}

// Stores progress rather than value, so a check point behind the current progress cannot pull it
// back: at 45, a call with 40 stores 45. reviveProgress is kept at 1 or more because
// pauseGameDeadDelay takes a value below 1 to mean that no revive can be offered.
void GamePlayScene::updateCheckPoint(int value) {
    updateProgress(value);
    checkPointProgress = progress;
    reviveProgress = progress > 0 ? progress : 1;
}

void GamePlayScene::addCollection(int count) {
    collected += count;
    updateCollection(collected, collectTotal);
}

void GamePlayScene::updateCollection(int collectedCount, int total) {
    if (collectedLabel == nullptr || totalLabel == nullptr) return;
    collectedLabel->setString(std::to_string(collectedCount));
    totalLabel->setString("/" + std::to_string(total));
    // The total follows the collected number, whose width changes, for example from "9" to "10",
    // so this must come after the new text is set.
    totalLabel->setPositionX(collectedLabel->contentSize().width + kCollectedX);
    collectedLabel->setTextColor(collectedCount >= total ? kAllCollected : kSomeMissing);
}

// Cuts the time down instead of rounding: 75.5 gives 75 whole seconds and 50 hundredths, shown as
// "01:15." and "50".
void GamePlayScene::updateTimer(float seconds) {
    if (timerLabel == nullptr || centiLabel == nullptr) return;
    const int whole = static_cast<int>(seconds);
    const int hundredths = static_cast<int>((seconds - static_cast<float>(whole)) * 100.0f);
    timerLabel->setString(twoDigits(whole / 60) + ":" + twoDigits(whole % 60) + ".");
    centiLabel->setString(twoDigits(hundredths));
    const float w1 = timerLabel->contentSize().width;
    const float w2 = centiLabel->contentSize().width;
    // Centres the pair on the holder: widths of 100 and 30 put the labels at -65 and 35, so
    // together they reach from -65 to 65.
    timerLabel->setPositionX(-(w1 + w2) / 2);
    centiLabel->setPositionX(-(w1 + w2) / 2 + w1);
}

// A negative beforeS means there is no start time to subtract yet, so the clock stays at zero.
void GamePlayScene::timerUpdateStep(float) {
    if (beforeS < 0)
        updateTimer(0);
    else
        updateTimer(currentS - beforeS);
}

// Returns the distance to the first check point beyond the current progress, or to 100 when none
// is left. With points 30 and 60, progress 45 gives 15 and progress 70 gives 30. The nearest point
// is found only if checkPoints is in ascending order. The label may be null.
int GamePlayScene::checkNextCheckPoint(SmartLabel* label) {
    for (int point : checkPoints) {
        if (point > progress) {
            if (label != nullptr) label->setText("ui_revive_tip_1");
            return point - progress;
        }
    }
    if (label != nullptr) label->setText("ui_revive_tip_2");
    return 100 - progress;
}

// Rebuilds the row from the current number of lives, so it must be called again after that number
// changes. Hearts stand 44 points apart, the third at x = 36 + 88 = 124.
void GamePlayScene::showHeartUI() {
    heartNode->removeAllChildren(true);
    const int lives = UserPropertyData::getInstance()->lives.getValue();
    for (int i = 0; i < lives; ++i) {
        if (ShiningSprite* heart = ShiningSprite::create("ui/gameplay/item_xin.png")) {
            heart->setPosition(36.0f + 44.0f * static_cast<float>(i), -100.0f);
            heartNode->addChild(heart);
        }
    }
}

void GamePlayScene::updateSkinButton() {
    if (skinButton == nullptr) return;
    // The old picture leaves the shining list before it leaves the tree, so the button does not go
    // on shining a removed child.
    skinButton->removeShiningChildren();
    skinButton->removeAllChildren(true);
    auto* skin = static_cast<InfoBallSkin*>(BallSkinPool::getInstance()->findUnit(skinShown()));
    if (skin != nullptr) {
        if (FrameAnimation* fly = FrameAnimation::create(skin->getAnimNameFly())) {
            fly->playAnimationLoop(0);
            fly->setScale(0.72f);
            const Size size = skinButton->contentSize();
            fly->setPosition(size.width / 2, size.height / 2);
            skinButton->addChild(fly);
            skinButton->addShiningChild(fly);
        }
    }
    // Runs even when no skin picture could be made; the button then shines on its own.
    skinButton->startShining(kSkinShine);
}
