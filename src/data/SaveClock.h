#pragma once

#include <cstdint>
#include <functional>

// The wall clock as the save documents read it: daily refills, day numbers, the first-play second and
// the ball-recovery wait all take their time from here, so tests can put the documents on any day.
// Time is kept 64-bit; the stored forms cut it where the documents say so.
class SaveClock {
public:
    static constexpr std::int64_t kNanosPerSecond = 1000000000;
    static constexpr std::int64_t kNanosPerMillisecond = 1000000;
    static constexpr std::int64_t kSecondsPerDay = 86400;

    // Nanoseconds since the Unix epoch.
    static std::int64_t nowNanoseconds();
    static std::int64_t nowSeconds() { return nowNanoseconds() / kNanosPerSecond; }
    static std::int64_t nowMilliseconds() { return nowNanoseconds() / kNanosPerMillisecond; }
    // The UTC day number: seconds since the epoch divided by 86400.
    static std::int64_t today() { return nowSeconds() / kSecondsPerDay; }

    // Replaces the wall clock (tests); an empty function puts the real clock back.
    static void setForTesting(std::function<std::int64_t()> nanoseconds);
    // Sets a fixed time in seconds (tests).
    static void setSecondsForTesting(std::int64_t seconds);

    // The stored 32-bit forms: day numbers and seconds as signed 32-bit integers, the millisecond clock
    // cut to its low 32 bits.
    static std::int32_t toStored32(std::int64_t value);
};
