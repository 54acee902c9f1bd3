#pragma once

#include <box2d/box2d.h>

#include <string>

#include "level/ResourceUnit.h"
#include "tests/src/support/EventJournal.h"
#include "tests/src/support/GameWorldRoot.h"
#include "tests/src/support/JsonText.h"
#include "world/GamePlayCache.h"
#include "world/LevelView.h"
#include "world/PhysicsLinkValue.h"

namespace testsupport {

// A running level world for the level objects: the sample package preloaded into the gameplay cache,
// the shared-animation holder in the scene, a live LevelView in the scene, and a stand-in ball: a
// dynamic circle of the ball's size carrying a ball link, moved by hand and stepped with the world. The
// level's reports go to `events`.
class LevelObjectsRoot : public GameWorldRoot {
protected:
    void SetUp() override {
        GameWorldRoot::SetUp();
        GamePlayCache* cache = GamePlayCache::getInstance();
        cache->preload();
        brisk::Node* holder = brisk::Node::create();
        scene()->addChild(holder, -1);
        cache->clearAnimationCopy(holder);
        level = brisk::createInitialised<LevelView>();
        ASSERT_NE(level, nullptr);
        level->setEvents(&events);
        scene()->addChild(level);
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.gravityScale = 0.0f;
        def.position.Set(-50.0f, -50.0f);
        ball = level->getPhysicsWorld()->createBody(def);
        b2CircleShape circle;
        circle.m_radius = 45.0f / 96.0f;
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixture.density = 0.24f;
        fixture.filter.groupIndex = -1;
        level->getPhysicsWorld()->createFixture(ball, fixture);
        ballLink.linkData(ball);
    }

    // Puts the stand-in ball at a point (scene points) and steps the world once.
    void ballAt(float x, float y) {
        level->getPhysicsWorld()->setTransform(ball, {x / 96.0f, y / 96.0f}, 0.0f);
        stepWorld();
    }
    void stepWorld() { level->getPhysicsWorld()->step(1.0f / 60.0f, 8, 8, 1); }
    // Game time passes, the scheduler runs one frame.
    void frameAt(float gameSeconds) {
        GamePlayTimer::currentS = gameSeconds;
        stage().frames(1);
    }

    // A record of type T read from JSON text.
    template <typename T>
    brisk::Retained<T> record(const std::string& json) {
        rapidjson::Document document;
        document.Parse(json.c_str());
        brisk::Retained<T> made(new T(document));
        made->release();
        return made;
    }

    b2Vec2 gravity() const { return level->getPhysicsWorld()->box2d().GetGravity(); }

    EventJournal events;
    LevelView* level = nullptr;
    b2Body* ball = nullptr;
    PhysicsLinkValue ballLink{PhysicsLinkValue::kBall};
};

}  // namespace testsupport
