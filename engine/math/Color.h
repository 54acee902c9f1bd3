/*
 * Small value types for colours, in 8-bit and float channels, with conversions between them.
 * Default colours are white, and opaque where there is an alpha. Going to float divides by 255 and
 * coming back clamps and rounds, so an 8-bit colour survives the round trip unchanged.
 */
#pragma once

#include <cstdint>

namespace brisk {

struct RgbaF;

// Three 8-bit channels: the colour a node is tinted with.
struct Rgb8 {
    std::uint8_t r = 255, g = 255, b = 255;
    constexpr Rgb8() = default;
    constexpr Rgb8(std::uint8_t red, std::uint8_t green, std::uint8_t blue) : r(red), g(green), b(blue) {}
    constexpr bool operator==(Rgb8 o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(Rgb8 o) const { return !(*this == o); }

    static constexpr Rgb8 white() { return {255, 255, 255}; }
    static constexpr Rgb8 black() { return {0, 0, 0}; }
};

// Four 8-bit channels (straight alpha).
struct Rgba8 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Rgba8() = default;
    constexpr Rgba8(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
        : r(red), g(green), b(blue), a(alpha) {}
    constexpr Rgba8(Rgb8 c, std::uint8_t alpha) : r(c.r), g(c.g), b(c.b), a(alpha) {}
    constexpr Rgb8 rgb() const { return {r, g, b}; }
    constexpr bool operator==(Rgba8 o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(Rgba8 o) const { return !(*this == o); }

    static constexpr Rgba8 white() { return {255, 255, 255, 255}; }
    static constexpr Rgba8 black() { return {0, 0, 0, 255}; }
    // The colour channels are zero too, so `==` tells this from, say, white with zero alpha.
    static constexpr Rgba8 transparent() { return {0, 0, 0, 0}; }
};

// Four float channels in [0, 1].
struct RgbaF {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    constexpr RgbaF() = default;
    constexpr RgbaF(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
    // Explicit, so a change to float channels shows at the place where it is made.
    constexpr explicit RgbaF(Rgba8 c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}
    // There is no alpha to take over, so the result is opaque.
    constexpr explicit RgbaF(Rgb8 c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(1.0f) {}
    // Compares floats exactly, with no tolerance for rounding.
    constexpr bool operator==(RgbaF o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    Rgba8 toRgba8() const {
        auto to8 = [](float v) {
            // Clamping comes first because casting a float outside the range of the 8-bit type is
            // undefined.
            v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
            // Adding 0.5 turns the cast's truncation into rounding: 0.5 becomes 127.5, then 128.
            return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
        };
        return {to8(r), to8(g), to8(b), to8(a)};
    }
};

}  // namespace brisk
