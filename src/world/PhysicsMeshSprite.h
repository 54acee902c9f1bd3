#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Size.h"
#include "world/MeshSprite.h"

namespace brisk {
class ImageFrame;
class ParticleGroup;
class ParticleSystem;
class PhysicsWorld;
}

// A picture that wobbles like a soft body: a mesh whose vertices follow the particles of an elastic
// particle group filling the picture's rectangle. All physics mesh sprites of a world share one
// particle system in it, made by the first of them; neither the system nor a group is used once that
// world is gone (the sprite then stands still), and a new world gets a system of its own.
class PhysicsMeshSprite : public MeshSprite {
public:
    static constexpr float kParticleRadius = 1.0f / 12.0f;

    struct Link {
        brisk::Vec2 rest;    // offset from the picture's top left corner, points
        int vertexRow = 0;
        int vertexColumn = 0;
        int particle = 0;    // index within the group
    };

    // `meshData` is not used.
    static PhysicsMeshSprite* create(brisk::ImageFrame* frame, const void* meshData, brisk::PhysicsWorld* world);
    static PhysicsMeshSprite* create(const std::string& frameName, const void* meshData, brisk::PhysicsWorld* world);
    PhysicsMeshSprite();
    ~PhysicsMeshSprite() override;
    bool init(brisk::ImageFrame* frame, const void* meshData, brisk::PhysicsWorld* world);
    void initBody(int perRow, int rows, bool rotated);

    // The sprite keeps its own position: setting it moves every linked particle there (the shape is reset).
    void setPosition(const brisk::Vec2& position) override;
    void setPosition(float x, float y) override;
    const brisk::Vec2& getMeshPosition() const { return _position; }
    void setAnchorPoint(const brisk::Vec2& anchor) override;
    const brisk::Vec2& getMeshAnchorPoint() const { return _anchor; }

    void visit(brisk::Renderer* renderer, const brisk::Mat4& parentTransform, std::uint32_t parentFlags) override;

    int getLinkCount() const { return static_cast<int>(_links.size()); }
    const std::vector<Link>& getLinks() const { return _links; }
    brisk::ParticleGroup* getParticleGroup() const { return worldAlive() ? _group : nullptr; }
    brisk::ParticleSystem* getParticleSystem() const { return worldAlive() ? _system : nullptr; }
    // The shared system of `world` (made on first use).
    static brisk::ParticleSystem* sharedSystemFor(brisk::PhysicsWorld* world);

private:
    using MeshSprite::initWithFade;
    bool worldAlive() const { return !_world.expired(); }

    brisk::Size _size;
    brisk::Vec2 _anchor{0.5f, 0.5f};
    brisk::Vec2 _anchorOffset;
    brisk::Vec2 _position;
    std::weak_ptr<const brisk::PhysicsWorld> _world;
    brisk::ParticleSystem* _system = nullptr;
    brisk::ParticleGroup* _group = nullptr;
    std::vector<Link> _links;
};
