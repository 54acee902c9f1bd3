/*
 * Moves the player's properties between memory and a JSON object, and sets them up for a new
 * player or a new day. Reading keeps the present value of a scalar it cannot find, so defaults
 * survive an older or partial save. Writing uses the same keys, with day numbers cut to 32 bits.
 * The current day comes in as an argument, so the resets ask no clock themselves.
 */
#include "data/UserPropertyState.h"

#include "data/JsonMembers.h"
#include "data/SaveClock.h"

namespace {

// Goes through a 32-bit temporary because days are held wider than they are stored; when the read
// fails, the day keeps its value.
void readDay(const rapidjson::Value& object, const char* key, std::int64_t& day) {
    std::int32_t stored = 0;
    if (JsonMembers::readInt(object, key, stored)) day = stored;
}

}  // namespace

void UserPropertyState::readJson(const rapidjson::Value& object) {
    readDay(object, "first_launch_day", first_launch_day);
    readDay(object, "fb_log_launch_day", fb_log_launch_day);
    JsonMembers::readInt(object, "fb_log_day_count", fb_log_day_count);
    JsonMembers::readInt(object, "fb_log_daily_video", fb_log_daily_video);
    JsonMembers::readInt(object, "fb_log_total_levels", fb_log_total_levels);
    JsonMembers::readFlag(object, "firstPlay", firstPlay);
    JsonMembers::readFlag(object, "rateRaward", rateRaward);
    JsonMembers::readInt(object, "ball_recovery_ms", ball_recovery_ms);
    readDay(object, "free_reward_day", free_reward_day);
    JsonMembers::readInt(object, "selectedSkin", selectedSkin);
    ball.readJson(object, "ball");
    heart.readJson(object, "heart");
    shield.readJson(object, "shield");
    key.readJson(object, "key");
    freeHeart.readJson(object, "freeHeart");
    freeShield.readJson(object, "freeShield");
    JsonMembers::readIds(object, "checkedSkins", checkedSkins);
    JsonMembers::readIds(object, "unlockedSkins", unlockedSkins);
    JsonMembers::readIds(object, "opendChests", opendChests);
    // Cleared before the array is looked up, so a save without one leaves the map empty. As
    // emplace keeps an existing entry, old counts would otherwise win over the stored ones.
    skinVideos.clear();
    if (const rapidjson::Value* list = JsonMembers::findArray(object, "skinVideos")) {
        for (const rapidjson::Value& element : list->GetArray()) {
            if (!element.IsObject()) continue;
            // Declared inside the loop so that a missing videoTimes reads as 0 and not as the
            // previous element's count. An object without a skinId is filed under id 0.
            std::int32_t skin = 0;
            std::int32_t times = 0;
            JsonMembers::readInt(element, "skinId", skin);
            JsonMembers::readInt(element, "videoTimes", times);
            skinVideos.emplace(skin, times);  // the first entry of an id wins
        }
    }
}

void UserPropertyState::writeJson(rapidjson::Value& object, rapidjson::Document::AllocatorType& allocator) const {
    JsonMembers::writeInt(object, allocator, "first_launch_day", SaveClock::toStored32(first_launch_day));
    JsonMembers::writeInt(object, allocator, "fb_log_launch_day", SaveClock::toStored32(fb_log_launch_day));
    JsonMembers::writeInt(object, allocator, "fb_log_day_count", fb_log_day_count);
    JsonMembers::writeInt(object, allocator, "fb_log_daily_video", fb_log_daily_video);
    JsonMembers::writeInt(object, allocator, "fb_log_total_levels", fb_log_total_levels);
    JsonMembers::writeFlag(object, allocator, "firstPlay", firstPlay);
    JsonMembers::writeFlag(object, allocator, "rateRaward", rateRaward);
    JsonMembers::writeInt(object, allocator, "ball_recovery_ms", ball_recovery_ms);
    JsonMembers::writeInt(object, allocator, "free_reward_day", SaveClock::toStored32(free_reward_day));
    JsonMembers::writeInt(object, allocator, "selectedSkin", selectedSkin);
    ball.writeJson(object, allocator, "ball");
    heart.writeJson(object, allocator, "heart");
    shield.writeJson(object, allocator, "shield");
    key.writeJson(object, allocator, "key");
    freeHeart.writeJson(object, allocator, "freeHeart");
    freeShield.writeJson(object, allocator, "freeShield");
    JsonMembers::writeIds(object, allocator, "checkedSkins", checkedSkins);
    JsonMembers::writeIds(object, allocator, "unlockedSkins", unlockedSkins);
    JsonMembers::writeIds(object, allocator, "opendChests", opendChests);
    rapidjson::Value videos(rapidjson::kArrayType);
    for (const auto& entry : skinVideos) {
        rapidjson::Value video(rapidjson::kObjectType);
        video.AddMember("skinId", entry.first, allocator);
        video.AddMember("videoTimes", entry.second, allocator);
        // RapidJSON moves values on PushBack and AddMember, leaving the source null. That is why
        // each entry gets its own object and the array is attached only when complete.
        videos.PushBack(video, allocator);
    }
    // AddMember does not look for an existing key, so the object must not hold this member already
    // or it would appear twice.
    object.AddMember("skinVideos", videos, allocator);
}

void UserPropertyState::resetForNewPlayer(std::int64_t today) {
    skinVideos.clear();
    firstPlay = true;
    rateRaward = true;
    ball_recovery_ms = 0;
    // Day 0 lets the next applyDailyRollover() with a positive day run. A player still holding the
    // starting 10 balls keeps them.
    free_reward_day = 0;
    ball.setValue(kNewPlayerBalls);
    heart.setValue(kNewPlayerHearts);
    shield.setValue(0);
    key.setValue(0);
    freeHeart.setValue(kDailyFreeItems);
    freeShield.setValue(kDailyFreeItems);
    checkedSkins.clear();
    opendChests.clear();
    selectedSkin = kDefaultSkin;
    // The default skin counts as already seen, so haveNewSkin() does not report it.
    checkedSkins.push_back(kDefaultSkin);
    fb_log_launch_day = 0;
    fb_log_day_count = 0;
    fb_log_daily_video = 0;
    fb_log_total_levels = 0;
    first_launch_day = today;
}

bool UserPropertyState::applyDailyRollover(std::int64_t today) {
    // An earlier date gives nothing either: after a refill on day 200, day 199 is refused and day
    // 201 accepted. Several missed days bring one refill, because the day jumps straight to today.
    if (free_reward_day >= today) return false;
    free_reward_day = today;
    // Set, not added, so unused free items do not pile up: 2 left over becomes 5, not 7.
    freeHeart.setValue(kDailyFreeItems);
    freeShield.setValue(kDailyFreeItems);
    // The lower bound protects the unlimited marker. A count of 3 becomes 5, 8 stays 8 and -1
    // stays -1.
    if (ball.getValue() >= 0 && ball.getValue() < kDailyBalls) ball.setValue(kDailyBalls);
    opendChests.clear();
    return true;
}
