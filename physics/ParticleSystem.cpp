#include "physics/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/Assert.h"
#include "engine/base/Log.h"
#include "physics/ShapeDistance.h"

namespace brisk {

namespace {

// Group lattice spacing as a share of the diameter: neighbours start a little closer than touching, so
// a fresh group already feels pressure and holds together.
constexpr float kStrideFactor = 0.75f;
// A group may not fill more than this many lattice points (a typo in a size would hang the game).
constexpr long long kMaxGroupLatticePoints = 4'000'000;
// Weight sum of a particle inside a relaxed square lattice: four neighbours at 0.75 diameter.
constexpr float kRestWeight = 1.0f;
// Ceiling of the per-particle pressure, so a pile-up cannot fling particles out.
constexpr float kMaxPressure = 0.25f;
// Pushes between particles are this share of the speed limit per unit of weight.
constexpr float kResponseScale = 0.25f;
// Weight above which powder particles start pushing apart.
constexpr float kPowderWeight = 0.5f;
// After a ray hit, the particle stops this far in front of the surface.
constexpr float kSurfaceGap = 0.25f * b2_linearSlop;
// Share of a particle's overlap with a body's surface that is undone per sub-step.
constexpr float kSurfaceRecovery = 0.05f;
// Contacts are finished, and their storage grows, this many at a time.
constexpr std::size_t kContactBatch = 64;
// Grid coordinates are clamped to this many cells around the origin, far beyond any level.
constexpr double kMaxCell = 1.0e9;
constexpr std::uint64_t kCellOffset = 1ull << 31;
constexpr std::uint64_t kRowStep = 1ull << 32;

// The value where `mask` is all ones, +0 where it is zero, bit for bit and without a branch.
inline float maskBits(std::uint32_t mask, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    bits &= mask;
    float out;
    std::memcpy(&out, &bits, 4);
    return out;
}
inline b2Vec2 maskBits(std::uint32_t mask, const b2Vec2& v) { return {maskBits(mask, v.x), maskBits(mask, v.y)}; }

bool finite(float value) { return std::isfinite(value); }

// Velocity change of a touching pair: +change to a, -change to b. A wall particle does not move, so its
// partner takes the whole change; without wall particles (kAnyWall false) no flag is read.
template <bool kAnyWall>
inline void exchangeVelocities(b2Vec2* velocities, const std::uint32_t* flags, std::size_t a, std::size_t b,
                               const b2Vec2& change) {
    if (kAnyWall) {
        if (flags[a] & kParticleWall) {
            velocities[b] -= 2.0f * change;
            return;
        }
        if (flags[b] & kParticleWall) {
            velocities[a] += 2.0f * change;
            return;
        }
    }
    velocities[a] += change;
    velocities[b] -= change;
}

// A fixture's box is kept by Box2D around the shape where the body now is; this much slack on top
// covers the rounding of a cast against the shape.
constexpr float kCastSlack = b2_linearSlop;

b2AABB moveBox(const b2Vec2& from, const b2Vec2& to) {
    b2AABB box;
    box.lowerBound = b2Min(from, to);
    box.upperBound = b2Max(from, to);
    return box;
}

bool boxesMeet(const b2AABB& move, const b2AABB& fixture) {
    return move.lowerBound.x <= fixture.upperBound.x + kCastSlack && move.upperBound.x >= fixture.lowerBound.x - kCastSlack &&
           move.lowerBound.y <= fixture.upperBound.y + kCastSlack && move.upperBound.y >= fixture.lowerBound.y - kCastSlack;
}
bool finite(const b2Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

std::uint32_t cellCoordinate(float value, float inverseCell) {
    double cell = std::floor(static_cast<double>(value) * inverseCell);
    cell = std::min(std::max(cell, -kMaxCell), kMaxCell);
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(cell) + static_cast<std::int64_t>(kCellOffset));
}

std::uint64_t makeKey(std::uint32_t cx, std::uint32_t cy) { return (static_cast<std::uint64_t>(cy) << 32) | cx; }

// Calls visit(i, j) for every pair of proxies (sorted by key) in the same or a neighbouring cell,
// each pair once, in a fixed order. The bounds of both scanned ranges only move forward, so the walk
// is linear in the number of proxies plus pairs.
template <typename Visit>
[[gnu::always_inline]] inline void forEachNeighbourPair(const std::vector<GridEntry>& proxies, Visit&& visit) {
    const std::size_t count = proxies.size();
    std::size_t nextRow = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t key = proxies[i].key;
        // Same cell (later entries) and the cell to the right.
        for (std::size_t j = i + 1; j < count && proxies[j].key <= key + 1; ++j) visit(i, j);
        // The three cells of the row above.
        const std::uint64_t rowLow = key + kRowStep - 1;
        const std::uint64_t rowHigh = key + kRowStep + 1;
        while (nextRow < count && proxies[nextRow].key < rowLow) ++nextRow;
        for (std::size_t j = nextRow; j < count && proxies[j].key <= rowHigh; ++j) visit(i, j);
    }
}

class FixtureCollector : public b2QueryCallback {
public:
    explicit FixtureCollector(std::vector<b2Fixture*>& out) : out_(out) {}
    bool ReportFixture(b2Fixture* fixture) override {
        if (!fixture->IsSensor()) out_.push_back(fixture);
        return true;
    }

private:
    std::vector<b2Fixture*>& out_;
};

}  // namespace

ParticleSystem::ParticleSystem(b2World* world, const ParticleSystemSettings& settings) : world_(world), settings_(settings) {
    if (!(settings_.radius > 0.0f) || !finite(settings_.radius)) {
        BRISK_LOG_ERROR("Particle system: radius %g refused, using 1", static_cast<double>(settings_.radius));
        settings_.radius = 1.0f;
    }
    if (!(settings_.density > 0.0f) || !finite(settings_.density)) {
        BRISK_LOG_ERROR("Particle system: density %g refused, using 1", static_cast<double>(settings_.density));
        settings_.density = 1.0f;
    }
    if (!(settings_.lifetimeGranularity > 0.0f) || !finite(settings_.lifetimeGranularity)) {
        BRISK_LOG_ERROR("Particle system: lifetime granularity %g refused, using 1/60 s",
                        static_cast<double>(settings_.lifetimeGranularity));
        settings_.lifetimeGranularity = 1.0f / 60.0f;
    }
    if (!finite(settings_.gravityScale)) settings_.gravityScale = 1.0f;
    if (settings_.maxCount < 0) settings_.maxCount = 0;
}

ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::setDensity(float density) {
    if (!(density > 0.0f) || !finite(density)) {
        BRISK_LOG_WARN("Particle system: density %g refused", static_cast<double>(density));
        return;
    }
    settings_.density = density;
}

void ParticleSystem::setGravityScale(float scale) {
    if (!finite(scale)) {
        BRISK_LOG_WARN("Particle system: gravity scale refused (not finite)");
        return;
    }
    settings_.gravityScale = scale;
}

void ParticleSystem::setRadius(float radius) {
    if (!(radius > 0.0f) || !finite(radius)) {
        BRISK_LOG_WARN("Particle system: radius %g refused", static_cast<double>(radius));
        return;
    }
    settings_.radius = radius;
}

void ParticleSystem::setDampingStrength(float strength) {
    if (!finite(strength) || strength < 0.0f) {
        BRISK_LOG_WARN("Particle system: damping strength %g refused", static_cast<double>(strength));
        return;
    }
    settings_.dampingStrength = strength;
}

void ParticleSystem::setPressureStrength(float strength) {
    if (!finite(strength) || strength < 0.0f) {
        BRISK_LOG_WARN("Particle system: pressure strength %g refused", static_cast<double>(strength));
        return;
    }
    settings_.pressureStrength = strength;
}

void ParticleSystem::setMaxCount(std::int32_t count) { settings_.maxCount = std::max<std::int32_t>(0, count); }

float ParticleSystem::strideForRadius(float radius) { return kStrideFactor * (2.0f * radius); }

float ParticleSystem::particleMass() const {
    float stride = defaultStride();
    return settings_.density * stride * stride;
}

ParticleGroup* ParticleSystem::group(int slot) const {
    if (slot < 0 || slot >= groupCount()) return nullptr;
    return groups_[static_cast<std::size_t>(slot)].get();
}

ParticleGroup* ParticleSystem::groupOf(int index) const {
    if (index < 0 || index >= particleCount()) return nullptr;
    return groupOfParticle_[static_cast<std::size_t>(index)];
}

bool ParticleSystem::validIndex(int index, const char* what) const {
    if (index >= 0 && index < particleCount()) return true;
    BRISK_LOG_WARN("Particle system: %s of particle %d refused (count %d)", what, index, particleCount());
    return false;
}

bool ParticleSystem::roomFor(int count) const {
    if (settings_.maxCount <= 0) return true;
    return static_cast<long long>(particleCount()) + count <= settings_.maxCount;
}

int ParticleSystem::appendParticle(std::uint32_t flags, const b2Vec2& position, const b2Vec2& velocity,
                                   const ParticleColour& colour, float lifetime, ParticleGroup* group) {
    flags &= ~static_cast<std::uint32_t>(kParticleDoomed);
    positions_.push_back(position);
    velocities_.push_back((flags & kParticleWall) ? b2Vec2_zero : velocity);
    colours_.push_back(colour);
    flags_.push_back(flags);
    groupOfParticle_.push_back(group);
    std::int64_t expiration = 0;
    if (lifetime > 0.0f) {
        double ticks = std::ceil(static_cast<double>(lifetime) / settings_.lifetimeGranularity);
        expiration = tick_ + std::max<std::int64_t>(1, static_cast<std::int64_t>(ticks));
    }
    expirationTick_.push_back(expiration);
    if (expiration != 0) earliestExpiration_ = std::min(earliestExpiration_, expiration);
    allFlags_ |= flags;
    gridOrderKept_ = false;
    return particleCount() - 1;
}

int ParticleSystem::createParticle(const ParticleSettings& particle) {
    if (!finite(particle.position) || !finite(particle.velocity) || !finite(particle.lifetime)) {
        BRISK_LOG_WARN("Particle system: particle with a position, velocity or lifetime that is not finite refused");
        return -1;
    }
    if (!roomFor(1)) {
        BRISK_LOG_WARN("Particle system: full (%d particles), particle refused", settings_.maxCount);
        return -1;
    }
    return appendParticle(particle.flags, particle.position, particle.velocity, particle.colour, particle.lifetime,
                          nullptr);
}

ParticleGroup* ParticleSystem::createGroup(const ParticleGroupSettings& group) {
    if (group.shape == nullptr) {
        BRISK_LOG_WARN("Particle system: group without a shape refused");
        return nullptr;
    }
    if (!finite(group.position) || !finite(group.angle) || !finite(group.linearVelocity) ||
        !finite(group.angularVelocity) || !finite(group.strength) || !finite(group.stride) || !finite(group.lifetime) ||
        group.stride < 0.0f) {
        BRISK_LOG_WARN("Particle system: group with a value that is not finite (or a negative stride) refused");
        return nullptr;
    }
    const float stride = group.stride > 0.0f ? group.stride : defaultStride();
    const b2Shape& shape = *group.shape;
    std::vector<b2Vec2> local;
    switch (shape.GetType()) {
    case b2Shape::e_circle:
    case b2Shape::e_polygon: {
        if (shape.GetType() == b2Shape::e_polygon && static_cast<const b2PolygonShape&>(shape).m_count < 3) {
            BRISK_LOG_WARN("Particle system: group from an empty polygon refused");
            return nullptr;
        }
        b2Transform identity;
        identity.SetIdentity();
        b2AABB box;
        shape.ComputeAABB(&box, identity, 0);
        // The lattice sits half a stride off the shape's origin, so a centred circle or box is filled
        // symmetrically and no lattice point lies exactly on its outline.
        const double lowI = std::floor(box.lowerBound.x / stride - 0.5);
        const double highI = std::ceil(box.upperBound.x / stride);
        const double lowJ = std::floor(box.lowerBound.y / stride - 0.5);
        const double highJ = std::ceil(box.upperBound.y / stride);
        if ((highI - lowI + 1.0) * (highJ - lowJ + 1.0) > static_cast<double>(kMaxGroupLatticePoints)) {
            BRISK_LOG_WARN("Particle system: group shape too large for its stride, refused");
            return nullptr;
        }
        for (double j = lowJ; j <= highJ; j += 1.0) {
            for (double i = lowI; i <= highI; i += 1.0) {
                b2Vec2 p{static_cast<float>((i + 0.5) * stride), static_cast<float>((j + 0.5) * stride)};
                if (shape.TestPoint(identity, p)) local.push_back(p);
            }
        }
        break;
    }
    case b2Shape::e_edge: {
        const auto& edge = static_cast<const b2EdgeShape&>(shape);
        b2Vec2 along = edge.m_vertex2 - edge.m_vertex1;
        float length = along.Length();
        int steps = static_cast<int>(std::floor(length / stride));
        if (steps + 1 > kMaxGroupLatticePoints) {
            BRISK_LOG_WARN("Particle system: group edge too long for its stride, refused");
            return nullptr;
        }
        for (int k = 0; k <= steps; ++k) {
            float t = length > 0.0f ? static_cast<float>(k) * stride / length : 0.0f;
            local.push_back(edge.m_vertex1 + t * along);
        }
        break;
    }
    default:
        BRISK_LOG_WARN("Particle system: group shape type %d is not supported", static_cast<int>(shape.GetType()));
        return nullptr;
    }
    if (!roomFor(static_cast<int>(local.size()))) {
        BRISK_LOG_WARN("Particle system: full (%d particles), group of %zu refused", settings_.maxCount, local.size());
        return nullptr;
    }
    const int first = particleCount();
    groups_.push_back(std::unique_ptr<ParticleGroup>(
        new ParticleGroup(this, first, first, group.groupFlags, group.strength, group.userData)));
    ParticleGroup* made = groups_.back().get();
    const b2Transform transform(group.position, b2Rot(group.angle));
    for (const b2Vec2& point : local) {
        b2Vec2 world = b2Mul(transform, point);
        b2Vec2 velocity = group.linearVelocity + b2Cross(group.angularVelocity, world - group.position);
        appendParticle(group.particleFlags, world, velocity, group.colour, group.lifetime, made);
    }
    made->last_ = particleCount();
    if (group.particleFlags & (kParticleSpring | kParticleElastic)) {
        makeGroupPairs(made, group.particleFlags, stride, group.strength);
    }
    return made;
}

void ParticleSystem::makeGroupPairs(ParticleGroup* group, std::uint32_t particleFlags, float stride, float strength) {
    // Elastic groups also tie diagonal neighbours, which resists shearing; springs only tie the nearest.
    const bool elastic = (particleFlags & kParticleElastic) != 0;
    const float reach = stride * (elastic ? 1.5f : 1.05f);
    const float pairStrength = strength * (elastic ? settings_.elasticStrength : settings_.springStrength);
    std::vector<GridEntry> local;
    local.reserve(static_cast<std::size_t>(group->particleCount()));
    const float inverseCell = 1.0f / reach;
    for (int i = group->first_; i < group->last_; ++i) {
        const b2Vec2& p = positions_[static_cast<std::size_t>(i)];
        local.push_back({makeKey(cellCoordinate(p.x, inverseCell), cellCoordinate(p.y, inverseCell)), i, p});
    }
    cellSort_.sort(local);
    forEachNeighbourPair(local, [&](std::size_t i, std::size_t j) {
        int a = local[i].index, b = local[j].index;
        float length = b2Distance(positions_[static_cast<std::size_t>(a)], positions_[static_cast<std::size_t>(b)]);
        if (length <= reach) pairs_.push_back({std::min(a, b), std::max(a, b), length, pairStrength});
    });
}

void ParticleSystem::markDoomed(int index, bool callDestructionListener) {
    std::uint32_t& flag = flags_[static_cast<std::size_t>(index)];
    if (flag & kParticleDoomed) return;
    if (destructionListener_ != nullptr && (callDestructionListener || (flag & kParticleDestructionListener))) {
        destructionListener_->onParticleDestroyed(*this, index);
    }
    flag |= kParticleDoomed;
    needsCompaction_ = true;
}

void ParticleSystem::destroyParticle(int index, bool callDestructionListener) {
    if (!validIndex(index, "destruction")) return;
    markDoomed(index, callDestructionListener);
    if (!stepping_) compact();
}

void ParticleSystem::destroyGroupParticles(ParticleGroup* group, bool callDestructionListener) {
    if (group == nullptr) {
        BRISK_LOG_WARN("Particle system: destruction of a null group refused");
        return;
    }
    if (!BRISK_ASSERT(group->system_ == this, "Particle system: destruction of a group it does not own refused")) return;
    for (int i = group->first_; i < group->last_; ++i) markDoomed(i, callDestructionListener);
    if (!stepping_) compact();
}

void ParticleSystem::destroyGroup(ParticleGroup* group, bool callDestructionListener) {
    if (group == nullptr) {
        BRISK_LOG_WARN("Particle system: destruction of a null group refused");
        return;
    }
    if (!BRISK_ASSERT(group->system_ == this, "Particle system: destruction of a group it does not own refused")) return;
    for (int i = group->first_; i < group->last_; ++i) {
        markDoomed(i, callDestructionListener);
        groupOfParticle_[static_cast<std::size_t>(i)] = nullptr;
    }
    groups_.erase(std::find_if(groups_.begin(), groups_.end(),
                               [group](const std::unique_ptr<ParticleGroup>& g) { return g.get() == group; }));
    if (!stepping_) compact();
}

void ParticleSystem::compact() {
    if (!needsCompaction_) return;
    needsCompaction_ = false;
    const std::size_t count = positions_.size();
    // remap_[i]: number of survivors before i, so a surviving particle moves to remap_[i] and a
    // group's range [first, last) becomes [remap_[first], remap_[last]).
    remap_.assign(count + 1, 0);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        remap_[i] = static_cast<int>(kept);
        if (flags_[i] & kParticleDoomed) continue;
        if (kept != i) {
            positions_[kept] = positions_[i];
            velocities_[kept] = velocities_[i];
            colours_[kept] = colours_[i];
            flags_[kept] = flags_[i];
            groupOfParticle_[kept] = groupOfParticle_[i];
            expirationTick_[kept] = expirationTick_[i];
        }
        ++kept;
    }
    remap_[count] = static_cast<int>(kept);
    gridOrderKept_ = false;
    // A pair dies with either end: an old index i survived exactly when remap_[i + 1] > remap_[i].
    std::size_t keptPairs = 0;
    for (const Pair& pair : pairs_) {
        bool aGone = remap_[static_cast<std::size_t>(pair.a) + 1] == remap_[static_cast<std::size_t>(pair.a)];
        bool bGone = remap_[static_cast<std::size_t>(pair.b) + 1] == remap_[static_cast<std::size_t>(pair.b)];
        if (aGone || bGone) continue;
        pairs_[keptPairs++] = {remap_[static_cast<std::size_t>(pair.a)], remap_[static_cast<std::size_t>(pair.b)],
                               pair.restLength, pair.strength};
    }
    pairs_.resize(keptPairs);
    for (auto& g : groups_) {
        g->first_ = remap_[static_cast<std::size_t>(g->first_)];
        g->last_ = remap_[static_cast<std::size_t>(g->last_)];
    }
    positions_.resize(kept);
    velocities_.resize(kept);
    colours_.resize(kept);
    flags_.resize(kept);
    groupOfParticle_.resize(kept);
    expirationTick_.resize(kept);
    allFlags_ = 0;
    for (std::uint32_t f : flags_) allFlags_ |= f;
}

b2Vec2 ParticleSystem::particlePosition(int index) const {
    if (index < 0 || index >= particleCount()) return b2Vec2_zero;
    return positions_[static_cast<std::size_t>(index)];
}

bool ParticleSystem::setParticlePosition(int index, const b2Vec2& position) {
    if (!validIndex(index, "position")) return false;
    if (!finite(position)) {
        BRISK_LOG_WARN("Particle system: position of particle %d refused (not finite)", index);
        return false;
    }
    positions_[static_cast<std::size_t>(index)] = position;
    return true;
}

b2Vec2 ParticleSystem::particleVelocity(int index) const {
    if (index < 0 || index >= particleCount()) return b2Vec2_zero;
    return velocities_[static_cast<std::size_t>(index)];
}

bool ParticleSystem::setParticleVelocity(int index, const b2Vec2& velocity) {
    if (!validIndex(index, "velocity")) return false;
    if (!finite(velocity)) {
        BRISK_LOG_WARN("Particle system: velocity of particle %d refused (not finite)", index);
        return false;
    }
    if (!(flags_[static_cast<std::size_t>(index)] & kParticleWall)) velocities_[static_cast<std::size_t>(index)] = velocity;
    return true;
}

float ParticleSystem::remainingLifetime(int index) const {
    if (index < 0 || index >= particleCount()) return 0.0f;
    std::int64_t expiration = expirationTick_[static_cast<std::size_t>(index)];
    if (expiration == 0) return 0.0f;
    return static_cast<float>(static_cast<double>(expiration - tick_) * settings_.lifetimeGranularity);
}

bool ParticleSystem::setParticleLifetime(int index, float seconds) {
    if (!validIndex(index, "lifetime")) return false;
    if (!finite(seconds)) {
        BRISK_LOG_WARN("Particle system: lifetime of particle %d refused (not finite)", index);
        return false;
    }
    std::int64_t expiration = 0;
    if (seconds > 0.0f) {
        double ticks = std::ceil(static_cast<double>(seconds) / settings_.lifetimeGranularity);
        expiration = tick_ + std::max<std::int64_t>(1, static_cast<std::int64_t>(ticks));
    }
    expirationTick_[static_cast<std::size_t>(index)] = expiration;
    if (expiration != 0) earliestExpiration_ = std::min(earliestExpiration_, expiration);
    return true;
}

bool ParticleSystem::applyLinearImpulse(int first, int last, const b2Vec2& impulse) {
    if (first < 0 || last > particleCount() || first >= last) {
        BRISK_LOG_WARN("Particle system: impulse on range [%d, %d) refused (count %d)", first, last, particleCount());
        return false;
    }
    if (!finite(impulse)) {
        BRISK_LOG_WARN("Particle system: impulse refused (not finite)");
        return false;
    }
    const float rangeMass = particleMass() * static_cast<float>(last - first);
    const b2Vec2 change = (1.0f / rangeMass) * impulse;
    for (int i = first; i < last; ++i) {
        if (!(flags_[static_cast<std::size_t>(i)] & kParticleWall)) velocities_[static_cast<std::size_t>(i)] += change;
    }
    return true;
}

void ParticleSystem::destroyExpired() {
    if (!settings_.destroyByAge || tick_ < earliestExpiration_) return;
    earliestExpiration_ = kNeverExpires;
    for (std::size_t i = 0; i < expirationTick_.size(); ++i) {
        std::int64_t expiration = expirationTick_[i];
        if (expiration == 0) continue;
        if (expiration <= tick_) {
            markDoomed(static_cast<int>(i), false);
        } else {
            earliestExpiration_ = std::min(earliestExpiration_, expiration);
        }
    }
}

void ParticleSystem::step(float dt, int iterations) {
    if (!(dt > 0.0f) || !finite(dt)) return;
    if (world_ != nullptr && world_->IsLocked()) {
        BRISK_LOG_ERROR("Particle system: step refused while the world is locked");
        return;
    }
    stepping_ = true;
    // The lifetime clock advances by whole granularity steps; the rest carries over.
    tickRemainder_ += static_cast<double>(dt) / settings_.lifetimeGranularity;
    double whole = std::floor(tickRemainder_ + 1e-9);
    tickRemainder_ = std::max(0.0, tickRemainder_ - whole);
    tick_ += static_cast<std::int64_t>(whole);
    destroyExpired();
    compact();
    const int substeps = std::max(1, iterations);
    const float subDt = dt / static_cast<float>(substeps);
    for (int k = 0; k < substeps && !positions_.empty(); ++k) substep(subDt);
    stepping_ = false;
    compact();
}

std::uint64_t ParticleSystem::cellKey(const b2Vec2& position) const {
    const float inverseCell = 1.0f / diameter();
    return makeKey(cellCoordinate(position.x, inverseCell), cellCoordinate(position.y, inverseCell));
}

void ParticleSystem::substep(float dt) {
    // The fastest a particle may move: one diameter per sub-step. Every push is measured against it,
    // which keeps the response independent of the step length.
    const float criticalSpeed = diameter() / dt;
    findContacts();
    findBodyCandidates();
    // Gravity goes on as the velocities are copied into grid order, unless the spring pairs must see
    // it first.
    const bool gravity = world_ != nullptr;
    const b2Vec2 gravityChange = gravity ? (dt * settings_.gravityScale) * world_->GetGravity() : b2Vec2_zero;
    if (!pairs_.empty()) {
        if (gravity) applyGravity(gravityChange);
        solvePairs(criticalSpeed);
        gatherSlotVelocities(nullptr);
    } else {
        gatherSlotVelocities(gravity ? &gravityChange : nullptr);
    }
    if (allFlags_ & kParticleViscous) solveViscous();
    if (allFlags_ & kParticlePowder) solvePowder(criticalSpeed);
    if (allFlags_ & kParticleTensile) solveTensile(criticalSpeed);
    solveRepulsion(criticalSpeed);
    solvePressureAndDamping(criticalSpeed);
    if (allFlags_ & kParticleColourMixing) mixColours();
    solveBodyContacts(dt, criticalSpeed);
    scatterSlotVelocities(criticalSpeed);
    integrate(dt);
}

void ParticleSystem::findContacts() {
    const std::size_t count = positions_.size();
    bounds_.lowerBound = bounds_.upperBound = positions_[0];
    if (gridOrderKept_ && proxies_.size() == count) {
        // Last sub-step's grid order with fresh keys: in a pool at rest nearly every entry keeps its
        // place, and the re-sort costs one pass over them.
        for (GridEntry& entry : proxies_) {
            const b2Vec2& p = positions_[static_cast<std::size_t>(entry.index)];
            entry.key = cellKey(p);
            entry.position = p;
            bounds_.lowerBound = b2Min(bounds_.lowerBound, p);
            bounds_.upperBound = b2Max(bounds_.upperBound, p);
        }
        cellSort_.resort(proxies_);
    } else {
        proxies_.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const b2Vec2& p = positions_[i];
            proxies_[i] = {cellKey(p), static_cast<int>(i), p};
            bounds_.lowerBound = b2Min(bounds_.lowerBound, p);
            bounds_.upperBound = b2Max(bounds_.upperBound, p);
        }
        cellSort_.sort(proxies_);
        gridOrderKept_ = true;
    }
    // The solvers of touching pairs work on copies in grid order: neighbours then lie next to each other
    // in memory, however the groups are laid out in the buffers. Same operations on the same values
    // in the same order, so the bits do not depend on where they are stored.
    slotOf_.resize(count);
    indexOfSlot_.resize(count);
    slotFlags_.resize(count);
    for (std::size_t slot = 0; slot < count; ++slot) {
        const std::size_t index = static_cast<std::size_t>(proxies_[slot].index);
        slotOf_[index] = static_cast<int>(slot);
        indexOfSlot_[slot] = static_cast<int>(index);
        slotFlags_[slot] = flags_[index];
    }
    slotWeights_.assign(count, 0.0f);
    const float d = diameter();
    const float diameterSquared = d * d;
    const float inverseDiameter = 1.0f / d;
    const bool anyWall = (allFlags_ & kParticleWall) != 0;
    // About half the pairs visited do not touch, in no pattern a branch could learn: each pair is
    // written (its offset and squared length standing in for normal and weight) and only touching
    // ones are counted. Batches of them are then finished in order, while still in the cache.
    std::size_t made = 0, finished = 0;
    auto finish = [&] {
        for (; finished < made; ++finished) {
            Contact& c = contacts_[finished];
            const float length = std::sqrt(c.weight);
            const b2Vec2 between = c.normal;
            // Two particles on the same spot are separated along a fixed axis.
            c.normal = length > b2_epsilon ? (1.0f / length) * between : b2Vec2(1.0f, 0.0f);
            c.weight = 1.0f - length * inverseDiameter;
            slotWeights_[static_cast<std::size_t>(c.a)] += c.weight;
            slotWeights_[static_cast<std::size_t>(c.b)] += c.weight;
        }
    };
    // Inlined whole, the visit costs no call per pair.
    forEachNeighbourPair(proxies_, [&](std::size_t i, std::size_t j) __attribute__((always_inline)) {
        if (made == contacts_.size()) contacts_.resize(made + kContactBatch);
        const b2Vec2 between = proxies_[j].position - proxies_[i].position;
        const float lengthSquared = b2Dot(between, between);
        const bool bothWalls = anyWall && ((slotFlags_[i] & slotFlags_[j]) & kParticleWall);
        contacts_[made] = {static_cast<int>(i), static_cast<int>(j), lengthSquared, between};
        made += static_cast<std::size_t>((lengthSquared < diameterSquared) & !bothWalls);
        if (made - finished >= kContactBatch) finish();
    });
    finish();
    contacts_.resize(made);
}

void ParticleSystem::findBodyCandidates() {
    candidates_.clear();
    bodyContacts_.clear();
    fixtures_.clear();
    if (world_ == nullptr) return;
    // A particle can travel one diameter per sub-step, so anything within that (plus its radius) of a
    // fixture may touch or cross it.
    const float reach = diameter() + settings_.radius;
    const b2Vec2 margin{reach, reach};
    b2AABB query;
    query.lowerBound = bounds_.lowerBound - margin;
    query.upperBound = bounds_.upperBound + margin;
    FixtureCollector collector(fixtures_);
    world_->QueryAABB(&collector, query);
    if (fixtures_.empty()) return;

    const float inverseCell = 1.0f / diameter();
    const std::uint32_t boundLowY = cellCoordinate(bounds_.lowerBound.y, inverseCell);
    const std::uint32_t boundHighY = cellCoordinate(bounds_.upperBound.y, inverseCell);
    const std::size_t count = positions_.size();
    auto inside = [](const b2AABB& box, const b2Vec2& p) {
        return p.x >= box.lowerBound.x && p.x <= box.upperBound.x && p.y >= box.lowerBound.y && p.y <= box.upperBound.y;
    };
    for (b2Fixture* fixture : fixtures_) {
        const int children = fixture->GetShape()->GetChildCount();
        for (int child = 0; child < children; ++child) {
            b2AABB box = fixture->GetAABB(child);
            box.lowerBound -= margin;
            box.upperBound += margin;
            const std::uint32_t lowX = cellCoordinate(box.lowerBound.x, inverseCell);
            const std::uint32_t highX = cellCoordinate(box.upperBound.x, inverseCell);
            const std::uint32_t lowY = std::max(boundLowY, cellCoordinate(box.lowerBound.y, inverseCell));
            const std::uint32_t highY = std::min(boundHighY, cellCoordinate(box.upperBound.y, inverseCell));
            if (lowY > highY) continue;
            if (static_cast<std::size_t>(highY - lowY) + 1 > count / 4 + 1) {
                // Many rows for few particles: one pass over the buffer is cheaper than a search per row.
                for (std::size_t i = 0; i < count; ++i) {
                    if (inside(box, positions_[i])) candidates_.push_back({static_cast<int>(i), fixture, child});
                }
                continue;
            }
            for (std::uint32_t row = lowY; row <= highY; ++row) {
                const std::uint64_t low = makeKey(lowX, row);
                const std::uint64_t high = makeKey(highX, row);
                auto it = std::lower_bound(proxies_.begin(), proxies_.end(), low,
                                           [](const GridEntry& p, std::uint64_t key) { return p.key < key; });
                for (; it != proxies_.end() && it->key <= high; ++it) {
                    if (inside(box, it->position)) {
                        candidates_.push_back({it->index, fixture, child});
                    }
                }
            }
        }
    }
    const float radius = settings_.radius;
    const float inverseDiameter = 1.0f / diameter();
    for (const Candidate& candidate : candidates_) {
        const std::size_t i = static_cast<std::size_t>(candidate.index);
        if (flags_[i] & kParticleWall) continue;
        float distance = 0.0f;
        b2Vec2 normal;
        if (!ShapeDistance::compute(*candidate.fixture->GetShape(), candidate.fixture->GetBody()->GetTransform(),
                                    candidate.child, positions_[i], &distance, &normal)) {
            continue;
        }
        if (distance >= radius) continue;
        // A particle whose centre sits on the surface weighs like half a neighbour at the same spot.
        const float weight = std::min(1.0f, (radius - distance) * inverseDiameter);
        slotWeights_[static_cast<std::size_t>(slotOf_[i])] += weight;
        bodyContacts_.push_back({candidate.index, candidate.fixture, weight, normal, distance});
    }
}

void ParticleSystem::applyGravity(const b2Vec2& change) {
    for (std::size_t i = 0; i < velocities_.size(); ++i) {
        if (!(flags_[i] & kParticleWall)) velocities_[i] += change;
    }
}

inline void ParticleSystem::exchange(b2Vec2* velocities, const std::uint32_t* flags, std::size_t a, std::size_t b,
                                     const b2Vec2& change) const {
    if (allFlags_ & kParticleWall) {
        exchangeVelocities<true>(velocities, flags, a, b, change);
    } else {
        exchangeVelocities<false>(velocities, flags, a, b, change);
    }
}

void ParticleSystem::gatherSlotVelocities(const b2Vec2* gravityChange) {
    const std::size_t count = proxies_.size();
    slotVelocities_.resize(count);
    for (std::size_t slot = 0; slot < count; ++slot) {
        b2Vec2 velocity = velocities_[static_cast<std::size_t>(indexOfSlot_[slot])];
        if (gravityChange != nullptr && !(slotFlags_[slot] & kParticleWall)) velocity += *gravityChange;
        slotVelocities_[slot] = velocity;
    }
}

void ParticleSystem::scatterSlotVelocities(float criticalSpeed) {
    const std::size_t count = proxies_.size();
    const float limitSquared = criticalSpeed * criticalSpeed;
    const bool anyWall = (allFlags_ & kParticleWall) != 0;
    for (std::size_t slot = 0; slot < count; ++slot) {
        b2Vec2 velocity = slotVelocities_[slot];
        const float speedSquared = b2Dot(velocity, velocity);
        if (speedSquared > limitSquared) velocity *= criticalSpeed / std::sqrt(speedSquared);
        if (anyWall && (slotFlags_[slot] & kParticleWall)) velocity.SetZero();
        velocities_[static_cast<std::size_t>(indexOfSlot_[slot])] = velocity;
    }
}

void ParticleSystem::solvePairs(float criticalSpeed) {
    // Each constraint closes a share of its length error per sub-step, as a velocity along the pair.
    const float inverseDiameter = 1.0f / diameter();
    for (const Pair& pair : pairs_) {
        const std::size_t a = static_cast<std::size_t>(pair.a), b = static_cast<std::size_t>(pair.b);
        b2Vec2 between = positions_[b] - positions_[a];
        float length = between.Length();
        if (length <= b2_epsilon) continue;
        b2Vec2 normal = (1.0f / length) * between;
        float error = (length - pair.restLength) * inverseDiameter;
        b2Vec2 change = (0.5f * pair.strength * error * criticalSpeed) * normal;
        exchange(velocities_.data(), flags_.data(), a, b, change);
    }
}

void ParticleSystem::solveViscous() {
    const float strength = settings_.viscousStrength;
    for (const Contact& c : contacts_) {
        const std::size_t a = static_cast<std::size_t>(c.a), b = static_cast<std::size_t>(c.b);
        if (!((slotFlags_[a] | slotFlags_[b]) & kParticleViscous)) continue;
        b2Vec2 change = (0.5f * strength * c.weight) * (slotVelocities_[b] - slotVelocities_[a]);
        exchange(slotVelocities_.data(), slotFlags_.data(), a, b, change);
    }
}

void ParticleSystem::solvePowder(float criticalSpeed) {
    const float strength = settings_.powderStrength * kResponseScale * criticalSpeed;
    for (const Contact& c : contacts_) {
        const std::size_t a = static_cast<std::size_t>(c.a), b = static_cast<std::size_t>(c.b);
        if (!((slotFlags_[a] | slotFlags_[b]) & kParticlePowder) || c.weight <= kPowderWeight) continue;
        b2Vec2 change = (strength * (c.weight - kPowderWeight)) * c.normal;
        exchange(slotVelocities_.data(), slotFlags_.data(), a, b, -change);
    }
}

void ParticleSystem::solveTensile(float criticalSpeed) {
    // Cohesion strongest at half overlap, none when touching only or fully overlapping.
    const float strength = settings_.surfaceTensionPressureStrength * kResponseScale * criticalSpeed;
    for (const Contact& c : contacts_) {
        const std::size_t a = static_cast<std::size_t>(c.a), b = static_cast<std::size_t>(c.b);
        if (!((slotFlags_[a] & slotFlags_[b]) & kParticleTensile)) continue;
        b2Vec2 change = (strength * c.weight * (1.0f - c.weight)) * c.normal;
        exchange(slotVelocities_.data(), slotFlags_.data(), a, b, change);
    }
}

void ParticleSystem::solveRepulsion(float criticalSpeed) {
    // Particles of different groups: repulsive particles and solid groups push the others out.
    if (groups_.empty()) return;
    const bool anyRepulsive = (allFlags_ & kParticleRepulsive) != 0;
    bool anySolid = false;
    for (const auto& g : groups_) anySolid = anySolid || (g->groupFlags_ & kParticleGroupSolid);
    if (!anyRepulsive && !anySolid) return;
    for (const Contact& c : contacts_) {
        const std::size_t a = static_cast<std::size_t>(c.a), b = static_cast<std::size_t>(c.b);
        ParticleGroup* ga = groupOfParticle_[static_cast<std::size_t>(indexOfSlot_[a])];
        ParticleGroup* gb = groupOfParticle_[static_cast<std::size_t>(indexOfSlot_[b])];
        if (ga == gb) continue;
        float strength = 0.0f;
        if ((slotFlags_[a] | slotFlags_[b]) & kParticleRepulsive) strength += settings_.repulsiveStrength;
        if ((ga && (ga->groupFlags_ & kParticleGroupSolid)) || (gb && (gb->groupFlags_ & kParticleGroupSolid))) {
            strength += settings_.ejectionStrength;
        }
        if (strength <= 0.0f) continue;
        b2Vec2 change = (strength * kResponseScale * criticalSpeed * c.weight) * c.normal;
        exchange(slotVelocities_.data(), slotFlags_.data(), a, b, -change);
    }
}

void ParticleSystem::computePressures() {
    const std::size_t count = positions_.size();
    pressures_.resize(count);
    const float strength = settings_.pressureStrength;
    for (std::size_t i = 0; i < count; ++i) {
        pressures_[i] = std::min(kMaxPressure, strength * std::max(0.0f, slotWeights_[i] - kRestWeight));
    }
    if (allFlags_ & kParticleStaticPressure) {
        // Relaxation: a static-pressure particle takes the weighted mean of its neighbours' pressure
        // plus its own load, so a resting pile carries its weight without creeping sideways.
        scratch_.resize(count);
        for (int iteration = 0; iteration < settings_.staticPressureIterations; ++iteration) {
            std::fill(scratch_.begin(), scratch_.end(), 0.0f);
            for (const Contact& c : contacts_) {
                scratch_[static_cast<std::size_t>(c.a)] += c.weight * pressures_[static_cast<std::size_t>(c.b)];
                scratch_[static_cast<std::size_t>(c.b)] += c.weight * pressures_[static_cast<std::size_t>(c.a)];
            }
            for (std::size_t i = 0; i < count; ++i) {
                if (!(slotFlags_[i] & kParticleStaticPressure)) continue;
                float load = settings_.staticPressureStrength * (slotWeights_[i] - kRestWeight);
                float relaxed = (scratch_[i] + load) / (slotWeights_[i] + settings_.staticPressureRelaxation);
                pressures_[i] = std::min(kMaxPressure, std::max(0.0f, relaxed));
            }
        }
    }
}

void ParticleSystem::solvePressureAndDamping(float criticalSpeed) {
    computePressures();
    if (allFlags_ & kParticleWall) {
        solvePressureAndDampingOf<true>(criticalSpeed);
    } else {
        solvePressureAndDampingOf<false>(criticalSpeed);
    }
}

template <bool kAnyWall>
void ParticleSystem::solvePressureAndDampingOf(float criticalSpeed) {
    // Pressure pushes touching pairs apart and particles off the bodies they touch; then damping takes
    // away part of the approaching speed of touching particles (never adds separating speed). Each
    // particle so takes all its pushes from contacts, then those from bodies, then all its damping, each
    // in the order of its list.
    b2Vec2* const velocities = slotVelocities_.data();
    const std::uint32_t* const flags = slotFlags_.data();
    const float* const pressures = pressures_.data();
    auto exchangeSlots = [&](std::size_t a, std::size_t b, const b2Vec2& change) {
        exchangeVelocities<kAnyWall>(velocities, flags, a, b, change);
    };
    for (const Contact& c : contacts_) {
        const std::size_t a = static_cast<std::size_t>(c.a), b = static_cast<std::size_t>(c.b);
        float push = (pressures[a] + pressures[b]) * c.weight * criticalSpeed;
        if (push <= 0.0f) continue;
        b2Vec2 change = (0.5f * push) * c.normal;
        exchangeSlots(a, b, -change);
    }
    for (const BodyContact& c : bodyContacts_) {
        const std::size_t slot = static_cast<std::size_t>(slotOf_[static_cast<std::size_t>(c.index)]);
        float push = pressures[slot] * c.weight * criticalSpeed;
        if (push > 0.0f) velocities[slot] += push * c.normal;
    }
    const float strength = settings_.dampingStrength;
    for (const Contact& c : contacts_) {
        const std::size_t a = static_cast<std::size_t>(c.a), b = static_cast<std::size_t>(c.b);
        const b2Vec2 va = velocities[a], vb = velocities[b];
        float approach = b2Dot(vb - va, c.normal);
        if (kAnyWall) {
            if (approach >= 0.0f) continue;
            float share = std::min(0.5f, strength * c.weight);
            b2Vec2 change = (share * approach) * c.normal;
            exchangeSlots(a, b, change);
            continue;
        }
        // Whether a contact approaches follows no pattern in a large pool, so its change is masked, not
        // branched on: a contact that does not approach takes +0 off both velocities, which leaves them
        // as they were (x - +0 is x, also for -0); one that does takes x - (-change), which is x + change.
        const float scaled = std::min(0.5f, strength * c.weight) * approach;
        const std::uint32_t approaching = approach >= 0.0f ? 0u : ~0u;
        velocities[a] = va - maskBits(approaching, scaled * -c.normal);
        velocities[b] = vb - maskBits(approaching, scaled * c.normal);
    }
}

void ParticleSystem::mixColours() {
    const int share = static_cast<int>(std::lround(std::min(1.0f, std::max(0.0f, settings_.colourMixingStrength)) * 128.0f));
    auto mix = [share](std::uint8_t& x, std::uint8_t& y) {
        int delta = (static_cast<int>(y) - static_cast<int>(x)) * share / 256;
        x = static_cast<std::uint8_t>(x + delta);
        y = static_cast<std::uint8_t>(y - delta);
    };
    for (const Contact& c : contacts_) {
        const std::size_t a = static_cast<std::size_t>(c.a), b = static_cast<std::size_t>(c.b);
        if (!((slotFlags_[a] & slotFlags_[b]) & kParticleColourMixing)) continue;
        ParticleColour& x = colours_[static_cast<std::size_t>(indexOfSlot_[a])];
        ParticleColour& y = colours_[static_cast<std::size_t>(indexOfSlot_[b])];
        mix(x.r, y.r);
        mix(x.g, y.g);
        mix(x.b, y.b);
        mix(x.a, y.a);
    }
}

void ParticleSystem::solveBodyContacts(float dt, float criticalSpeed) {
    const float mass = particleMass();
    for (const BodyContact& c : bodyContacts_) {
        const std::size_t i = static_cast<std::size_t>(c.index);
        b2Body* body = c.fixture->GetBody();
        b2Vec2& position = positions_[i];
        b2Vec2& velocity = slotVelocities_[static_cast<std::size_t>(slotOf_[i])];
        // A centre closer to the surface than its radius moves part of the way out, so particles rest
        // on a surface rather than sink into it (moving positions adds no energy). A centre inside the
        // shape (a body was moved or made on top of it) is driven out at up to the speed limit, which
        // is what makes a body that appears among particles blow them apart.
        float leave = 0.0f;
        if (c.distance < 0.0f) {
            leave = std::min(-c.distance / dt, criticalSpeed);
        } else {
            position += (kSurfaceRecovery * (settings_.radius - c.distance)) * c.normal;
        }
        const b2Vec2 surfaceVelocity = body->GetLinearVelocityFromWorldPoint(position);
        const b2Vec2 relative = velocity - surfaceVelocity;
        const float approach = b2Dot(relative, c.normal);
        if (approach >= leave) continue;
        // Stop the motion into the surface, and let friction take part of the sliding speed.
        b2Vec2 change = (leave - approach) * c.normal;
        b2Vec2 tangent = relative - approach * c.normal;
        float slide = tangent.Length();
        if (slide > b2_epsilon && approach < 0.0f) {
            float brake = std::min(slide, c.fixture->GetFriction() * (-approach));
            change -= (brake / slide) * tangent;
        }
        velocity += change;
        if (body->GetType() == b2_dynamicBody) body->ApplyLinearImpulse(-mass * change, position, true);
    }
}

void ParticleSystem::integrate(float dt) {
    const std::size_t count = positions_.size();
    // Backstop against tunnelling: the move of every particle near a fixture is cast as a ray, and a
    // particle whose centre would cross a surface stops just in front of it (at the nearest surface,
    // the first one cast on a tie).
    hits_.clear();
    for (const Candidate& candidate : candidates_) {
        const std::size_t i = static_cast<std::size_t>(candidate.index);
        b2RayCastInput input;
        input.p1 = positions_[i];
        input.p2 = positions_[i] + dt * velocities_[i];
        input.maxFraction = 1.0f;
        if (input.p1.x == input.p2.x && input.p1.y == input.p2.y) continue;
        // A move whose box lies clear of the fixture's box cannot cross its surface. Most moves are
        // such, and the cast's own branches follow no pattern in a large pool.
        if (!boxesMeet(moveBox(input.p1, input.p2), candidate.fixture->GetAABB(candidate.child))) continue;
        b2RayCastOutput output;
        if (candidate.fixture->RayCast(&output, input, candidate.child) && output.fraction < 1.0f) {
            hits_.push_back({candidate.index, output.fraction, output.normal, candidate.fixture});
        }
    }
    // Few particles hit anything in a step: their hits, one per particle, in index order.
    std::stable_sort(hits_.begin(), hits_.end(), [](const Hit& l, const Hit& r) { return l.index < r.index; });
    std::size_t nearest = 0;
    for (const Hit& hit : hits_) {
        if (nearest > 0 && hits_[nearest - 1].index == hit.index) {
            if (hit.fraction < hits_[nearest - 1].fraction) hits_[nearest - 1] = hit;
        } else {
            hits_[nearest++] = hit;
        }
    }
    hits_.resize(nearest);
    const float mass = particleMass();
    auto hit = hits_.begin();
    for (std::size_t i = 0; i < count; ++i) {
        if (hit == hits_.end() || static_cast<std::size_t>(hit->index) != i) {
            positions_[i] += dt * velocities_[i];
            continue;
        }
        const b2Vec2 normal = hit->normal;
        positions_[i] += (dt * hit->fraction) * velocities_[i];
        positions_[i] += kSurfaceGap * normal;
        b2Body* body = hit->fixture->GetBody();
        ++hit;
        const b2Vec2 relative = velocities_[i] - body->GetLinearVelocityFromWorldPoint(positions_[i]);
        const float approach = b2Dot(relative, normal);
        if (approach < 0.0f) {
            b2Vec2 change = (-approach) * normal;
            velocities_[i] += change;
            if (body->GetType() == b2_dynamicBody) body->ApplyLinearImpulse(-mass * change, positions_[i], true);
        }
    }
}

}  // namespace brisk
