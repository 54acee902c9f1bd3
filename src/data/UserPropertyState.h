#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <map>
#include <vector>

#include "data/SafeInt.h"

// The saved state of the player properties document ("Property") and its JSON form, apart from the file,
// the singleton and the tables (UserPropertyData adds those), so the reader can be run on any bytes by
// itself. Item counters hold -1 for unlimited. Day numbers are UTC day numbers, kept 64-bit and stored as
// 32-bit integers.
class UserPropertyState {
public:
    static constexpr int kDefaultSkin = 5000;
    static constexpr int kNewPlayerBalls = 10;
    static constexpr int kNewPlayerHearts = 10;
    static constexpr int kDailyFreeItems = 5;
    // At the daily refill a player with fewer balls than this gets this many (unlimited stays).
    static constexpr int kDailyBalls = 5;

    // Fills the scalars, counters, lists and skin videos from a saved object; members missing or of
    // another type keep their values (lists and the video map end up empty), elements of the wrong type
    // are skipped, and the first entry of a skin id wins.
    void readJson(const rapidjson::Value& object);
    // Appends the twenty saved members in their order.
    void writeJson(rapidjson::Value& object, rapidjson::Document::AllocatorType& allocator) const;
    // The new player (unlockedSkins, lives and freeRevive are left alone).
    void resetForNewPlayer(std::int64_t today);
    // The refill when `today` is past the last refill day: free hearts and shields back to 5, balls up to
    // 5, today's chests forgotten. True when it ran.
    bool applyDailyRollover(std::int64_t today);

    std::int64_t first_launch_day = 0;
    std::int64_t fb_log_launch_day = 0;
    std::int32_t fb_log_day_count = 0;
    std::int32_t fb_log_daily_video = 0;
    std::int32_t fb_log_total_levels = 0;
    // Start of the ball-recovery wait: wall-clock milliseconds cut to the low 32 bits; 0 = no wait.
    std::int32_t ball_recovery_ms = 0;
    std::int64_t free_reward_day = 0;
    std::vector<std::int32_t> checkedSkins;
    std::map<std::int32_t, std::int32_t> skinVideos;
    std::vector<std::int32_t> unlockedSkins;
    std::vector<std::int32_t> opendChests;
    bool firstPlay = true;
    bool rateRaward = true;
    SafeInt ball;
    SafeInt key;
    SafeInt heart;
    SafeInt shield;
    SafeInt freeHeart;
    SafeInt freeRevive;  // not saved
    SafeInt freeShield;
    std::int32_t selectedSkin = kDefaultSkin;
    SafeInt lives;  // not saved
};
