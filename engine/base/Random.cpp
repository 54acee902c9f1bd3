/*
 * Serves draws from one generator, created on first use with a fixed seed, so equal seeds and
 * equal calls give equal sequences.
 */
#include "engine/base/Random.h"

namespace brisk {

std::mt19937& Random::engine() {
    static std::mt19937 generator(5489u);
    return generator;
}

void Random::seed(std::uint32_t value) { engine().seed(value); }

int Random::integer(int low, int high) {
    if (high < low) return low;
    return std::uniform_int_distribution<int>(low, high)(engine());
}

float Random::real(float low, float high) {
    // Written as a negation so that a NaN bound also returns low.
    if (!(high > low)) return low;
    return std::uniform_real_distribution<float>(low, high)(engine());
}

}  // namespace brisk
