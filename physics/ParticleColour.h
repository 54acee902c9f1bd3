#pragma once

#include <cstdint>

namespace brisk {

// Colour of one particle, 8 bits per channel, stored next to the positions for drawing.
struct ParticleColour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr bool operator==(const ParticleColour& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const ParticleColour& o) const { return !(*this == o); }
};

}  // namespace brisk
