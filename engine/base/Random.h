#pragma once

#include <cstdint>
#include <random>

namespace brisk {

// The one random engine of the process, so a run is repeatable from its seed (the runner's --seed).
// GL-thread only.
class Random {
public:
    static std::mt19937& engine();
    static void seed(std::uint32_t value);
    // Uniform integer in [low, high].
    static int integer(int low, int high);
    // Uniform float in [low, high).
    static float real(float low = 0.0f, float high = 1.0f);
};

}  // namespace brisk
