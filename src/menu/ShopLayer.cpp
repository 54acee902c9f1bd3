/*
 * Builds the scrolling shop list from the shop table and runs its free-item flow. Touch moves
 * shift one clamped scroll value that every row adds to its own rest position, and after release a
 * decaying speed keeps feeding the same path. A press on a free button goes through doFree, which
 * shows a video and schedules listenFreeStep; that step waits for the video to end, grants the
 * pending record's item and rebuilds the rows. The blocker listener is on during the slide-in and
 * while a video is being waited for.
 */
#include "menu/ShopLayer.h"

#include <algorithm>
#include <cmath>

#include "data/InfoShop.h"
#include "data/ShopPool.h"
#include "data/UserPropertyData.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Tween.h"
#include "engine/input/InputRouter.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Stage.h"
#include "menu/GameMenuBack.h"
#include "platform/SdkAds.h"
#include "platform/SdkStatistics.h"
#include "platform/SystemManager.h"
#include "ui/ItemButtonLightScale.h"
#include "ui/ShiningS9Sprite.h"
#include "ui/ShiningSprite.h"
#include "ui/SmartLabel.h"

ShopLayer* ShopLayer::instance = nullptr;
// These window limits are shared by all rows and are in list-node coordinates. ShopLayer::init
// replaces them from the visible height; for a height of 1280 it arrives at the same 192 and
// -1184.
float ShopLayer::ItemView::_border_t = 192.0f;
float ShopLayer::ItemView::_border_b = -1184.0f;

namespace {

constexpr float kTouchPulse = 2333.3f;

brisk::Size visibleSize() { return brisk::Stage::shared().visibleSize(); }

// What a free row of each item kind says to analytics and to the video.
struct FreeItem {
    const char* button;
    const char* video;
};
// Gives null for a kind that has no free offer. The entries are static, so the returned pointer
// stays valid.
const FreeItem* freeItemOf(int itemType) {
    static constexpr FreeItem kBall{"Shop_FreeBALL", "Shop Free ball"};
    static constexpr FreeItem kHeart{"Shop_FreeHeart", "Shop Free heart"};
    static constexpr FreeItem kShield{"Shop_FreeShleld", "Shop Free shield"};
    static constexpr FreeItem kKey{"Shop_FreeKEY", "Shop Free key"};
    switch (itemType) {
        case InfoShop::kBall: return &kBall;
        case InfoShop::kHeart: return &kHeart;
        case InfoShop::kShield: return &kShield;
        case InfoShop::kKey: return &kKey;
        default: return nullptr;
    }
}

}  // namespace

// ---- ItemView -----------------------------------------------------------------------------------

ShopLayer::ItemView* ShopLayer::ItemView::create(InfoShop* record) { return brisk::createInitialised<ItemView>(record); }

ShopLayer::ItemView::~ItemView() {
    if (_record != nullptr) _record->release();
}

bool ShopLayer::ItemView::init(InfoShop* record) {
    if (record == nullptr || !Node::init()) return false;
    // The row keeps its own reference, which the destructor gives back, also when a later step of
    // init fails.
    record->retain();
    _record = record;
    // Type 0 is a heading: only a text, with a row height taken from the label plus the 24 points
    // above it. A label 40 points tall makes a row of 64.
    if (record->type == 0) {
        SmartLabel* title = SmartLabel::create("ui_shop_title_0", record->title);
        if (title == nullptr) return false;
        title->setAnchorPoint({0.0f, 1.0f});
        title->setPosition(-280.0f, -24.0f);
        addChild(title);
        _height = title->contentSize().height + 24.0f;
        return true;
    }
    // The row advances the list by 128 points although its board is 192 tall, so the board images
    // of neighbouring rows overlap by 64 points.
    _height = kFreeRowHeight;
    ShiningS9Sprite* board = ShiningS9Sprite::create("ui/global/board_1.png", brisk::Size(668.0f, 192.0f),
                                                     brisk::Rect(64.0f, 64.0f, 32.0f, 32.0f));
    if (board == nullptr) return false;
    board->setAnchorPoint({0.5f, 1.0f});
    board->setPosition(0.0f, 32.0f);
    addChild(board);
    if (ShiningSprite* icon = ShiningSprite::create("ui/home/shop/" + record->icon + ".png")) {
        icon->setPosition(96.0f, 96.0f);
        board->addChild(icon);
    }
    if (SmartLabel* text = SmartLabel::create("ui_shop_text_0", "")) {
        text->setString(record->text);
        text->setAnchorPoint({0.0f, 0.5f});
        text->setPosition(144.0f, 96.0f);
        board->addChild(text);
    }
    if (record->type != InfoShop::kRewardedVideoRow) return true;

    ItemButtonLightScale* button =
        ItemButtonLightScale::create("ui/global/btn_1_1.png", brisk::Size(200.0f, 80.0f), "ui_shop_text_1", "s_t_free");
    if (button == nullptr) return false;
    button->setPosition(516.0f, 92.0f);
    board->addChild(button);
    button->setTouchBlock(false);  // a drag that starts on the button still scrolls the list
    // The raw record pointer stays valid because the row owning this button holds a reference to
    // it. The shop is looked up at press time, and a press without a live shop does nothing.
    button->setReleasedCallback([record]() {
        if (ShopLayer::instance != nullptr) ShopLayer::instance->doFree(record);
    });
    const int itemType = record->itemType;
    const bool limited = itemType == InfoShop::kHeart || itemType == InfoShop::kShield;
    UserPropertyData* player = UserPropertyData::getInstance();
    // For kinds other than heart and shield this reads the shield allowance, but the value goes
    // unused because both later uses depend on `limited`.
    const int allowance = itemType == InfoShop::kHeart ? player->freeHeart.getValue() : player->freeShield.getValue();
    // A used-up allowance leaves the button locked with its other text, and the ad icon and the
    // count badge are not added.
    if (limited && allowance <= 0) {
        button->lockButton();
        button->setText("video_tomorrow");
        return true;
    }
    if (SmartLabel* caption = button->getLabel()) {
        caption->setAnchorPoint({1.0f, 0.5f});
        caption->setPositionX(184.0f);
    }
    if (ShiningSprite* ad = ShiningSprite::create("ui/global/icon_ad.png")) {
        ad->setPosition(56.0f, 40.0f);
        button->addChild(ad);
        button->addShiningChild(ad);
    }
    if (!limited) return true;
    if (ShiningSprite* badge = ShiningSprite::create("ui/global/btn_tip.png")) {
        badge->setPosition(200.0f, 80.0f);
        button->addChild(badge);
        button->addShiningChild(badge);
        if (SmartLabel* left = SmartLabel::create("ui_tip_num_0", "")) {
            left->viewNumber(allowance, "");
            left->setPosition(24.0f, 24.0f);
            badge->addChild(left);
            badge->addShiningChild(left);
        }
    }
    return true;
}

// A row resting at -256 stands at -156 when the scroll is 100, so a growing scroll moves rows up.
// Both window limits are inclusive.
void ShopLayer::ItemView::manageGlobalY(float scroll) {
    const float y = scroll + _restY;
    setPositionY(y);
    setVisible(_border_b <= y && y <= _border_t);
}

// ---- TopBar -------------------------------------------------------------------------------------

ShopLayer::TopBar* ShopLayer::TopBar::create() { return brisk::createInitialised<TopBar>(); }

bool ShopLayer::TopBar::init() {
    const float top = visibleSize().height;
    // The bar rests with its top edge at the top of the visible area and hides 106 points higher.
    if (!initBar("ui/home/top.png", {0.5f, 1.0f}, top, top + kHiddenRise, Away::kKeepsClaiming)) return false;
    if (SmartLabel* title = SmartLabel::create("ui_shop_top_1", "shop_title")) {
        title->setAnchorPoint({0.0f, 0.5f});
        title->setPosition(-344.0f, -40.0f);
        addChild(title, 1);
    }
    if (brisk::Sprite* shield = brisk::Sprite::createWithFrameName("ui/home/shop_shield.png")) {
        shield->setPosition(-56.0f, -38.0f);
        addChild(shield, 1);
    }
    _count = SmartLabel::create("ui_shop_top_0", "");
    if (_count == nullptr) return false;
    _count->setAnchorPoint({0.0f, 0.5f});
    _count->setPosition(-28.0f, -46.0f);
    addChild(_count, 1);
    refreashNumbers();
    return true;
}

void ShopLayer::TopBar::refreashNumbers() {
    const int shields = UserPropertyData::getInstance()->shield.getValue();
    // A negative count is shown as "#"; zero and above are shown as numbers.
    if (shields < 0) {
        _count->setString("#");
    } else {
        _count->viewNumber(shields, "");
    }
}

bool ShopLayer::TopBar::onTouchBegan(brisk::Touch* touch, brisk::Event*) {
    // Claims touches down to 81 points below the bar's origin, whatever their x. A touch at y -81
    // is claimed, one at -82 is passed on.
    return touchToNodeSpace(*touch).y >= kClaimDepth;
}

// ---- ShopLayer ----------------------------------------------------------------------------------

ShopLayer* ShopLayer::create() { return brisk::createInitialised<ShopLayer>(); }

ShopLayer::ShopLayer() = default;

ShopLayer::~ShopLayer() {
    // A record can still be pending here, either because the video was not finished or because it
    // ended without an award.
    if (_pending != nullptr) _pending->release();
}

bool ShopLayer::init() {
    if (!Node::init()) return false;
    const brisk::Size visible = visibleSize();
    _topBar = TopBar::create();
    if (_topBar == nullptr) return false;
    addChild(_topBar, -1);
    _topBar->showUp();

    _listNode = brisk::Node::create();
    // The list starts one full screen width left of its final place and slides in to the centre.
    _listNode->setPosition(-visible.width * 0.5f, visible.height - kListTopGap);
    addChild(_listNode, -2);
    // The limits must be set before rebuildList, which already uses them to show or hide the rows.
    ItemView::_border_t = 192.0f;
    ItemView::_border_b = 96.0f - visible.height;
    rebuildList();

    brisk::InputRouter& router = brisk::Stage::shared().inputRouter();
    brisk::TouchListener* list = brisk::TouchListener::createSwallowingFor(this);
    if (list == nullptr) return false;
    _listListener.reset(list);
    router.addListener(list, _listNode);
    brisk::TouchListener* blocker = brisk::TouchListener::createBlocking();
    if (blocker == nullptr) return false;
    _blocker.reset(blocker);
    router.addListener(blocker, this);

    // The blocker is switched off only when the slide has ended, so the list takes no touches
    // while it moves in.
    _listNode->runAction(brisk::Sequence::create(
        {brisk::Ease::sineInOut(brisk::Tween::moveTo(kSlideSeconds, brisk::Vec2(visible.width * 0.5f, visible.height - kListTopGap))),
         brisk::Instant::call([this]() { _blocker->setEnabled(false); })}));
    return true;
}

void ShopLayer::onExit() {
    brisk::InputRouter& router = brisk::Stage::shared().inputRouter();
    if (_listListener) router.removeListener(_listListener.get());
    if (_blocker) router.removeListener(_blocker.get());
    Node::onExit();
}

void ShopLayer::layerOut(const std::function<void()>& done) {
    _topBar->hideDown();
    // Stopping the slide-in also drops its closing callback, so leaving early keeps the blocker as
    // it is. A second call restarts the slide, and the `done` of the first never runs.
    _listNode->stopAllActions();
    const brisk::Size visible = visibleSize();
    _listNode->runAction(brisk::Sequence::create(
        {brisk::Ease::sineInOut(brisk::Tween::moveTo(kSlideSeconds, brisk::Vec2(-visible.width * 0.5f, visible.height - kListTopGap))),
         brisk::Instant::call(done)}));
}

void ShopLayer::rebuildList() {
    // The list node owns the rows, so the raw pointers in _rows are dropped together with them.
    _listNode->removeAllChildren(true);
    _rows.clear();
    std::vector<int> ids;
    ShopPool::getInstance()->getAllUnitId(ids);
    float total = 0.0f;
    for (int id : ids) {
        ItemView* row = ItemView::create(ShopPool::getInstance()->findRecord(id));
        // A null record yields no row and leaves no gap, since the total grows only for rows that
        // were made. Heights of 64, 128 and 128 give rest positions 0, -64 and -192 and a total of
        // 320.
        if (row == nullptr) continue;
        _listNode->addChild(row);
        row->setRestY(-total);
        row->setPositionY(-total);
        total += row->rowHeight();
        _rows.push_back(row);
    }
    // At full scroll the end of the list stands 176 points above the bottom: the 256 added here
    // less the 80 of the top gap. A total of 2000 on a height of 1280 gives a maximum of 976.
    _maxScroll = total - visibleSize().height + 256.0f;
    // The scroll survives a rebuild, so the player stays at the same place after a grant.
    for (ItemView* row : _rows) row->manageGlobalY(_scroll);
}

void ShopLayer::moveUnitsY(float dy) {
    _scroll += dy;
    if (_scroll < 0.0f) _scroll = 0.0f;
    if (_scroll > _maxScroll) _scroll = _maxScroll;
    for (ItemView* row : _rows) row->manageGlobalY(_scroll);
}

bool ShopLayer::onTouchBegan(brisk::Touch* touch, brisk::Event*) {
    // The newest touch takes over; moves and the end of an earlier one are then ignored by the
    // identity checks.
    _touch = touch;
    _lastTouchY = touch->location().y;
    _speed = 0.0f;
    _touchClock = 0.0f;
    _lastMoveClock = 0.0f;
    // Unscheduling first keeps the step from being registered twice when a touch begins while
    // another is down.
    unschedule(&ShopLayer::touchSpeedListenStep);
    schedule(&ShopLayer::touchSpeedListenStep);
    GameMenuBack::EffectWave::inputSpeed(kTouchPulse);
    return true;
}

void ShopLayer::onTouchMoved(brisk::Touch* touch, brisk::Event*) {
    if (touch != _touch) return;
    const float y = touch->location().y;
    const float dy = y - _lastTouchY;
    _lastTouchY = y;
    moveUnitsY(dy);
    // Several moves can arrive within one frame, when the clock has not advanced. The old speed is
    // then kept, which avoids a division by zero. A move of 12 points over 0.016 seconds gives 750
    // points per second.
    if (_touchClock > _lastMoveClock) _speed = dy / (_touchClock - _lastMoveClock);
    _lastMoveClock = _touchClock;
    // Speed is signed by direction, while the background wave is given only its size.
    GameMenuBack::EffectWave::inputSpeed(std::fabs(_speed));
}

void ShopLayer::onTouchEnded(brisk::Touch* touch, brisk::Event*) {
    if (touch != _touch) return;
    _touch = nullptr;
    unschedule(&ShopLayer::touchSpeedListenStep);
    schedule(&ShopLayer::afterTouchStep);
}

void ShopLayer::touchSpeedListenStep(float dt) {
    if (dt > 0.0f) _touchClock += dt;
}

void ShopLayer::afterTouchStep(float dt) {
    if (dt <= 0.0f) return;
    moveUnitsY(dt * _speed);
    // At 60 frames per second each step keeps about 97 percent of the speed. The step removes
    // itself once the speed falls below about 31.6 points per second, the root of 999.
    _speed *= 1.0f - kInertiaDecay * dt;
    GameMenuBack::EffectWave::inputSpeed(std::fabs(_speed));
    if (_speed * _speed < kInertiaEndSquared) unschedule(&ShopLayer::afterTouchStep);
}

void ShopLayer::doFree(InfoShop* record) {
    SdkAds* ads = SdkAds::getInstance();
    if (record == nullptr) {
        if (!ads->isVideoReady()) SystemManager::getInstance()->pushInternetTip();
        return;  // nothing to grant
    }
    const FreeItem* item = freeItemOf(record->itemType);
    SdkStatistics::Params params;
    if (item != nullptr) params["button"] = item->button;
    // The press is logged before the readiness check, so presses that find no video count as well.
    SdkStatistics::getInstance()->logEvent("ads_video_press", params, 0);
    if (!ads->isVideoReady()) {
        SystemManager::getInstance()->pushInternetTip();
        return;
    }
    if (item == nullptr) return;
    ads->displayVideoAds(item->video);
    _blocker->setEnabled(true);
    // Retaining before releasing matters when the same record is already pending, as its count
    // could otherwise reach zero in between.
    record->retain();
    if (_pending != nullptr) _pending->release();
    _pending = record;
    unschedule(&ShopLayer::listenFreeStep);
    schedule(&ShopLayer::listenFreeStep);
}

void ShopLayer::listenFreeStep(float) {
    SdkAds* ads = SdkAds::getInstance();
    if (ads->isVideoPlaying()) return;
    unschedule(&ShopLayer::listenFreeStep);
    // Touches are given back before the award check, so a video ended without an award also
    // unblocks the shop. The record then stays pending until the next offer replaces it or the
    // layer is destroyed.
    _blocker->setEnabled(false);
    if (!ads->isVideoAward() || _pending == nullptr) return;
    UserPropertyData* player = UserPropertyData::getInstance();
    // The allowance drops together with the grant and both are saved at once. With one free heart
    // left it becomes 0, and the rebuild below then shows that row locked.
    if (_pending->itemType == InfoShop::kHeart) player->freeHeart.changeValue(-1);
    if (_pending->itemType == InfoShop::kShield) player->freeShield.changeValue(-1);
    player->addItem(_pending->itemType, _pending->itemNumber.getValue());
    player->saveData();
    _pending->release();
    _pending = nullptr;
    rebuildList();
    _topBar->refreashNumbers();
}
