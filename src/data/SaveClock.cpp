/*
 * Supplies the time from the system clock or from a replacement function when one is set.
 */
#include "data/SaveClock.h"

#include <chrono>

namespace {

// A local static is built on first use, so the clock also works during static initialization.
std::function<std::int64_t()>& replacement() {
    static std::function<std::int64_t()> clock;
    return clock;
}

}  // namespace

std::int64_t SaveClock::nowNanoseconds() {
    if (replacement()) return replacement()();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void SaveClock::setForTesting(std::function<std::int64_t()> nanoseconds) { replacement() = std::move(nanoseconds); }

void SaveClock::setSecondsForTesting(std::int64_t seconds) {
    setForTesting([seconds] { return seconds * kNanosPerSecond; });
}

std::int32_t SaveClock::toStored32(std::int64_t value) {
    // Keeps the low 32 bits: 4294967297 becomes 1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}
