#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "physics/CellSort.h"
#include "physics/ParticleColour.h"
#include "physics/ParticleFlags.h"
#include "physics/ParticleGroup.h"
#include "physics/ParticleGroupSettings.h"
#include "physics/ParticleSystemSettings.h"

namespace brisk {

class ParticleSystem;

// Hears about particles destroyed with callbacks (or carrying kParticleDestructionListener), just
// before they leave the buffers. The index is still valid during the call.
class ParticleDestructionListener {
public:
    virtual ~ParticleDestructionListener() = default;
    virtual void onParticleDestroyed(ParticleSystem& system, int index) = 0;
};

// Our liquid: particles that fall with the world's gravity (times the system's gravity scale), push
// each other apart when crowded, lose approaching speed on contact, and collide with the non-sensor
// fixtures of the world's bodies. Neighbours are found on a uniform grid of diameter-sized cells, put
// back in order each sub-step from the last one's order (few particles change cells in a pool at rest)
// or, when many moved, by a radix sort, so a step costs linear time in the particle count however the
// particles move. Same inputs give the same bits: every loop runs in buffer order and the
// grid is sorted with a total order.
//
// Buffers are structure-of-arrays indexed 0..particleCount()-1. Destruction marks particles; the
// buffers are compacted (order kept) at once outside a step, or at the end of the running step.
class ParticleSystem {
public:
    ParticleSystem(b2World* world, const ParticleSystemSettings& settings);
    ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    const ParticleSystemSettings& settings() const { return settings_; }
    b2World* world() const { return world_; }

    // Setters refuse values that are not finite or not positive where a size is needed (log line).
    void setDensity(float density);
    float density() const { return settings_.density; }
    void setGravityScale(float scale);
    float gravityScale() const { return settings_.gravityScale; }
    void setRadius(float radius);
    float radius() const { return settings_.radius; }
    void setDampingStrength(float strength);
    void setPressureStrength(float strength);
    void setMaxCount(std::int32_t count);
    void setDestroyByAge(bool enabled) { settings_.destroyByAge = enabled; }

    float diameter() const { return 2.0f * settings_.radius; }
    // Default lattice spacing of a group: 0.75 x diameter.
    float defaultStride() const { return strideForRadius(settings_.radius); }
    static float strideForRadius(float radius);
    // Mass of one particle: density x stride squared.
    float particleMass() const;

    // Fills the shape of the settings; null (with a log line) for a missing or bad shape, bad numbers,
    // or a full system. A shape too small for the lattice gives an empty group.
    ParticleGroup* createGroup(const ParticleGroupSettings& group);
    // One particle outside any group; its index, or -1 when refused.
    int createParticle(const ParticleSettings& particle);

    // Destroys the group's particles; the group stays (empty) until destroyGroup.
    void destroyGroupParticles(ParticleGroup* group, bool callDestructionListener);
    // Destroys the group's particles and the group itself; the pointer is dead afterwards.
    void destroyGroup(ParticleGroup* group, bool callDestructionListener);
    void destroyParticle(int index, bool callDestructionListener);

    int particleCount() const { return static_cast<int>(positions_.size()); }
    int groupCount() const { return static_cast<int>(groups_.size()); }
    // Groups in buffer order.
    ParticleGroup* group(int slot) const;
    // The group holding a particle, or null for a single particle.
    ParticleGroup* groupOf(int index) const;

    b2Vec2* positions() { return positions_.data(); }
    const b2Vec2* positions() const { return positions_.data(); }
    b2Vec2* velocities() { return velocities_.data(); }
    const b2Vec2* velocities() const { return velocities_.data(); }
    ParticleColour* colours() { return colours_.data(); }
    const ParticleColour* colours() const { return colours_.data(); }
    const std::uint32_t* flags() const { return flags_.data(); }

    b2Vec2 particlePosition(int index) const;
    // False (with a log line) for a bad index or a position that is not finite.
    bool setParticlePosition(int index, const b2Vec2& position);
    b2Vec2 particleVelocity(int index) const;
    bool setParticleVelocity(int index, const b2Vec2& velocity);
    // Seconds left to live; 0 for particles that live for ever.
    float remainingLifetime(int index) const;
    bool setParticleLifetime(int index, float seconds);

    // Shares the impulse over the range [first, last): every particle's velocity changes by
    // impulse / (particle mass x range length). False for an empty or bad range or a bad impulse.
    bool applyLinearImpulse(int first, int last, const b2Vec2& impulse);

    void setDestructionListener(ParticleDestructionListener* listener) { destructionListener_ = listener; }

    // Advances every particle by dt in `iterations` equal sub-steps. Called by PhysicsWorld::step after
    // the bodies moved; the world must not be locked.
    void step(float dt, int iterations);

private:
    // Between two grid slots (places in proxies_), not buffer indices.
    struct Contact {
        int a;
        int b;
        float weight;  // 1 at the same spot, 0 one diameter apart
        b2Vec2 normal;  // from a to b
    };
    struct BodyContact {
        int index;
        b2Fixture* fixture;
        float weight;
        b2Vec2 normal;  // out of the fixture
        float distance;  // signed distance of the particle centre from the fixture's surface
    };
    struct Candidate {
        int index;
        b2Fixture* fixture;
        int child;
    };
    // A candidate's move that crosses its fixture's surface.
    struct Hit {
        int index;
        float fraction;  // of the move, up to the surface
        b2Vec2 normal;
        b2Fixture* fixture;
    };
    struct Pair {
        int a;
        int b;
        float restLength;
        float strength;
    };

    bool validIndex(int index, const char* what) const;
    int appendParticle(std::uint32_t flags, const b2Vec2& position, const b2Vec2& velocity, const ParticleColour& colour,
                       float lifetime, ParticleGroup* group);
    bool roomFor(int count) const;
    void makeGroupPairs(ParticleGroup* group, std::uint32_t particleFlags, float stride, float strength);
    void markDoomed(int index, bool callDestructionListener);
    void compact();
    void destroyExpired();

    // Velocity change of a touching pair: +change to a, -change to b (conserves momentum). The arrays
    // are the buffers (by index) or the grid-order copies (by slot).
    void exchange(b2Vec2* velocities, const std::uint32_t* flags, std::size_t a, std::size_t b, const b2Vec2& change) const;
    // Copies the velocities into grid order, adding the gravity change when given (walls take none).
    void gatherSlotVelocities(const b2Vec2* gravityChange);
    // Writes them back limited to the speed limit (walls' zero): the last change of a sub-step's
    // velocities before the move.
    void scatterSlotVelocities(float criticalSpeed);
    void substep(float dt);
    void findContacts();
    void findBodyCandidates();
    void solveBodyContacts(float dt, float criticalSpeed);
    void applyGravity(const b2Vec2& change);
    void solvePairs(float criticalSpeed);
    void solveViscous();
    void solvePowder(float criticalSpeed);
    void solveTensile(float criticalSpeed);
    void solveRepulsion(float criticalSpeed);
    void computePressures();
    void solvePressureAndDamping(float criticalSpeed);
    template <bool kAnyWall>
    void solvePressureAndDampingOf(float criticalSpeed);
    void mixColours();
    void integrate(float dt);
    std::uint64_t cellKey(const b2Vec2& position) const;

    b2World* world_;
    ParticleSystemSettings settings_;
    ParticleDestructionListener* destructionListener_ = nullptr;

    std::vector<b2Vec2> positions_;
    std::vector<b2Vec2> velocities_;
    std::vector<ParticleColour> colours_;
    std::vector<std::uint32_t> flags_;
    std::vector<ParticleGroup*> groupOfParticle_;
    std::vector<std::int64_t> expirationTick_;  // 0: lives for ever
    std::vector<std::unique_ptr<ParticleGroup>> groups_;
    std::vector<Pair> pairs_;  // spring and elastic constraints, by buffer index

    std::int64_t tick_ = 1;  // lifetime clock, in granularity steps
    static constexpr std::int64_t kNeverExpires = INT64_MAX;
    // No particle expires before this tick (a lower bound), so most steps skip the search.
    std::int64_t earliestExpiration_ = kNeverExpires;
    double tickRemainder_ = 0.0;
    bool stepping_ = false;
    bool needsCompaction_ = false;
    std::uint32_t allFlags_ = 0;

    // Scratch of one sub-step, kept to reuse the memory.
    std::vector<GridEntry> proxies_;  // every particle, in (cell key, index) order
    bool gridOrderKept_ = false;      // proxies_ holds the last sub-step's order of today's indices
    CellSort cellSort_;
    std::vector<Contact> contacts_;
    std::vector<BodyContact> bodyContacts_;
    std::vector<Candidate> candidates_;
    // Grid-order copies for the solvers of touching pairs, by slot; slotOf_ maps an index to its slot,
    // indexOfSlot_ a slot to its index (the proxies' indices on their own, so the walks that need
    // only those read a sixth of the bytes).
    std::vector<int> slotOf_;
    std::vector<int> indexOfSlot_;
    std::vector<std::uint32_t> slotFlags_;
    std::vector<b2Vec2> slotVelocities_;
    std::vector<float> slotWeights_;
    std::vector<float> pressures_;  // by slot
    std::vector<float> scratch_;
    std::vector<b2Fixture*> fixtures_;
    std::vector<Hit> hits_;
    std::vector<int> remap_;
    b2AABB bounds_{};
};

}  // namespace brisk
