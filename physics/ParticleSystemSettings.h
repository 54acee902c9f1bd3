#pragma once

#include <cstdint>

namespace brisk {

// Everything a particle system is made from. Strengths are unitless factors of the per-step
// response; lengths in metres; times in seconds.
struct ParticleSystemSettings {
    // Also compare against the bodies' exact shapes before reporting a contact (the step always
    // does; kept for callers that set it).
    bool strictContactCheck = false;
    // Mass per area: a particle weighs density x stride squared.
    float density = 1.0f;
    // Multiplies the world's gravity for every particle.
    float gravityScale = 1.0f;
    // Particle radius in metres; the diameter is the neighbour distance and the speed limit per step.
    float radius = 1.0f;
    // Largest number of particles; 0 means no limit.
    std::int32_t maxCount = 0;
    // How hard crowded particles push each other apart.
    float pressureStrength = 0.05f;
    // How much of the approaching speed between touching particles (and bodies) is taken away.
    float dampingStrength = 1.0f;
    float elasticStrength = 0.25f;
    float springStrength = 0.25f;
    float viscousStrength = 0.25f;
    float surfaceTensionPressureStrength = 0.2f;
    float surfaceTensionNormalStrength = 0.2f;
    float repulsiveStrength = 1.0f;
    float powderStrength = 0.5f;
    // How hard particles of other groups are pushed out of a solid group.
    float ejectionStrength = 0.5f;
    float staticPressureStrength = 0.2f;
    float staticPressureRelaxation = 0.2f;
    std::int32_t staticPressureIterations = 8;
    float colourMixingStrength = 0.5f;
    // Particles with a lifetime are destroyed once it has run out.
    bool destroyByAge = true;
    // Lifetimes are counted in steps of this length.
    float lifetimeGranularity = 1.0f / 60.0f;
};

}  // namespace brisk
