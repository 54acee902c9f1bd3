/*
 * Draws a picture as a soft body: a box of elastic particles is simulated and the mesh vertices
 * follow it. init creates the particle group in a shared system, derives the grid from the
 * particle layout, sets texture coordinates and has initBody pair each vertex with a particle.
 * After that setPosition writes the undeformed grid into the particles, while visit copies
 * particle positions back into the vertices before drawing. Both use the stored pairs and skip the
 * particles once the world is gone.
 */
#include "world/PhysicsMeshSprite.h"

#include <cmath>

#include <box2d/b2_polygon_shape.h>

#include "engine/base/Log.h"
#include "engine/render/FrameCatalog.h"
#include "engine/render/ImageFrame.h"
#include "engine/render/Texture.h"
#include "physics/ParticleFlags.h"
#include "physics/ParticleGroup.h"
#include "physics/ParticleGroupSettings.h"
#include "physics/ParticleSystem.h"
#include "physics/PhysicsWorld.h"

namespace {

constexpr float kPointsPerMetre = brisk::PhysicsWorld::kPointsPerMetre;

// The weak handle lets the entry notice that its world has died, as the raw system pointer cannot
// tell.
struct SharedSystem {
    std::weak_ptr<const brisk::PhysicsWorld> world;
    brisk::ParticleSystem* system = nullptr;
};

SharedSystem& shared() {
    static SharedSystem entry;
    return entry;
}

// The small addition absorbs float error before the cast truncates: 11.9995 counts as 12 rather
// than 11. Particles of one row thus compare as equally high.
int heightInPoints(const b2Vec2& position) { return static_cast<int>(position.y * kPointsPerMetre + 0.001f); }

}  // namespace

brisk::ParticleSystem* PhysicsMeshSprite::sharedSystemFor(brisk::PhysicsWorld* world) {
    if (world == nullptr) return nullptr;
    // Only one entry is remembered, so asking for another world makes a new system and replaces
    // it. Comparing addresses alone would not do, since a new world could occupy the address of a
    // dead one.
    SharedSystem& entry = shared();
    // A system is only ever reused in the living world it was made in.
    if (entry.system != nullptr && !entry.world.expired() && entry.world.lock().get() == world) return entry.system;
    brisk::ParticleSystemSettings settings;
    settings.radius = kParticleRadius;
    settings.density = 1.0f;
    settings.gravityScale = 1.0f;
    settings.maxCount = 0;
    settings.pressureStrength = 0.05f;
    settings.dampingStrength = 0.8f;
    settings.elasticStrength = 0.25f;
    settings.springStrength = 0.25f;
    settings.viscousStrength = 0.25f;
    settings.surfaceTensionPressureStrength = 0.2f;
    settings.surfaceTensionNormalStrength = 0.2f;
    settings.repulsiveStrength = 1.0f;
    settings.powderStrength = 0.5f;
    settings.ejectionStrength = 0.5f;
    settings.staticPressureStrength = 0.2f;
    settings.staticPressureRelaxation = 0.2f;
    settings.staticPressureIterations = 8;
    settings.colourMixingStrength = 0.5f;
    settings.destroyByAge = true;
    settings.lifetimeGranularity = 1.0f / 60.0f;
    settings.strictContactCheck = false;
    brisk::ParticleSystem* system = world->addParticleSystem(settings);
    // These setters run after creation, so the density and gravity scale are tuned here and not in
    // the settings above.
    system->setDensity(0.1f);
    system->setGravityScale(0.4f);
    entry.world = world->lifetime();
    entry.system = system;
    return system;
}

PhysicsMeshSprite* PhysicsMeshSprite::create(brisk::ImageFrame* frame, const void* meshData, brisk::PhysicsWorld* world) {
    PhysicsMeshSprite* sprite = new (std::nothrow) PhysicsMeshSprite();
    if (sprite == nullptr) return nullptr;
    if (!sprite->init(frame, meshData, world)) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

// A null frame from the catalog is passed on and refused by init.
PhysicsMeshSprite* PhysicsMeshSprite::create(const std::string& frameName, const void* meshData,
                                             brisk::PhysicsWorld* world) {
    return create(brisk::FrameCatalog::shared().frame(frameName), meshData, world);
}

PhysicsMeshSprite::PhysicsMeshSprite() = default;
PhysicsMeshSprite::~PhysicsMeshSprite() = default;

bool PhysicsMeshSprite::init(brisk::ImageFrame* frame, const void*, brisk::PhysicsWorld* world) {
    if (frame == nullptr || frame->texture() == nullptr || world == nullptr) {
        BRISK_LOG_ERROR("physics mesh sprite: needs a frame and a world");
        return false;
    }
    const brisk::Rect rect = frame->rect();
    _size = rect.size;
    brisk::ParticleSystem* system = sharedSystemFor(world);

    b2PolygonShape box;
    // SetAsBox takes half extents and centres the box on the origin, so a picture 64 points wide
    // passes 32 points, converted to metres.
    box.SetAsBox(_size.width * 0.5f / kPointsPerMetre, _size.height * 0.5f / kPointsPerMetre);
    brisk::ParticleGroupSettings group;
    group.particleFlags = brisk::kParticleElastic;
    group.groupFlags = brisk::kParticleGroupSolid;
    group.strength = 1.0f;
    group.shape = &box;
    brisk::ParticleGroup* made = system->createGroup(group);
    // An empty group must stop here, because the row count below divides by the length of the
    // first row.
    if (made == nullptr || made->particleCount() == 0) {
        BRISK_LOG_ERROR("physics mesh sprite: no particles for a %.0f x %.0f picture", _size.width, _size.height);
        return false;
    }

    // The particles lie row by row from the bottom: the first row is the run no higher than the first.
    const int first = made->firstIndex(), count = made->particleCount();
    const int firstHeight = heightInPoints(system->particlePosition(first));
    int perRow = 0;
    while (perRow < count && heightInPoints(system->particlePosition(first + perRow)) <= firstHeight) ++perRow;
    // The first particle always matches its own height, so the divisor is at least 1. Twelve
    // particles with four in the first row make three rows.
    const int rows = count / perRow;

    // Needs the size set above, from which the anchor offset is computed.
    setAnchorPoint({0.5f, 0.5f});
    const brisk::Size textureSize = frame->texture()->contentSize();
    const float tw = textureSize.width, th = textureSize.height, ox = rect.origin.x, oy = rect.origin.y;
    const bool rotated = frame->rotated();
    // Mesh rows run along the texture's x axis and mesh columns along its y axis. In an upright
    // frame x follows a row of particles; in a rotated one it follows the picture's height, so the
    // counts swap.
    const int meshRows = rotated ? rows : perRow, meshColumns = rotated ? perRow : rows;
    // A grid the mesh refuses, such as a single row of particles, must not leave its group behind
    // in the shared system. The members are assigned only after this succeeds.
    if (!MeshSprite::initWithFade(meshRows, meshColumns, frame->texture())) {
        system->destroyGroup(made, false);
        return false;
    }
    _world = world->lifetime();
    _system = system;
    _group = made;
    // The frame's size is that of the upright picture, so a rotated frame covers a region with
    // width and height exchanged.
    const float spanX = rotated ? _size.height : _size.width, spanY = rotated ? _size.width : _size.height;
    for (int i = 0; i < meshRows; ++i) {
        for (int j = 0; j < meshColumns; ++j) {
            // Spreads the vertices evenly from edge to edge of the frame's region. With ox = 100,
            // spanX = 50, tw = 200 and six rows, u runs from 0.5 to 0.75 and is 0.6 at i = 2. The
            // divisors are not zero, since grids under 2 x 2 were refused above.
            setTexCoord(i, j, {ox / tw + static_cast<float>(i) * ((ox + spanX) / tw - ox / tw) / static_cast<float>(meshRows - 1),
                               oy / th + static_cast<float>(j) * ((oy + spanY) / th - oy / th) / static_cast<float>(meshColumns - 1)});
        }
    }
    initBody(perRow, rows, rotated);
    return true;
}

// Here i counts from the left and j from the top, while particles count from the bottom. With four
// per row and three rows, i = 1, j = 0 takes particle 4 x 2 + 1 = 9, and j = 2 takes particle 1.
// Rest positions run from (0, 0) at the top left to (width, -height).
void PhysicsMeshSprite::initBody(int perRow, int rows, bool rotated) {
    _links.clear();
    if (perRow < 2 || rows < 2) return;
    _links.resize(static_cast<std::size_t>(perRow * rows));
    for (int i = 0; i < perRow; ++i) {
        for (int j = 0; j < rows; ++j) {
            Link& link = _links[static_cast<std::size_t>(i * rows + j)];
            // In a rotated frame the picture's top edge lies at the right end of the texture
            // region, so j = 0 takes the last mesh row.
            link.vertexRow = rotated ? rows - 1 - j : i;
            link.vertexColumn = rotated ? i : j;
            link.rest = {_size.width * static_cast<float>(i) / static_cast<float>(perRow - 1),
                         -_size.height * static_cast<float>(j) / static_cast<float>(rows - 1)};
            // The picture's top row takes the top row of particles.
            link.particle = perRow * (rows - 1 - j) + i;
            setVertice(link.vertexRow, link.vertexColumn, link.rest);
        }
    }
}

void PhysicsMeshSprite::setPosition(const brisk::Vec2& position) { setPosition(position.x, position.y); }

// Puts every linked particle back on the rest grid and stops it, so deformation and momentum are
// lost. For a 64 x 32 picture anchored at its centre the offset is (-32, 16), and the corners land
// at (x - 32, y + 16) and (x + 32, y - 16).
void PhysicsMeshSprite::setPosition(float x, float y) {
    _position = {x, y};
    if (!worldAlive() || _group == nullptr) return;
    // Links hold places relative to the group, so its first index is read on each call instead of
    // being stored.
    const int first = _group->firstIndex();
    for (const Link& link : _links) {
        const b2Vec2 at{(x + _anchorOffset.x + link.rest.x) / kPointsPerMetre,
                        (y + _anchorOffset.y + link.rest.y) / kPointsPerMetre};
        _system->setParticlePosition(first + link.particle, at);
        _system->setParticleVelocity(first + link.particle, b2Vec2_zero);
    }
}

// Changes only the offset; the particles move at the next setPosition.
void PhysicsMeshSprite::setAnchorPoint(const brisk::Vec2& anchor) {
    _anchor = anchor;
    _anchorOffset = {-_size.width * anchor.x, _size.height * (1.0f - anchor.y)};
}

// The vertices are refreshed before the base visit so that the draw it leads to uses this frame's
// particles. setVertice also raises the dirty flag that triggers the upload. Without a living
// world the mesh keeps its last shape.
void PhysicsMeshSprite::visit(brisk::Renderer* renderer, const brisk::Mat4& parentTransform, std::uint32_t parentFlags) {
    if (worldAlive() && _group != nullptr) {
        const int first = _group->firstIndex();
        for (const Link& link : _links) {
            const b2Vec2 p = _system->particlePosition(first + link.particle);
            setVertice(link.vertexRow, link.vertexColumn, {p.x * kPointsPerMetre, p.y * kPointsPerMetre});
        }
    }
    MeshSprite::visit(renderer, parentTransform, parentFlags);
}
