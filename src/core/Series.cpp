/*
 * Sets or clears one part's bit, or all of them, and reports only when completeness flips: a part
 * added to a still incomplete set returns false.
 */
#include "core/Series.h"

bool Series::set(const SeriesSet& change) {
    if (change.part >= 0 && change.part < kEveryPart) {
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << change.part);
        flags = change.value ? static_cast<std::uint8_t>(flags | bit) : static_cast<std::uint8_t>(flags & ~bit);
    } else if (change.part == kEveryPart) {
        flags = change.value ? kAllParts : 0;
    }
    const bool all = flags == kAllParts;
    if (all == complete) return false;
    complete = all;
    return true;
}
