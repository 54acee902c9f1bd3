/*
 * Runs one level's detail page from opening until it closes or starts play. init builds the node
 * tree at card size, loads the first level through switchNewLevel(0) and lets showUp grow it. Each
 * step of the arrows goes through switchNewLevel to refreashView, which refills the same nodes and
 * picks the bottom bar from the level's play record. The page ends by one of two chains: doExit,
 * finalExit, removeDelay, or enterGame, enterGameFinal. A touch blocker is switched on while these
 * chains or a rewarded video run, and the position in the list is shared with the select page
 * through _selected_count.
 */
#include "menu/MenuPageLevel.h"

#include <cmath>
#include <cstdio>

#include "Animate/FrameAnimation.h"
#include "core/GameIOTools.h"
#include "data/BallSkinPool.h"
#include "data/InfoLevelList.h"
#include "data/InfoLevelS.h"
#include "data/LevelData.h"
#include "data/LevelListPool.h"
#include "data/LevelPlayData.h"
#include "engine/actions/Delay.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Tween.h"
#include "engine/input/InputRouter.h"
#include "engine/render/ColorLayer.h"
#include "engine/render/TextureStore.h"
#include "engine/scene/Scene.h"
#include "engine/base/KeepAlive.h"
#include "engine/base/Log.h"
#include "engine/scene/Stage.h"
#include "flow/GamePlayScene.h"
#include "menu/GameMenuBack.h"
#include "menu/GameMenuScene.h"
#include "menu/MenuPageSelectLevel.h"
#include "platform/SdkAds.h"
#include "platform/SdkLeaderBoard.h"
#include "platform/SdkStatistics.h"
#include "platform/SystemManager.h"
#include "ui/ItemButtonLight.h"
#include "ui/ItemButtonLightScale.h"
#include "ui/KitEngine.h"
#include "ui/ShiningS9Sprite.h"
#include "ui/ShiningSprite.h"
#include "ui/SmartLabel.h"
#include "world/GamePlayCache.h"

namespace {

constexpr float kArrowShine = 6.0f;
const brisk::Size kMainButtonSize(534.0f, 120.0f);

// Passes a null part through as null, so a picture that failed to load can be placed without a
// check first and the result tested once. The parent must exist. The part's own type is kept,
// which lets the caller store the result directly.
template <typename Part>
Part* place(brisk::Node* parent, Part* part, const brisk::Vec2& position, int z) {
    if (part == nullptr) return nullptr;
    part->setPosition(position);
    parent->addChild(part, z);
    return part;
}

// Pads below ten and leaves longer numbers whole: 7 gives "07", 45 gives "45", 123 gives "123".
std::string twoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%s%d", value < 10 ? "0" : "", value);
    return text;
}

LevelPlayData* recordOf(InfoLevel* level) { return LevelData::getInstance()->getLevelData(level); }

// Both conditions must hold: progress 100 with 2 of 3 collected is not cleared, while a level with
// nothing to collect (0 of 0) passes on progress alone.
bool isCleared(const LevelPlayData* record) {
    return record != nullptr && record->progress > 99 && record->collectCurrent >= record->collectMax;
}

// A main button that shines at once and again whenever a press of it is cancelled.
void shineAlways(ItemButtonLightScale* button) {
    button->startShining(kArrowShine);
    button->setCanceledCallback([button]() { button->startShining(kArrowShine); });
}

}  // namespace

MenuPageLevel* MenuPageLevel::create(int position, const brisk::Vec2& cardPosition) {
    return brisk::createInitialised<MenuPageLevel>(position, cardPosition);
}

// The lock is taken here and not in init, so that the removal in the destructor has a matching
// call even when init gives up halfway.
MenuPageLevel::MenuPageLevel() { SdkAds::getInstance()->addScreenLock(kScreenLock); }

MenuPageLevel::~MenuPageLevel() {
    SdkAds::getInstance()->removeScreenLock(kScreenLock);
    // Gives back the hold that refreashView took on the level last shown.
    if (_currentLevel != nullptr) _currentLevel->release();
}

// Overrides the immediate removal of the base with nothing, because this page leaves through
// doExit, whose animation ends in removeDelay.
void MenuPageLevel::exitPage() {}

std::string MenuPageLevel::formatTime(int t) {
    if (t <= 0) return "-- -- --";
    // One minute is 6000 hundredths. For 12345: 12345 / 6000 = 2, (12345 / 100) % 60 = 3 and 12345
    // % 100 = 45, giving "02:03.45". Minutes are not wrapped into hours.
    return twoDigits(t / 6000) + ":" + twoDigits((t / 100) % 60) + "." + twoDigits(t % 100);
}

// Does nothing once onExit has dropped the blocker, so a late call after leaving the scene does no
// harm.
void MenuPageLevel::setBlocking(bool block) {
    if (_touchBlocker) _touchBlocker->setEnabled(block);
}

bool MenuPageLevel::init(int position, const brisk::Vec2& p) {
    if (!MenuPage::init()) return false;
    const brisk::Size visible = brisk::Stage::shared().visibleSize();
    const float W = visible.width, H = visible.height;

    _contentNode = brisk::Node::create();
    _contentNode->setScale(kClosedScale);
    addChild(_contentNode, -2);
    LevelListPool::getInstance()->getAllUnitId(_levelIds);
    // Must be set before switchNewLevel(0) below, which reads the position from here and not from
    // a parameter.
    MenuPageSelectLevel::_selected_count = position;

    brisk::InputRouter& router = brisk::Stage::shared().inputRouter();
    brisk::TouchListener* blocker = brisk::TouchListener::createBlocking();
    if (blocker == nullptr) return false;
    // The page keeps its own hold on both listeners so that onExit can still name them when it
    // takes them off the router.
    _touchBlocker.reset(blocker);
    router.addListener(blocker, this);
    brisk::TouchListener* listener = brisk::TouchListener::createSwallowingFor(this);
    if (listener == nullptr) return false;
    _touchListener.reset(listener);
    router.addListener(listener, _contentNode);

    // A is the panel's place inside the content node, chosen so that scaling alone moves the panel
    // from the card to its final spot. At scale 0.46 point A lands on p; at scale 1 it lands on p
    // + 0.54 * A, the screen centre raised by 96. The divisor 0.54 is 1 - kClosedScale and must
    // change with it. With W 720, H 1280 and p (360, 640), A is (0, 177.8), the node sits at y
    // 558.2 and the opened panel at y 736.
    const brisk::Vec2 A((W * 0.5f - p.x) / 0.54f, (H * 0.5f + 96.0f - p.y) / 0.54f);
    _contentNode->setPosition(p - A * kClosedScale);

    _noteNode = place(_contentNode, brisk::Node::create(), A + brisk::Vec2(0.0f, 96.0f), 5);
    _ballNode = place(_contentNode, brisk::Node::create(), A + brisk::Vec2(0.0f, 96.0f), 5);
    // Called once by hand so that the ball already has its corrected scale before the first
    // scheduled step.
    ballNodeScaleStep(0.0f);
    schedule(&MenuPageLevel::ballNodeScaleStep);
    _panel = place(_contentNode, ShiningS9Sprite::create("ui/home/level/white.png", brisk::Size(534.0f, 824.0f)), A, 2);
    if (_panel == nullptr) return false;
    _shadow = place(_contentNode, ShiningSprite::create("ui/home/level/shadow.png"), A + brisk::Vec2(6.0f, -24.0f), 0);
    if (_shadow != nullptr) {
        _shadow->setOpacity(0);
        _shadow->setScale(8.0f);
    }
    // The cover starts without a picture; refreashView fills it for each level. The cast selects
    // the overload that takes a frame.
    _coverSprite = place(_panel, ShiningSprite::create(static_cast<brisk::ImageFrame*>(nullptr)), {267.0f, 412.0f}, 0);
    _lockIcon = place(_contentNode, ShiningSprite::create("ui/home/level/lock.png"), A, 6);
    ShiningSprite* face = ShiningSprite::create("ui/home/level/face_top.png");
    if (face != nullptr) face->setAnchorPoint({0.0f, 0.0f});
    place(_panel, face, {0.0f, 0.0f}, 1);
    _timeLabel = place(_panel, SmartLabel::create("ui_home_lv_time", ""), {280.0f, 782.0f}, 2);
    ItemButtonLight* rank = place(_panel, ItemButtonLight::create("ui/home/level/btn_rank.png"), {492.0f, 782.0f}, 2);
    if (rank != nullptr) {
        rank->setReleasedCallback([this]() {
            if (_currentLevel != nullptr) SdkLeaderBoard::getInstance()->openBoards(_currentLevel->leaderboard_android);
        });
    }
    _titlePlate = ShiningS9Sprite::create("ui/home/level/rt.png", brisk::Size(420.0f, 62.0f));
    if (_titlePlate != nullptr) _titlePlate->setAnchorPoint({1.0f, 0.0f});
    // The plate is 62 high and starts at y 762, so its top meets the panel's top edge at 824. With
    // z -1 it hides behind the panel until showUp slides it up to stand on that edge.
    place(_panel, _titlePlate, {530.0f, 762.0f}, -1);
    _titleLabel = SmartLabel::create("ui_home_lv_title_1", "");
    // These parts are used without a null check by refreashView, showUp and doExit, so the page
    // cannot exist without them. Parts such as the shadow, lock icon and back button may be
    // missing and are tested at each use.
    if (_titleLabel == nullptr || _titlePlate == nullptr || _timeLabel == nullptr || _coverSprite == nullptr) return false;
    _titleLabel->setAnchorPoint({1.0f, 1.0f});
    place(_titlePlate, _titleLabel, {408.0f, 58.0f}, 0);
    // Starts outside the left edge, at x -48; showUp brings it in to x 48 and doExit sends it
    // back.
    _backButton = place(this, ItemButtonLight::create("ui/global/btn_menu.png"), {-48.0f, H - 48.0f}, -1);
    if (_backButton != nullptr) _backButton->setReleasedCallback([this]() { doExit(); });
    _bottomRest = A + brisk::Vec2(0.0f, -570.0f);
    // The bar waits 300 above its resting place with a lower z than the panel (1 against 2), so it
    // is tucked behind the panel and appears to slide out from under it.
    _bottomNode = place(_contentNode, brisk::Node::create(), _bottomRest + brisk::Vec2(0.0f, 300.0f), 1);
    _indexPlate = ShiningSprite::create("ui/home/level/rb.png");
    if (_indexPlate != nullptr) {
        _indexPlate->setAnchorPoint({1.0f, 0.0f});
        _indexPlate->setVisible(false);
    }
    place(_panel, _indexPlate, {534.0f, 0.0f}, 1);
    _indexLabel = SmartLabel::create("ui_home_lv_rb", "");
    if (_indexLabel == nullptr) return false;
    _indexLabel->setAnchorPoint({1.0f, 0.0f});
    _indexLabel->setVisible(false);
    place(_panel, _indexLabel, {530.0f, 0.0f}, 1);

    // Fills the page with the starting level. It has to come after the labels, plates and nodes
    // above, since refreashView writes to them.
    switchNewLevel(0);

    for (int side : {1, -1}) {
        ItemButtonLight* arrow = ItemButtonLight::create("ui/home/level/switch.png");
        // A missing arrow leaves its member null, which showUp and doExit allow for.
        if (arrow == nullptr) continue;
        arrow->setFlippedX(side > 0);
        place(_contentNode, arrow, A + brisk::Vec2(320.0f * static_cast<float>(side), -240.0f), 1);
        arrow->setVisible(false);
        // Arrows stay hidden and locked until the opening animation ends, so that a level cannot
        // be switched while the page is still growing.
        arrow->lockButton();
        // The step happens on press, not on release; release and cancel just restart the shine.
        arrow->setPressedCallback([this, side]() { switchNewLevel(side); });
        arrow->setReleasedCallback([arrow]() { arrow->startShining(kArrowShine); });
        arrow->setCanceledCallback([arrow]() { arrow->startShining(kArrowShine); });
        (side > 0 ? _nextButton : _prevButton) = arrow;
    }

    _coverSprite->addShiningChild(_panel);
    if (_lockIcon != nullptr) _coverSprite->addShiningChild(_lockIcon);
    if (face != nullptr) _panel->addShiningChild(face);
    _panel->addShiningChild(_timeLabel);
    if (rank != nullptr) _panel->addShiningChild(rank);
    _panel->addShiningChild(_titlePlate);
    _panel->addShiningChild(_titleLabel);

    showUp();
    return true;
}

// Opens the page by running several animations of the same length side by side. What must wait for
// the end hangs on the content node's sequence: lifting the block, freeing the arrows, showing the
// index and raising the bottom bar above the panel. doExit undoes these steps.
void MenuPageLevel::showUp() {
    const float H = brisk::Stage::shared().visibleSize().height;
    _contentNode->stopAllActions();
    _contentNode->runAction(brisk::Sequence::create(
        {brisk::Ease::sineOut(brisk::Tween::scaleTo(kSeconds, 1.0f)), brisk::Instant::call([this]() {
             setBlocking(false);
             // Raised from 1 to 3, above the panel at 2, once the bar has slid out from behind it.
             _contentNode->reorderChild(_bottomNode, 3);
             for (ItemButtonLight* arrow : {_nextButton, _prevButton}) {
                 if (arrow == nullptr) continue;
                 arrow->setVisible(true);
                 arrow->unlockButton();
                 arrow->startShining(kArrowShine);
             }
             _indexLabel->setVisible(true);
             if (_indexPlate != nullptr) _indexPlate->setVisible(true);
         })}));
    _titlePlate->stopAllActions();
    _titlePlate->runAction(brisk::Ease::sineIn(brisk::Tween::moveTo(kSeconds, brisk::Vec2(534.0f, 824.0f))));
    if (_shadow != nullptr) {
        _shadow->stopAllActions();
        _shadow->runAction(brisk::Tween::fadeTo(kSeconds, 191));
    }
    if (_backButton != nullptr) {
        _backButton->stopAllActions();
        _backButton->runAction(brisk::Ease::sineOut(brisk::Tween::moveTo(kSeconds, brisk::Vec2(48.0f, H - 48.0f))));
    }
    _bottomNode->stopAllActions();
    _bottomNode->runAction(brisk::Ease::sineOut(brisk::Tween::moveTo(kSeconds, _bottomRest)));
}

void MenuPageLevel::refreashView(InfoLevel* level) {
    // Showing the same level again is skipped, so callers that change only its record must rebuild
    // the bar themselves, as unlockStepAd does with setBottomPlay.
    if (level == nullptr || level == _currentLevel) return;
    // The new level is held before the old one is let go, so the member never points at a level
    // this page has no hold on.
    level->retain();
    if (_currentLevel != nullptr) _currentLevel->release();
    _currentLevel = level;
    LevelPlayData* record = recordOf(level);
    if (record == nullptr) return;
    // The flag is only ever raised here: a level open by its own data opens the record, but a
    // closed one does not lock a record that was already opened.
    if (level->unlock) record->unlocked = true;
    // Times are in hundredths, so a result of one second or less, including 0 for no time yet, is
    // not uploaded.
    if (record->fastTime.getValue() > 100) {
        SdkLeaderBoard::getInstance()->uploadScore(record->fastTime.getValue(), level->leaderboard_android);
    }
    _noteNode->removeAllChildren(true);
    _ballNode->removeAllChildren(true);

    const bool skinLevel = level->kind == InfoLevel::kSkin;
    _titleLabel->setTextColor(skinLevel ? brisk::Rgba8(100, 0, 0, 255) : brisk::Rgba8(0, 180, 220, 255));
    if (_indexPlate != nullptr) _indexPlate->setColor(skinLevel ? brisk::Rgb8(100, 0, 0) : brisk::Rgb8(144, 144, 144));
    const brisk::Rgb8 plate = skinLevel ? brisk::Rgb8(240, 160, 0) : brisk::Rgb8(255, 255, 255);
    _titlePlate->setColor(plate);
    _panel->setColor(plate);

    if (skinLevel) {
        // The downcast relies on the kind test above; a level marked kSkin must be an InfoLevelS.
        const InfoBallSkin* skin = BallSkinPool::getInstance()->findRecord(static_cast<InfoLevelS*>(level)->skin);
        if (skin != nullptr) {
            if (FrameAnimation* finish = FrameAnimation::create(skin->getAnimNameFinish())) {
                finish->playAnimationLoop(0.0f);
                _ballNode->addChild(finish);
            }
        }
        const bool cleared = isCleared(record);
        SmartLabel* note = cleared ? SmartLabel::create("ui_btn_result_2", "skin_play_clear")
                                   : SmartLabel::create("ui_btn_result_4", "skin_play_unlock");
        if (note != nullptr) {
            if (cleared) note->setTextColor(brisk::Rgba8(240, 160, 0, 255));
            note->setPosition(0.0f, 156.0f);
            _noteNode->addChild(note);
        }
    }
    _titleLabel->setText(level->title);

    // A level whose cover cannot be found keeps an empty cover.
    _coverSprite->setTexture(nullptr);
    _coverSprite->setTextureRect(brisk::Rect());
    const std::string cover = GameIOTools::getInstance()->getCorrectFilePath("Texture/face/" + level->cover + ".pvr.ccz");
    if (!cover.empty()) {
        if (brisk::ImageFrame* frame = kit::frameOfPicture(cover)) _coverSprite->setFrame(frame);
    }
    _coverSprite->setColor(level->color);

    if (_lockIcon != nullptr) _lockIcon->setVisible(!record->unlocked);
    _timeLabel->setString(formatTime(record->fastTime.getValue()));
    if (record->unlocked) {
        setBottomPlay();
    } else {
        setBottomLock();
    }
    // Done last, when the former cover has been replaced and is no longer held by this page's
    // sprite, so its texture can be freed while stepping through many levels.
    brisk::TextureStore::shared().removeUnusedTextures();
}

void MenuPageLevel::setBottomLock() {
    _bottomNode->removeAllChildren(true);
    ItemButtonLightScale* locked =
        ItemButtonLightScale::create("ui/global/btn_0_5.png", kMainButtonSize, "ui_btn_result_3", "btn_lv_locked");
    if (locked == nullptr) return;
    place(_bottomNode, locked, {0.0f, 32.0f}, 0);
    // A locked level has nothing to start, so the button closes the page like the back button
    // does.
    locked->setReleasedCallback([this]() { doExit(); });
    _panel->addShiningChild(locked);
}

// Rebuilds the bar from the current record, so it can be called again after the record changes. An
// ordinary level gets the start button. A skin level gets it when cleared or opened by a video;
// otherwise the button offers the video. For example, a skin level at 100 percent with 2 of 3
// collected still offers the video.
void MenuPageLevel::setBottomPlay() {
    _bottomNode->removeAllChildren(true);
    LevelPlayData* record = recordOf(_currentLevel);
    if (record == nullptr) return;
    const bool skinLevel = _currentLevel->kind == InfoLevel::kSkin;
    if (!skinLevel || isCleared(record) || record->unlockedByVideo) {
        ItemButtonLightScale* start =
            ItemButtonLightScale::create("ui/global/btn_0_0.png", kMainButtonSize, "ui_btn_result_0", "btn_start");
        if (start != nullptr) {
            place(_bottomNode, start, {0.0f, -36.0f}, 0);
            start->setReleasedCallback([this]() { enterGame(); });
            _panel->addShiningChild(start);
            for (const auto& icon : {std::make_pair("ui/global/icon_bucket.png", 88.0f),
                                     std::make_pair("ui/global/icon_ball.png", 434.0f)}) {
                if (ShiningSprite* picture = place(start, ShiningSprite::create(icon.first), {icon.second, 60.0f}, 0)) {
                    start->addShiningChild(picture);
                }
            }
            shineAlways(start);
        }
    } else {
        ItemButtonLightScale* unlock =
            ItemButtonLightScale::create("ui/global/btn_0_1.png", kMainButtonSize, "ui_btn_result_2", "btn_unlock");
        if (unlock != nullptr) {
            place(_bottomNode, unlock, {0.0f, -36.0f}, 0);
            if (unlock->getLabel() != nullptr) unlock->getLabel()->setPosition(320.0f, 68.0f);
            unlock->setReleasedCallback([this]() { tryUnlockAd(); });
            if (ShiningSprite* icon = place(unlock, ShiningSprite::create("ui/global/icon_ad.png"), {72.0f, 60.0f}, 0)) {
                unlock->addShiningChild(icon);
            }
            if (SmartLabel* note = place(unlock, SmartLabel::create("ui_unlock_0", "btn_unlock_t0"), {236.0f, 32.0f}, 0)) {
                unlock->addShiningChild(note);
            }
            shineAlways(unlock);
        }
    }
    addStatsRow();
}

// Expects a current level with a record, which setBottomPlay has already checked. Collected items
// stand on the right and progress on the left, each in the bright colour when complete and in the
// dim one otherwise.
void MenuPageLevel::addStatsRow() {
    LevelPlayData* record = recordOf(_currentLevel);
    const bool skinLevel = _currentLevel->kind == InfoLevel::kSkin;
    const brisk::Rgb8 high = skinLevel ? brisk::Rgb8(240, 160, 0) : brisk::Rgb8(255, 255, 255);
    const brisk::Rgb8 low = skinLevel ? brisk::Rgb8(142, 93, 11) : brisk::Rgb8(144, 144, 144);
    constexpr float kRowY = 224.0f;

    SmartLabel* collection = SmartLabel::create("ui_home_lv_status_0", "");
    if (collection != nullptr) {
        // A level with nothing to collect shows "-/-" and keeps the dim colour, although isCleared
        // counts it as complete.
        collection->setString(record->collectMax < 1 ? std::string("-/-")
                                                      : std::to_string(record->collectCurrent) + "/" +
                                                            std::to_string(record->collectMax));
        collection->setAnchorPoint({1.0f, 0.5f});
        place(_bottomNode, collection, {243.0f, kRowY}, 0);
        const brisk::Rgb8 colour = record->collectMax >= 1 && record->collectCurrent >= record->collectMax ? high : low;
        collection->setTextColor(brisk::Rgba8(colour, 255));
        if (ShiningSprite* icon = ShiningSprite::create("ui/global/icon_collection.png")) {
            icon->setAnchorPoint({1.0f, 0.5f});
            icon->setColor(colour);
            // Placed from the label's measured width, so the text must be set first: a label 60
            // wide puts the icon's right edge at 243 - 68 = 175.
            place(_bottomNode, icon, {243.0f - (collection->contentSize().width + 8.0f), kRowY}, 0);
        }
    }
    const brisk::Rgb8 progressColour = record->progress >= 100 ? high : low;
    if (ShiningSprite* icon = ShiningSprite::create("ui/global/icon_progress.png")) {
        icon->setAnchorPoint({0.0f, 0.5f});
        icon->setColor(progressColour);
        place(_bottomNode, icon, {-243.0f, kRowY}, 0);
    }
    if (SmartLabel* progress = SmartLabel::create("ui_home_lv_status_0", "")) {
        progress->viewNumber(record->progress, "%");
        progress->setAnchorPoint({0.0f, 0.5f});
        progress->setTextColor(brisk::Rgba8(progressColour, 255));
        place(_bottomNode, progress, {-161.0f, kRowY}, 0);
    }
}

// Moves by delta and shows the result; 0 just loads the stored position. Stepping wraps at both
// ends: with 5 levels, 4 + 1 becomes 0 and 0 - 1 becomes 4.
void MenuPageLevel::switchNewLevel(int delta) {
    const int n = static_cast<int>(_levelIds.size());
    if (n == 0) return;  // an empty list has nothing to step through
    int s = MenuPageSelectLevel::_selected_count + delta;
    if (s < 0) {
        s += n;
    } else if (s >= n) {
        s -= n;
    }
    // The wrap above corrects by one list length at most. A stored position far outside is
    // clamped: 12 with 5 levels becomes 7, then 4.
    s = std::max(0, std::min(s, n - 1));
    // The select page reads the same counter, so both pages agree on the position.
    MenuPageSelectLevel::_selected_count = s;
    LevelData::getInstance()->lastPlay = s;
    _indexLabel->setString(std::to_string(s + 1) + "/" + std::to_string(n));
    InfoLevelList* entry = LevelListPool::getInstance()->findRecord(_levelIds[static_cast<std::size_t>(s)]);
    InfoLevel* level = entry != nullptr ? entry->level : nullptr;
    refreashView(level);
    // Stepping onto a skin level flashes the screen; the first load, with delta 0, does not.
    if (delta != 0 && level != nullptr && level->kind == InfoLevel::kSkin) {
        brisk::Scene* scene = brisk::Stage::shared().runningScene();
        brisk::ColorLayer* flash = brisk::ColorLayer::create(brisk::Rgba8(240, 160, 0, 255));
        if (scene != nullptr && flash != nullptr) {
            flash->setBlendFunc(brisk::BlendFunc{GL_SRC_ALPHA, GL_ONE});
            // Added to the scene and not to this page, so it covers the whole screen and is not
            // scaled with the content. It removes itself after 0.2 seconds.
            scene->addChild(flash, 99);
            flash->runAction(brisk::Sequence::create({brisk::Tween::fadeTo(0.2f, 0), brisk::Instant::removeSelf(true)}));
        }
    }
}

void MenuPageLevel::tryUnlockAd() {
    SdkStatistics::getInstance()->logEvent("ads_video_press", {{"button", "unlock skin level"}}, 0);
    SdkAds* ads = SdkAds::getInstance();
    if (!ads->isVideoReady()) {
        SystemManager::getInstance()->pushInternetTip();
        return;
    }
    ads->displayVideoAds("Level unlock");
    // Input stays blocked until the video ends, because the reward goes to whichever level is
    // current at that moment.
    setBlocking(true);
    schedule(&MenuPageLevel::unlockStepAd);
}

// Runs each frame while the video is up and acts once when it has stopped. A video that ends
// without an award only lifts the block and leaves the offer in place.
void MenuPageLevel::unlockStepAd(float) {
    SdkAds* ads = SdkAds::getInstance();
    if (ads->isVideoPlaying()) return;
    // Stopped before the outcome is looked at, so the reward cannot be counted twice on later
    // frames.
    unschedule(&MenuPageLevel::unlockStepAd);
    setBlocking(false);
    if (!ads->isVideoAward()) return;
    LevelPlayData* record = recordOf(_currentLevel);
    if (record == nullptr) return;
    record->unlockedByVideo = true;
    ++record->lookAdsNumber;
    // Saved at once, so the reward is written before the player presses start.
    LevelData::getInstance()->saveData();
    setBottomPlay();
}

void MenuPageLevel::enterGame() {
    if (LevelPlayData* record = recordOf(_currentLevel)) {
        record->firstPlayed = true;
        // Starting uses up the video unlock while the count of watched videos is 4 or less. From
        // the fifth video on the flag is left set, so the level stays open.
        if (record->lookAdsNumber <= 4) record->unlockedByVideo = false;
    }
    setBlocking(true);
    // Clears earlier actions of the page before the slide starts. The slide and the turn below are
    // separate actions and run together; enterGameFinal follows after 0.4 seconds of movement and
    // 0.4 of waiting.
    stopAllActions();
    const float W = brisk::Stage::shared().visibleSize().width;
    runAction(brisk::Sequence::create({brisk::Ease::sineIn(brisk::Tween::moveTo(kSeconds, brisk::Vec2(W, 0.0f))),
                                       brisk::Delay::create(kSeconds),
                                       brisk::Instant::call([this]() { enterGameFinal(); })}));
    runAction(brisk::Ease::sineIn(brisk::Tween::rotateTo(kSeconds, brisk::Vec3(0.0f, 60.0f, 0.0f))));
    // The level's pictures and document are read while the page slides away.
    GamePlayCache::getInstance()->preloadAhead(_currentLevel);
    GamePlayScene::prepareAhead();
    // The background may have failed to build; the page starts the level without it.
    if (GameMenuBack::instance != nullptr) GameMenuBack::instance->backBlackOut();
}

// Closes the page by playing showUp backwards. Things that appeared only after the opening vanish
// first, then the content shrinks back onto the card and finalExit follows.
void MenuPageLevel::doExit() {
    const float H = brisk::Stage::shared().visibleSize().height;
    _noteNode->removeAllChildren(true);
    _indexLabel->setVisible(false);
    if (_indexPlate != nullptr) _indexPlate->setVisible(false);
    for (ItemButtonLight* arrow : {_nextButton, _prevButton}) {
        if (arrow == nullptr) continue;
        arrow->setVisible(false);
        arrow->lockButton();
    }
    // Back below the panel before the bar slides up, so that it disappears behind it.
    _contentNode->reorderChild(_bottomNode, 1);
    setBlocking(true);

    // Also cancels an opening still in progress; otherwise its last step would lift the block and
    // free the arrows in the middle of closing.
    _contentNode->stopAllActions();
    _contentNode->runAction(brisk::Sequence::create({brisk::Ease::sineIn(brisk::Tween::scaleTo(kSeconds, kClosedScale)),
                                                     brisk::Instant::call([this]() { finalExit(); })}));
    _titlePlate->stopAllActions();
    _titlePlate->runAction(brisk::Ease::sineOut(brisk::Tween::moveTo(kSeconds, brisk::Vec2(534.0f, 762.0f))));
    if (_shadow != nullptr) {
        _shadow->stopAllActions();
        _shadow->runAction(brisk::Tween::fadeTo(kSeconds, 0));
    }
    if (_backButton != nullptr) {
        _backButton->stopAllActions();
        _backButton->runAction(brisk::Ease::sineIn(brisk::Tween::moveTo(kSeconds, brisk::Vec2(-48.0f, H - 48.0f))));
    }
    _bottomNode->stopAllActions();
    _bottomNode->runAction(brisk::Sequence::create(
        {brisk::Ease::sineIn(brisk::Tween::moveTo(kSeconds, _bottomRest + brisk::Vec2(0.0f, 300.0f))), brisk::Instant::hide()}));
    if (GameMenuScene::instance != nullptr) GameMenuScene::instance->switchBottom(true);
}

void MenuPageLevel::finalExit() {
    if (parent() != nullptr) parent()->reorderChild(this, 2);
    if (MenuPageSelectLevel::instance != nullptr) MenuPageSelectLevel::instance->effectFadeIn();
    // The page stays for another 0.36 seconds while the select page starts to fade in, so the card
    // does not vanish before its replacement shows.
    scheduleOnce(&MenuPageLevel::removeDelay, 0.36f);
}

void MenuPageLevel::removeDelay(float) { removeFromParent(true); }

// Restarts the clock used to measure drag speed and gives the background wave a fixed first speed.
// Returning true claims the touch, which is needed to receive its moves.
bool MenuPageLevel::onTouchBegan(brisk::Touch* touch, brisk::Event*) {
    _touchPoint = touch->location();
    _touchTime = 0.0f;
    _lastMoveTime = 0.0f;
    unschedule(&MenuPageLevel::touchSpeedListenStep);
    schedule(&MenuPageLevel::touchSpeedListenStep);
    GameMenuBack::EffectWave::inputSpeed(2333.3f);
    return true;
}

void MenuPageLevel::onTouchMoved(brisk::Touch* touch, brisk::Event*) {
    const brisk::Vec2 point = touch->location();
    const brisk::Vec2 d = point - _touchPoint;
    _touchPoint = point;
    const float dt = _touchTime - _lastMoveTime;
    // Speed is distance over the time since the last move: a move of (30, 40) after 0.02 seconds
    // gives 50 / 0.02 = 2500. The clock advances once a frame, so a second move within one frame
    // has dt 0 and reports 0 instead of dividing by it.
    const float speed = dt > 0.0f ? std::sqrt(d.x * d.x + d.y * d.y) / dt : 0.0f;
    _lastMoveTime = _touchTime;
    GameMenuBack::EffectWave::inputSpeed(speed);
}

void MenuPageLevel::onTouchEnded(brisk::Touch*, brisk::Event*) { unschedule(&MenuPageLevel::touchSpeedListenStep); }

void MenuPageLevel::touchSpeedListenStep(float dt) { _touchTime += dt; }

// Cancels the content node's scale so the ball keeps its size while the page grows or shrinks: at
// 0.46 the ball gets about 2.17, and the product stays 1. A scale of 0 is skipped, as it has no
// inverse.
void MenuPageLevel::ballNodeScaleStep(float) {
    const float scale = _contentNode->scale();
    if (scale != 0.0f) _ballNode->setScale(1.0f / scale);
}

// Flips the bar over to its playable form. The contents are exchanged at 90 degrees, when the bar
// is edge-on and the change is not seen; the jump to 270 is edge-on as well, and the turn then
// finishes at 360. Input is blocked for the 0.64 seconds this takes.
void MenuPageLevel::viewUnlocked() {
    setBlocking(true);
    _bottomNode->runAction(brisk::Sequence::create(
        {brisk::Ease::sineIn(brisk::Tween::rotateTo(0.32f, brisk::Vec3(90.0f, 0.0f, 0.0f))),
         brisk::Instant::call([this]() {
             setBottomPlay();
             _bottomNode->setRotation3D(brisk::Vec3(270.0f, 0.0f, 0.0f));
         }),
         brisk::Ease::sineOut(brisk::Tween::rotateTo(0.32f, brisk::Vec3(360.0f, 0.0f, 0.0f))),
         brisk::Instant::call([this]() { setBlocking(false); })}));
}

void MenuPageLevel::onExit() {
    brisk::InputRouter& router = brisk::Stage::shared().inputRouter();
    // Listeners leave the router before the page drops its holds. Clearing the members makes a
    // repeated exit skip both calls.
    if (_touchBlocker) router.removeListener(_touchBlocker.get());
    if (_touchListener) router.removeListener(_touchListener.get());
    _touchBlocker.reset();
    _touchListener.reset();
    MenuPage::onExit();
}

void MenuPageLevel::enterGameFinal() {
    if (_currentLevel == nullptr) return;
    recordOf(_currentLevel);
    GamePlayScene* scene = GamePlayScene::create();
    if (scene == nullptr) {
        // Without a gameplay scene the page comes back, so the home scene stays usable.
        BRISK_LOG_ERROR("level page: the gameplay scene cannot be made");
        // Undoes the slide and turn of enterGame and lifts the block it set.
        stopAllActions();
        setPosition(0.0f, 0.0f);
        setRotation3D(brisk::Vec3(0.0f, 0.0f, 0.0f));
        setBlocking(false);
        return;
    }
    // The replacement lands at the next frame; the level is prepared on the new scene at once.
    const brisk::KeepAlive level(_currentLevel);
    InfoLevel* shown = _currentLevel;
    brisk::Stage::shared().replaceScene(scene);
    scene->prepareGame(shown, true);
}
