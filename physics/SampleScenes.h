#pragma once

#include <box2d/box2d.h>

#include <vector>

#include "physics/ParticleSystemSettings.h"

namespace brisk {

class ParticleGroup;
class ParticleSystem;
class PhysicsWorld;

// Bodies of a level-like sample scene.
struct SampleLevel {
    b2Body* ball = nullptr;
    b2Body* outerBounds = nullptr;  // bottom, left and right edges
    b2Body* topBound = nullptr;
    std::vector<b2Body*> sensors;   // buckets, food, checkpoints
    std::vector<b2Body*> monsters;  // solid static circles and polygons
    ParticleGroup* burst = nullptr;
    // Short-lived static circle at the burst's centre that blows the particles apart.
    b2Body* boom = nullptr;
    int stepsTaken = 0;
};

// A static tank of side-by-side compartments under a gravity that swings from side to side (as if the
// tank were rocked), so whatever fills it keeps sloshing: rows as wide as the whole tank whose
// particles keep changing cells. Gravity rather than a moving tank, so a bare Box2D world filled with
// circles pays for its circles and not for one body with thousands of contacts.
struct SampleTank {
    std::vector<b2Body*> bodies;  // one per compartment
    bool rocked = true;  // false: the level's gravity alone, so the liquid comes to rest
    int compartments = 0;
    float innerWidth = 0.0f;  // of one compartment, metres
    float pitch = 0.0f;       // from one compartment's centre to the next
    int stepsTaken = 0;
    // Centre of a compartment's floor.
    b2Vec2 compartmentCentre(int compartment) const {
        return {(static_cast<float>(compartment) - 0.5f * static_cast<float>(compartments - 1)) * pitch, 0.0f};
    }
};

// Fixed scenes shared by the determinism test, the benchmarks and the demo, so all of them measure
// and show the same thing. Everything is built in a fixed order from constants: the same calls give
// the same world.
class SampleScenes {
public:
    static constexpr int kSensorCount = 30;
    static constexpr int kMonsterCount = 20;
    // Radius of the death burst's disc, in metres.
    static constexpr float kBurstRadius = 0.5f;
    static constexpr float kBoomRadius = 0.25f;
    // The boom body lives for 0.1 s.
    static constexpr int kBoomSteps = 6;
    static constexpr float kStepSeconds = 1.0f / 60.0f;

    // The level's gravity, m/s^2.
    static b2Vec2 levelGravity() { return {0.0f, -16.0f}; }
    // The level's particle system: radius 1/30 m, damping 0.8, the other settings at their defaults,
    // then density 0.4 and gravity scale 0.2.
    static ParticleSystemSettings levelParticleSettings();

    // One ball (thrown up and sideways), the two bound bodies, 30 static sensor circles and 20 static
    // monsters (circles and polygons) in any b2World, so a bare Box2D world can be compared with ours.
    static SampleLevel buildLevelBodies(b2World& world);
    // The same in our world, plus (when asked) a death burst of about 314 particles above a polygon
    // monster, with its boom body.
    static SampleLevel buildLevel(PhysicsWorld& world, bool withBurst);
    // Steps the level as the game does (1/60 s; 8 velocity, 8 position, 1 particle iteration),
    // removing the boom body once its time is up.
    static void stepLevel(PhysicsWorld& world, SampleLevel& level, int steps);
    // A solid disc of particles (the death burst) at `centre`, every particle given `impulse`.
    static ParticleGroup* addBurst(ParticleSystem& particles, const b2Vec2& centre, const b2Vec2& impulse);
    // Each compartment of the sloshing tank holds this many particles (a block of 24 columns by 12 rows)
    // or as many circles, so every tank has the same depth and motion and only its width grows.
    static constexpr int kTankColumns = 24;
    static constexpr int kTankRows = 12;
    static constexpr int kPerCompartment = kTankColumns * kTankRows;
    // The tank's gravity is the level's plus a sideways part of this share of its strength, swinging as
    // sin(2 pi t / period).
    static constexpr float kSwingShare = 0.5f;
    static constexpr float kSwingPeriod = 1.0f;

    // The empty tank, with `count` / kPerCompartment compartments (rounded, at least one),
    // sized for the particles of `particles`, in any b2World.
    static SampleTank buildSloshingTank(b2World& world, const ParticleSystemSettings& particles, int count);
    // The same tank never rocked: under the level's gravity alone its liquid settles into a pool at
    // rest, whose particles keep their grid cells from step to step.
    static SampleTank buildStillTank(b2World& world, const ParticleSystemSettings& particles, int count);
    // Steps that a still tank's liquid takes to come to rest after filling.
    static constexpr int kSettleSteps = 600;
    // One block of particles (a group) per compartment; the number of particles made.
    static int fillTankWithParticles(ParticleSystem& particles, const SampleTank& tank);
    // As many dynamic circles per compartment as a block holds particles, of the particles' radius,
    // mass and gravity scale; the number of circles made.
    static int fillTankWithCircles(b2World& world, const SampleTank& tank, const ParticleSystemSettings& particles);
    // Steps the tank's world as the game steps a level, setting the swinging gravity (a rocked tank's)
    // before each step.
    static void stepTank(PhysicsWorld& world, SampleTank& tank, int steps);
    static void stepTank(b2World& world, SampleTank& tank, int steps);
};

}  // namespace brisk
