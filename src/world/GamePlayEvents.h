#pragma once

#include "engine/math/Vec2.h"

class PhysicsLinkValue;

// What the views of a running level tell the one who plays it (the gameplay scene), and the two shield
// requests that go the other way, to the level's ball. The level world is handed its listener
// (`LevelView::setEvents`) and its views reach it through their world (`LevelView::eventsOf`). Every
// method has a harmless default: nothing happens, and the shield query answers true.
class GamePlayEvents {
public:
    virtual ~GamePlayEvents() = default;

    // The scene's shield item: the level's ball takes a shield.
    virtual void onUseShield() {}
    virtual void onShieldActive() {}
    virtual void onShieldHit(PhysicsLinkValue* /*monster*/) {}
    virtual void onShieldEnd() {}
    // Whether the level's ball carries a shield.
    virtual bool onCheckShield() { return true; }
    // The goal caught the ball at this point.
    virtual void onFinishGame(const brisk::Vec2& /*goal*/) {}
    virtual void onFinishView() {}
    virtual void onPlayerDie() {}
    virtual void onGoldEffect() {}
    virtual void onCheckPoint(int /*progress*/) {}
    virtual void onCollection(int /*count*/) {}
    virtual void onProgress(int /*progress*/) {}

    // The listener that hears nothing, for a world that has been given none.
    static GamePlayEvents& none();
};
