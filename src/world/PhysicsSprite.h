#pragma once

#include <memory>
#include <string>

#include "engine/render/Sprite.h"

class b2Body;
namespace brisk {
class ImageFrame;
class PhysicsWorld;
}

// A sprite that follows a dynamic circle body (radius 0.5 m) it makes in the given world. The body
// stays in the world when the sprite goes; once the world itself is gone the sprite stands still.
class PhysicsSprite : public brisk::Sprite {
public:
    // `bodyData` is not used.
    static PhysicsSprite* create(brisk::ImageFrame* frame, const void* bodyData, brisk::PhysicsWorld* world);
    static PhysicsSprite* create(const std::string& frameName, const void* bodyData, brisk::PhysicsWorld* world);
    PhysicsSprite();
    bool init(brisk::ImageFrame* frame, const void* bodyData, brisk::PhysicsWorld* world);
    // Makes the body at the sprite's position when it has none.
    void initBody(const void* bodyData, brisk::PhysicsWorld* world);

    using brisk::Sprite::setPosition;
    void setPosition(float x, float y) override;
    void visit(brisk::Renderer* renderer, const brisk::Mat4& parentTransform, std::uint32_t parentFlags) override;

    b2Body* getBody() const { return _world.expired() ? nullptr : _body; }

private:
    using brisk::Sprite::init;
    b2Body* _body = nullptr;
    brisk::PhysicsWorld* _physics = nullptr;
    std::weak_ptr<const brisk::PhysicsWorld> _world;
};
