/*
 * Ties the saved player state to its file, the ball skin table, the clock and the event log.
 * Construction names the document and loads it, which ends either in readJson with its fix-ups or
 * in the new-player reset. Later changes stay in memory until saveData() runs; some operations
 * call it themselves and the others leave it to their caller.
 */
#include "data/UserPropertyData.h"

#include <algorithm>
#include <new>
#include <vector>

#include "data/BallSkinPool.h"
#include "data/InfoShop.h"
#include "data/SaveClock.h"
#include "platform/SdkStatistics.h"

ServiceInstance<UserPropertyData> UserPropertyData::_instance;

namespace {

bool contains(const std::vector<std::int32_t>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

void appendOnce(std::vector<std::int32_t>& ids, int id) {
    if (!contains(ids, id)) ids.push_back(id);
}

// The ads wrapper reports video clicks to the document, loaded on its first report.
VideoClickRecord* documentRecord() { return UserPropertyData::getInstance(); }
// The variable exists for its initialiser's side effect: the comma expression registers the
// callback during static initialisation. Only a function pointer is handed over.
[[maybe_unused]] const bool g_videoClicksEntered = (VideoClickRecord::enterHolder(&documentRecord), true);

}  // namespace

UserPropertyData::UserPropertyData() {
    // The name must be set before loadData(), which finds the file by it. Virtual calls made
    // during the load reach this class's overrides, because its own constructor body is already
    // running.
    name = kName;
    loadData();
}

UserPropertyData* UserPropertyData::getInstance() {
    return _instance.get([] { return new (std::nothrow) UserPropertyData(); });
}

void UserPropertyData::destroyInstance() { _instance.destroy(); }

void UserPropertyData::loadDataFromJson(rapidjson::Value& value) {
    readJson(value);
    resetIncompleteSkinVideos();
    // A finished wait must be settled before the refill. The other way round, a refill to 5 balls
    // would make getRestBallTime() return early on the non-zero count and leave ball_recovery_ms
    // set.
    if (ball_recovery_ms != 0) getRestBallTime();  // may grant the balls and save, before the refill
    // The result can be ignored: a refill that is not saved runs again at the next start, since
    // the stored free_reward_day is still the old one.
    applyDailyRollover(SaveClock::today());
}

void UserPropertyData::writeDataToJson(rapidjson::Value& value, rapidjson::Document::AllocatorType& allocator) {
    writeJson(value, allocator);
}

void UserPropertyData::init() { resetForNewPlayer(SaveClock::today()); }

void UserPropertyData::resetIncompleteSkinVideos() {
    BallSkinPool* skins = BallSkinPool::getInstance();
    if (skins == nullptr) return;
    for (auto& entry : skinVideos) {
        const InfoBallSkin* skin = skins->findRecord(entry.first);
        // With an ads_collection of 3, a stored 2 falls back to 0 while a 3 stays. Ids without a
        // record keep their count.
        if (skin != nullptr && entry.second < skin->ads_collection) entry.second = 0;
    }
}

void UserPropertyData::addItem(int type, int amount) {
    SafeInt* counter = nullptr;
    switch (type) {
        case InfoShop::kBall: counter = &ball; break;
        case InfoShop::kHeart: counter = &heart; break;
        case InfoShop::kShield: counter = &shield; break;
        case InfoShop::kKey: counter = &key; break;
        default: return;
    }
    // A negative counter means unlimited; adding to it would turn it into a finite count.
    if (counter->getValue() < 0) return;
    if (amount < 0)
        counter->setValue(-1);
    else
        counter->grantValue(amount);
}

float UserPropertyData::getRestBallTime() {
    if (ball.getValue() != 0 || ball_recovery_ms == 0) return -1.0f;
    // Unsigned subtraction wraps instead of overflowing: a start stored as -256 and a present
    // value of 256 give 512 ms.
    const std::uint32_t now = static_cast<std::uint32_t>(SaveClock::toStored32(SaveClock::nowMilliseconds()));
    // 32-bit difference: right across the cut's wrap for waits under about 24.8 days.
    const auto elapsed = static_cast<std::int32_t>(now - static_cast<std::uint32_t>(ball_recovery_ms));
    // After 30000 ms about 90 s are left; after 121000 ms the rest is about -1, which ends the
    // wait.
    const float rest = static_cast<float>(kBallRecoverySeconds - elapsed * static_cast<double>(0.001f));
    if (rest < 0.0f) {
        ball.setValue(kRecoveredBalls);
        ball_recovery_ms = 0;
        saveData();
    }
    return rest;
}

void UserPropertyData::resetFreeRevive() { freeRevive.setValue(kFreeRevives); }

void UserPropertyData::startGame(int) {}
void UserPropertyData::finishGame() {}
void UserPropertyData::failGame() {}

bool UserPropertyData::isSkinUnlocked(int id) const {
    BallSkinPool* skins = BallSkinPool::getInstance();
    const InfoBallSkin* skin = skins != nullptr ? skins->findRecord(id) : nullptr;
    if (skin == nullptr) return false;
    // For the other types either source is enough: the record's own isUnlocked() or an entry in
    // unlockedSkins.
    if (skin->type != InfoBallSkin::kSkinLevelType && skin->isUnlocked()) return true;
    return contains(unlockedSkins, id);
}

void UserPropertyData::fixSelectedSkin() {
    if (!isSkinUnlocked(selectedSkin)) selectedSkin = kDefaultSkin;
}

int UserPropertyData::getWatchedSkinVideo(int id) const {
    const auto found = skinVideos.find(id);
    return found == skinVideos.end() ? 0 : found->second;
}

void UserPropertyData::watchSkinVideo(int id) {
    // An id not seen before starts at 0, so its first video gives 1.
    ++skinVideos[id];
    saveData();
}

void UserPropertyData::checkSkin(int id) { appendOnce(checkedSkins, id); }

bool UserPropertyData::haveNewSkin() const {
    BallSkinPool* skins = BallSkinPool::getInstance();
    if (skins == nullptr) return false;
    std::vector<int> ids;
    skins->getAllUnitId(ids);
    for (int id : ids) {
        const InfoBallSkin* skin = skins->findRecord(id);
        // Asks the record's own isUnlocked(), not isSkinUnlocked(); checkSkin() is what stops a
        // skin from counting as new.
        if (skin != nullptr && skin->isUnlocked() && !contains(checkedSkins, id)) return true;
    }
    return false;
}

void UserPropertyData::unlockSkin(int id) { appendOnce(unlockedSkins, id); }

// Unlike the skin lists this one keeps repeats, and getOpendChestNumber() counts them.
void UserPropertyData::openChest(int id) { opendChests.push_back(id); }

bool UserPropertyData::isOpendChest(int id) const { return contains(opendChests, id); }

int UserPropertyData::getOpendChestNumber() const { return static_cast<int>(opendChests.size()); }

void UserPropertyData::facebookLogDayCount() {
    const std::int64_t today = SaveClock::today();
    // A clock set back gives a smaller day and is ignored too. The counter holds days with a call,
    // not days elapsed: calls on days 100, 101 and 105 add 3.
    if (today <= fb_log_launch_day) return;
    fb_log_daily_video = 0;
    fb_log_launch_day = today;
    ++fb_log_day_count;
    SdkStatistics::getInstance()->logEventFB("Login_Day_Count", fb_log_day_count);
    saveData();
}

void UserPropertyData::facebookLogDailyVideo() {
    ++fb_log_daily_video;
    SdkStatistics::getInstance()->logEventFB("Daily_Video", fb_log_daily_video);
    saveData();
}

void UserPropertyData::facebookLogVideoClick() { SdkStatistics::getInstance()->logEventFB("Video_Click", 0); }

void UserPropertyData::facebookLogReachLayer() {
    // Not saved here; the new total reaches the file with the next saveData().
    ++fb_log_total_levels;
    SdkStatistics::getInstance()->logEventFB("Reach_Layer", fb_log_total_levels);
}
