#pragma once

#include <cstdint>

namespace brisk {

// What a single particle does besides moving as liquid. Flags combine with `|`; 0 is plain liquid
// (gravity, damping and pressure only).
enum ParticleFlag : std::uint32_t {
    kParticleLiquid = 0,
    // Never moves; other particles and bodies treat it as a fixed obstacle.
    kParticleWall = 1u << 0,
    // Keeps its distance to the neighbours it had when its group was made (a soft chain).
    kParticleSpring = 1u << 1,
    // Keeps its distance to near and diagonal neighbours of its group, so the group keeps its shape.
    kParticleElastic = 1u << 2,
    // Takes on the velocity of its neighbours (thick liquid).
    kParticleViscous = 1u << 3,
    // Pushes overlapping neighbours away strongly (sand-like, no cohesion).
    kParticlePowder = 1u << 4,
    // Pulls on its neighbours near the surface (drops hold together).
    kParticleTensile = 1u << 5,
    // Blends its colour with touching colour-mixing neighbours.
    kParticleColourMixing = 1u << 6,
    // The destruction listener hears about it whenever it is destroyed.
    kParticleDestructionListener = 1u << 7,
    // Pressure is found by relaxation over the neighbourhood, so a resting pile does not creep.
    kParticleStaticPressure = 1u << 8,
    // Pushes particles of other groups away.
    kParticleRepulsive = 1u << 9,
    // Internal: marked for removal at the next compaction.
    kParticleDoomed = 1u << 31,
};

// What a whole group does.
enum ParticleGroupFlag : std::uint32_t {
    kParticleGroupNone = 0,
    // Particles of other groups are pushed out of it, so other liquid does not soak into it.
    kParticleGroupSolid = 1u << 0,
    // Stored for callers that track rigid groups; the step treats the particles individually.
    kParticleGroupRigid = 1u << 1,
};

}  // namespace brisk
