#pragma once

#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"
#include "world/PhysicsLinkValue.h"

class ResourceWind;
namespace brisk {
class PhysicsWorld;
class SpriteBatch;
}

// A wind zone: an invisible sensor rectangle (its node position is the lower left corner) in which the
// world's gravity is replaced. While the ball is inside one or more zones, gravity is 16 m/s² times the
// sum of their forces; it is normal again once the ball has left them all. What the player sees is a
// field of small wind sprites drifting over the screen, accelerated by the same wind.
class WindView : public brisk::Node, public PhysicsLinkValue {
public:
    static constexpr float kGravity = 16.0f;
    static constexpr float kSpriteLife = 2.4f;
    static constexpr float kWindowWidth = 1080.0f;
    static constexpr float kWindowHeight = 1920.0f;

    // A drifting wind sprite. Used directly it is a zone's own sprite: it lives in the zone's space,
    // wraps inside the zone and goes at once after its life.
    class WindSprite : public brisk::Sprite {
    public:
        WindSprite();
        // A zone sprite with a random wind frame at a random point of the zone.
        bool initInZone(const brisk::Vec2& zoneSize, const brisk::Vec2& acceleration);
        void update(float dt) override;

        float getElapsed() const { return _elapsed; }
        const brisk::Vec2& getVelocity() const { return _velocity; }
        const brisk::Vec2& getStartPosition() const { return _startPosition; }

    protected:
        // Position and spin at the elapsed time under an acceleration.
        void move(const brisk::Vec2& acceleration);

        float _startRotation = 0.0f;
        float _spinAcceleration = 0.0f;
        float _elapsed = 0.0f;
        brisk::Vec2 _velocity;
        brisk::Vec2 _startPosition;
        brisk::Vec2 _zoneSize;
        brisk::Vec2 _acceleration;
    };

    // A screen-wide wind sprite: placed at random in the 1080 x 1920 window at the screen origin, moved
    // by the current global wind, fading after its life and drawn wrapped into the window.
    class WindSpriteGlobal : public WindSprite {
    public:
        // A sprite of one of the level's eight wind frames; false when that frame is not loaded.
        bool init() override;
        void update(float dt) override;
    };

    static std::vector<WindView*> _all_wind_views;
    static brisk::Vec2 _wind_gravity_global;
    static brisk::Vec2 _global_screen_origin;
    static brisk::Rgb8 windUnitColor;
    static bool windUnitRotate;

    static WindView* create(ResourceWind* wind);
    WindView();
    ~WindView() override;
    bool init() override;
    virtual void setResource(ResourceWind* wind);

    using brisk::Node::setPosition;
    void setPosition(float x, float y) override;
    void onExit() override;
    void onBodyContack(PhysicsLinkValue* other) override;
    void onBodyContackOut(PhysicsLinkValue* other) override;

    static void updateGlobalWind();
    static void clearWinds();
    // Adds a screen-wide sprite to `windLayer` when the chosen frame belongs to the batch's texture (a
    // batch can only draw sprites of its own texture); nothing otherwise.
    static void spawnGlobalSprite(brisk::SpriteBatch* windLayer);

    // The zone's own sprites: a number of them up to the count limit each frame, into the zone node.
    // No part of the game schedules it.
    void windSpawnStep(float dt);

    const brisk::Vec2& getWindForce() const { return _force; }
    const brisk::Vec2& getSize() const { return _size; }
    const brisk::Vec2& getSpriteAcceleration() const { return _spriteAcceleration; }
    int getCountLimit() const { return _countLimit; }
    b2Body* getBody() const;

private:
    void destroyBody();

    brisk::PhysicsWorld* _world = nullptr;
    std::weak_ptr<const brisk::PhysicsWorld> _lifetime;
    b2Body* _body = nullptr;
    brisk::Vec2 _size{720.0f, 480.0f};
    brisk::Vec2 _force;
    brisk::Vec2 _spriteAcceleration;
    int _countLimit = 1;
};
