#pragma once

#include <memory>

#include "ui/CopySprite.h"
#include "world/GamePlayTimer.h"
#include "world/ObjectMotionPath.h"
#include "world/PhysicsLinkValue.h"

class ResourceMonster;
namespace brisk {
class PhysicsWorld;
}

// A deadly obstacle: a static body (a circle or the body polygons of its record) drawn as a copy of the
// shared looping animation of its kind, standing still, turning at a constant speed or following a path
// (a path wins over the turning). The ball dies touching it without a shield; the monster does not react.
// A record with neither a circle nor a usable polygon gives a body without fixtures, which touches nothing.
class MonsterView : public CopySprite, public PhysicsLinkValue, public GamePlayTimer {
public:
    static MonsterView* create(ResourceMonster* monster);
    explicit MonsterView(ResourceMonster* monster);
    ~MonsterView() override;
    virtual bool init(ResourceMonster* monster);

    using CopySprite::setPosition;
    void setPosition(float x, float y) override;
    // Places the sprite and the body, the rotation in degrees clockwise.
    void setPosition(const brisk::Vec2& point, float rotation);
    void onExit() override;
    void update(float dt) override;
    void onBodyContack(PhysicsLinkValue* other) override;

    void rotateStep(float dt);
    void motionStep(float dt);
    void motionStepOnce(float t);

    b2Body* getBody() const;
    int getFixtureCount() const { return _fixtureCount; }

private:
    brisk::PhysicsWorld* _world = nullptr;
    std::weak_ptr<const brisk::PhysicsWorld> _lifetime;
    b2Body* _body = nullptr;
    int _fixtureCount = 0;
    ObjectMotionPath _path;
    float _rotationOrigin = 0.0f;
    float _rotationSpeed = 0.0f;
};
