#pragma once

#include <cstdint>

// One change asked of a series: part 0 to 3 sets or clears that part, 4 all parts; anything else
// changes nothing.
struct SeriesSet {
    std::int8_t part = 0;
    bool value = false;
};

// A four-part completion flag: which of the four parts are set, and whether all four were set at the
// last change.
struct Series {
    static constexpr std::uint8_t kAllParts = 15;
    static constexpr std::int8_t kEveryPart = 4;

    std::uint8_t flags = 0;
    bool complete = false;

    // Answers true when the change turned the series complete or incomplete.
    bool set(const SeriesSet& change);
};
