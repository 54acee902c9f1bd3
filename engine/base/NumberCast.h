#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

namespace brisk {

// Conversions of numbers read from outside (files, replies, the host) into integer types. A floating
// value is only ever converted once it is known to fit: converting a value out of the target's range
// (an infinity, a NaN, 1e39) is undefined behaviour, and in a release build gives an arbitrary number.

// True, with `out` set, when `value` is a whole number inside the range of `Integer`; false (and `out`
// untouched) for a fraction, a NaN, an infinity or a value out of range.
template <typename Integer>
[[nodiscard]] bool exactInteger(double value, Integer& out) {
    static_assert(std::is_integral<Integer>::value, "an integer type");
    if (!std::isfinite(value) || std::trunc(value) != value) return false;
    // The bounds as doubles: the lowest is a power of two (exact), the highest is exceeded from 2^digits on.
    const double lowest = static_cast<double>(std::numeric_limits<Integer>::lowest());
    const double beyond = std::ldexp(1.0, std::numeric_limits<Integer>::digits);
    if (value < lowest || value >= beyond) return false;
    out = static_cast<Integer>(value);
    return true;
}

// `value` cut toward zero and held inside the range of `Integer`; a NaN is 0.
template <typename Integer>
[[nodiscard]] Integer clampedInteger(double value) {
    static_assert(std::is_integral<Integer>::value, "an integer type");
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(std::numeric_limits<Integer>::lowest())) return std::numeric_limits<Integer>::lowest();
    if (value >= std::ldexp(1.0, std::numeric_limits<Integer>::digits)) return std::numeric_limits<Integer>::max();
    return static_cast<Integer>(value);
}

// True, with `out` set, when `value` is finite and inside the float range; false otherwise.
[[nodiscard]] inline bool finiteFloat(double value, float& out) {
    if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(value);
    return true;
}

}  // namespace brisk
