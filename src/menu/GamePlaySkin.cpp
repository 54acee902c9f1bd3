/*
 * Shows the ball skin picker over the play scene and lets the player choose a skin or watch videos
 * towards one. showSkin builds the board and a carousel whose cells look up their skin by index;
 * when the carousel reports a selection, onSelectedSkin rebuilds the lower part of the board to
 * suit that skin's state. From there a button leads to chooseSkin, which saves the choice and
 * closes the page, or to watchSkinVideo, which returns to onSelectedSkin after an award. The touch
 * blocker guards the board's swings in and out, and doExit lets the game resume.
 */
#include "menu/GamePlaySkin.h"

#include <memory>

#include "Animate/FrameAnimation.h"
#include "data/BallSkinPool.h"
#include "data/InfoBallSkin.h"
#include "data/LevelData.h"
#include "data/UserPropertyData.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Tween.h"
#include "engine/base/Counted.h"
#include "engine/input/TouchListener.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Stage.h"
#include "flow/GamePlayScene.h"
#include "flow/OverlayPage.h"
#include "platform/SdkStatistics.h"
#include "ui/ItemButtonLight.h"
#include "ui/ItemButtonLightScale.h"
#include "ui/ItemScrollSwitcher.h"
#include "ui/ItemScrollUnit.h"
#include "ui/ShiningS9Sprite.h"
#include "ui/SmartLabel.h"
#include "ui/TextController.h"
#include "world/BallView.h"

// Holds a carousel index, not a skin id; -1 means nothing has been selected since the page was
// constructed.
int GamePlaySkin::_last_selected_skin = -1;

namespace {

constexpr float kShine = 3.0f;

// The carousel cell that plays its animation (one for all picker pages) and the skin ids in order.
ItemScrollUnit* g_selectedCell = nullptr;
// A place in this list is used as the carousel index, while skinAt asks the pool by the same
// index, so both must keep the same order.
std::vector<int> g_skinIds;

// The sign is tested before the cast, as -1 would otherwise turn into a huge unsigned index.
InfoBallSkin* skinAt(int index) {
    return index < 0 ? nullptr : BallSkinPool::getInstance()->findRecordByIndex(static_cast<unsigned>(index));
}

void updateSceneSkinButton() {
    if (GamePlayScene::instance != nullptr) GamePlayScene::instance->updateSkinButton();
}

SmartLabel* shiningLabel(brisk::Node* parent, const char* style, const std::string& key) {
    SmartLabel* label = SmartLabel::create(style, key);
    if (label == nullptr) return nullptr;
    parent->addChild(label);
    label->startShining(kShine);
    return label;
}

}  // namespace

ItemScrollUnit* GamePlaySkin::selectedCell() { return g_selectedCell; }

GamePlaySkin* GamePlaySkin::create() { return brisk::createInitialised<GamePlaySkin>(); }

GamePlaySkin::GamePlaySkin() { _last_selected_skin = -1; }

bool GamePlaySkin::init() {
    if (!Node::init()) return false;
    _touchBlocker = OverlayPage::addTouchBlocker(this);
    showSkin();
    const brisk::Size visible = brisk::Stage::shared().visibleSize();
    // Once the board has arrived the blocker is switched off and the picker can be used; doExit
    // switches it on again.
    OverlayPage::swingIn(_board, brisk::Vec2(visible.width * 0.5f, visible.height * 0.5f), [this]() {
        if (_touchBlocker != nullptr) _touchBlocker->setEnabled(false);
    });
    return true;
}

void GamePlaySkin::onExit() {
    OverlayPage::removeTouchBlocker(_touchBlocker);
    g_selectedCell = nullptr;  // the cells go with this page
    Node::onExit();
}

void GamePlaySkin::showSkin() {
    const brisk::Size visible = brisk::Stage::shared().visibleSize();
    _board = ShiningS9Sprite::create("ui/global/board_0.png", brisk::Size(680.0f, 640.0f),
                                     brisk::Rect(64.0f, 64.0f, 32.0f, 32.0f));
    if (_board == nullptr) return;
    // Starts half a screen to the left of the visible area, from where init swings it to the
    // middle.
    _board->setPosition(-visible.width * 0.5f, visible.height * 0.5f);
    addChild(_board, -1);

    // Created before the carousel, whose selection callback fills this node.
    _bottom = brisk::Node::create();
    _bottom->setPosition(340.0f, 144.0f);
    _board->addChild(_bottom, 2);
    if (ItemButtonLight* close = ItemButtonLight::create("ui/gameplay/dead/btn_exit.png")) {
        close->setPosition(600.0f, 560.0f);
        close->setReleasedCallback([this]() { doExit(); });
        _board->addChild(close, 2);
    }
    _carousel = ItemScrollSwitcher::create(brisk::Size(592.0f, 512.0f), brisk::Vec2(0.0f, 0.0f), 128.0f, 1.44f);
    if (_carousel != nullptr) {
        _carousel->setPosition(340.0f, 372.0f);
        _carousel->setOnUnitSelected([this](int index) { onSelectedSkin(index); });
        _board->addChild(_carousel);
    }
    for (float y : {500.0f, 244.0f}) {
        if (brisk::Sprite* line = brisk::Sprite::createWithFrameName("ui/global/grey_line.png")) {
            line->setPosition(340.0f, y);
            _board->addChild(line);
        }
    }
    _title = SmartLabel::create("ui_home_lv_title_1", "");
    if (_title != nullptr) {
        _title->setPosition(340.0f, 544.0f);
        _board->addChild(_title);
    }

    BallSkinPool::getInstance()->getAllUnitId(g_skinIds);
    const int selected = UserPropertyData::getInstance()->selectedSkin;
    // Stays one past the last index when the selected id is not in the list. With ids 3, 5, 8 and
    // 5 selected, start becomes 1; with an unknown id it remains 3.
    int start = static_cast<int>(g_skinIds.size());
    for (std::size_t i = 0; i < g_skinIds.size(); ++i) {
        if (g_skinIds[i] == selected) start = static_cast<int>(i);
    }
    // Cells of an earlier carousel must not be reset by the first selection in this one.
    g_selectedCell = nullptr;
    if (_carousel == nullptr) return;
    _carousel->setOriginConfirm(_last_selected_skin >= 0 ? _last_selected_skin : start);
    SmartLabel* title = _title;
    // Builds one cell and wires its callbacks. They capture plain pointers: the animation is a
    // child of the cell, and a cell that held a counted reference to itself through its own
    // callback would never be freed.
    _carousel->insertUnits(static_cast<int>(g_skinIds.size()), [title]() -> ItemScrollUnit* {
        ItemScrollUnit* cell = ItemScrollUnit::create();
        if (cell == nullptr) return nullptr;
        FrameAnimation* animation = FrameAnimation::create(static_cast<FrameResource*>(nullptr));
        if (animation != nullptr) cell->addChild(animation);
        // Gives the cell the skin for its new index: the flying animation is loaded, but the still
        // icon is shown until the cell is selected.
        cell->setOnUnitReset([animation](int index) {
            const InfoBallSkin* skin = skinAt(index);
            if (skin == nullptr || animation == nullptr) return;
            animation->resetRes(skin->getAnimNameFly());
            animation->setFrame(skin->getFrameNameIcon());
        });
        cell->setOnSelectedUnit([cell, animation, title]() {
            // Resets the cell selected before, so that one cell at a time plays its animation. The
            // comparison keeps a cell that is selected again from resetting itself.
            if (g_selectedCell != nullptr && g_selectedCell != cell) g_selectedCell->doResetUnit();
            g_selectedCell = cell;
            if (animation != nullptr) animation->playAnimationLoop(0.0f);
            const InfoBallSkin* skin = skinAt(cell->getCurrentIndex());
            if (skin != nullptr && title != nullptr) title->setText(skin->getSkinNameTag());
        });
        return cell;
    });
}

void GamePlaySkin::onSelectedSkin(int index) {
    if (_bottom == nullptr) return;
    // Starts from an empty node, so the method can be called again for the same index, as the
    // video award does.
    _bottom->removeAllChildren(true);
    _last_selected_skin = index;
    InfoBallSkin* skin = skinAt(index);
    if (skin == nullptr) return;
    UserPropertyData* player = UserPropertyData::getInstance();
    if (skin->isUnlocked()) player->checkSkin(skin->id);
    // A skin of type 2 can be chosen even when the player's data does not list it as unlocked.
    const bool available = player->isSkinUnlocked(skin->id) || skin->type == 2;

    if (available && player->selectedSkin == skin->id) {
        shiningLabel(_bottom, "ui_skin_selected", "chosen_skin");
        updateSceneSkinButton();
        return;
    }
    if (available) {
        ItemButtonLightScale* choose = ItemButtonLightScale::create("ui/global/btn_0_1.png", brisk::Size(320.0f, 96.0f),
                                                                    "ui_btn_revive_0", "choose_skin_btn");
        if (choose == nullptr) return;
        _bottom->addChild(choose);
        choose->setReleasedCallback([this, skin, choose]() { chooseSkin(skin, choose); });
        return;
    }
    // Skins of this type get a label alone: neither the collection count nor the video offer below
    // applies to them.
    if (skin->type == InfoBallSkin::kSkinLevelType) {
        shiningLabel(_bottom, "ui_skin_selected", "UNLOCK");
        updateSceneSkinButton();
        return;
    }
    if (SmartLabel* need = SmartLabel::create("ui_skin_need_level", "skin_need_level")) {
        // This label stands on y 32 and the count below hangs from it, so the two lines meet
        // without overlapping whatever their heights.
        need->setAnchorPoint({0.5f, 0.0f});
        need->setPosition(0.0f, 32.0f);
        _bottom->addChild(need);
    }
    if (SmartLabel* count = SmartLabel::create("ui_skin_need_level_p", "")) {
        count->setAnchorPoint({0.5f, 1.0f});
        count->setPosition(0.0f, 32.0f);
        // Reads as reached/needed: a full collection number of 12 against a need of 30 gives
        // "12/30".
        count->setString(std::to_string(LevelData::getInstance()->getFullCollectionNumber()) + "/" +
                         std::to_string(skin->full_collection));
        _bottom->addChild(count);
    }
    // Without a video requirement there is no video route, and the page ends with the count.
    if (skin->ads_collection < 1) return;
    SmartLabel* videos = SmartLabel::create("ui_skin_need_level", "");
    if (videos != nullptr) {
        std::string text = TextController::getInstance()->getTextByTag("skin_ads_unlock");
        // Shows the videos still to watch: a skin that needs 5, with 2 watched, shows 3.
        TextController::replaceKeyByValue(text, "%d1",
                                          std::to_string(skin->ads_collection - player->getWatchedSkinVideo(skin->id)));
        videos->setString(text);
        // Anchored at its right edge, so a longer text grows to the left, away from the video
        // icon.
        videos->setAnchorPoint({1.0f, 0.0f});
        videos->setPosition(172.0f, -72.0f);
        videos->setTextColor(brisk::Rgba8(168, 11, 81, 255));
        _bottom->addChild(videos);
    }
    ItemButtonLight* video = ItemButtonLight::create("ui/global/icon_ad.png");
    if (video == nullptr) return;
    video->setColor(brisk::Rgb8(168, 11, 81));
    video->setAnchorPoint({1.0f, 0.0f});
    video->setPosition(256.0f, -72.0f);
    _bottom->addChild(video);
    if (videos != nullptr) video->addShiningChild(videos);
    video->startShining(kShine);
    // A cancelled touch leaves the button in place, so its shining is started again.
    video->setCanceledCallback([video]() { video->startShining(kShine); });
    video->setReleasedCallback([this, skin]() { watchSkinVideo(skin); });
}

void GamePlaySkin::chooseSkin(InfoBallSkin* skin, brisk::Node* button) {
    UserPropertyData* player = UserPropertyData::getInstance();
    player->selectedSkin = skin->id;
    // The choice is stored before any of the display changes or the page closes.
    player->saveData();
    SdkStatistics::getInstance()->logEvent("switch_skin", {{"id", skin->idStr()}}, 0);
    // The skin's resources are loaded before the ball in play is told to refresh itself with them.
    skin->loadSkinCache();
    if (BallView::instance != nullptr) BallView::instance->refreashSkin();
    // The button is locked and hidden, not removed, because this runs inside its own release
    // callback, and removing it could destroy the function being executed.
    if (auto* choose = dynamic_cast<ItemButtonLightScale*>(button)) choose->lockButton();
    button->setVisible(false);
    shiningLabel(_bottom, "ui_skin_selected", "chosen_skin");
    updateSceneSkinButton();
    doExit();
}

void GamePlaySkin::watchSkinVideo(InfoBallSkin* skin) {
    OverlayPage::VideoOffer offer;
    offer.button = "Skin_unlock";
    offer.video = "Skin unlock";
    // Remembers which skin the video is for before readiness is tested; if no video is ready,
    // whenNotReady forgets it again.
    offer.beforeReadyTest = [this, skin]() { _videoSkin = skin; };
    offer.whenNotReady = [this]() { _videoSkin = nullptr; };
    // Every end forgets the video skin; an award (reported right after) counts the video for it.
    auto ended = std::make_shared<InfoBallSkin*>(nullptr);
    // The two callbacks hold separate copies of their captures, so the skin travels through a
    // shared pointer: atEnd moves it there and clears _videoSkin, and onAward reads it afterwards.
    offer.atEnd = [this, ended]() {
        *ended = _videoSkin;
        _videoSkin = nullptr;
    };
    offer.onAward = [this, ended]() {
        if (*ended == nullptr) return;
        UserPropertyData::getInstance()->watchSkinVideo((*ended)->id);
        // Draws the lower part afresh with the new count, for the index now selected, which need
        // not be the skin the video was for.
        onSelectedSkin(_last_selected_skin);
    };
    OverlayPage::startVideoOffer(this, _touchBlocker, kVideoStep, offer);
}

void GamePlaySkin::doExit() {
    if (_touchBlocker != nullptr) _touchBlocker->setEnabled(true);
    if (_board == nullptr) return;
    // Ends a swing in that is still running, so it cannot pull against the swing out.
    _board->stopAllActions();
    const brisk::Size visible = brisk::Stage::shared().visibleSize();
    // The callback captures nothing and looks the play scene up when it runs, so it depends
    // neither on this page nor on the scene still being alive.
    OverlayPage::swingOut(_board, brisk::Vec2(visible.width, visible.height * 0.5f), []() {
        if (GamePlayScene::instance != nullptr) GamePlayScene::instance->resumeGame();
    });
}
