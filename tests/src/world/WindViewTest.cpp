/*
 * Checks wind zones: how those holding the ball set its gravity, and how wind sprites spawn, move,
 * fade and vanish. Zones are built from JSON records and added to the level; the tests then place
 * the ball or run frames and read the results back. WindView keeps its active zones, their summed
 * gravity and the screen origin in statics shared by all zones.
 */
#include "world/WindView.h"

#include <gtest/gtest.h>

#include "engine/render/SpriteBatch.h"
#include "engine/render/Texture.h"
#include "level/ResourceWind.h"
#include "tests/src/support/LevelObjectsRoot.h"

namespace {

class WindViewTest : public testsupport::LevelObjectsRoot {
protected:
    void SetUp() override {
        LevelObjectsRoot::SetUp();
        GamePlayCache::getInstance()->loadWindRes(0);
        // Static state outlives a test, so zones entered in an earlier one would otherwise still
        // count here.
        WindView::clearWinds();
        WindView::_global_screen_origin = {0, 0};
    }
    // Returns null when the record makes no zone, and adds nothing to the level then.
    WindView* addZone(const std::string& json) {
        WindView* zone = WindView::create(record<ResourceWind>(json).get());
        if (zone != nullptr) level->addChild(zone, 6);
        return zone;
    }
};

// A global sprite with a chosen start and velocity.
class ProbeSprite : public WindView::WindSpriteGlobal {
public:
    void aim(brisk::Vec2 start, brisk::Vec2 velocity) {
        _startPosition = start;
        _velocity = velocity;
    }
};

TEST_F(WindViewTest, GravityIsTheSumOfTheZonesHoldingTheBall) {
    WindView* right = addZone(R"({"position": {"x": 0, "y": 0}, "size": {"x": 400, "y": 400}, "force": {"x": 1, "y": -1}})");
    WindView* still = addZone(R"({"position": {"x": 200, "y": 0}, "size": {"x": 400, "y": 400}, "force": {"x": 0, "y": -1}})");
    ASSERT_NE(right, nullptr);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(right->getValueType(), PhysicsLinkValue::kNone) << "the ball hears nothing from a zone";
    struct Step { float x, y; b2Vec2 gravity; };
    // The summed forces times 16 replace normal gravity instead of adding to it. In both zones
    // (1,-1) + (0,-1) = (1,-2) gives (16,-32). The second zone alone gives (0,-16), the same as
    // normal gravity, so the last two steps expect equal values.
    const std::vector<Step> steps = {
        {100, 200, {16, -16}},   // in the first zone only
        {300, 200, {16, -32}},   // in both
        {500, 200, {0, -16}},    // left the first
        {900, 200, {0, -16}},    // out of both: normal gravity
    };
    for (const Step& step : steps) {
        ballAt(step.x, step.y);
        EXPECT_FLOAT_EQ(gravity().x, step.gravity.x) << step.x;
        EXPECT_FLOAT_EQ(gravity().y, step.gravity.y) << step.x;
    }
    ballAt(300, 200);
    EXPECT_EQ(WindView::_all_wind_views.size(), 2u);
    // The sprites' pull is in units, 96 to the metre, with normal gravity taken out: 96 * (16 * -2
    // + 16) = -1536 for y.
    EXPECT_FLOAT_EQ(WindView::_wind_gravity_global.x, 16 * 96);
    EXPECT_FLOAT_EQ(WindView::_wind_gravity_global.y, 96 * (16 * -2 + 16));
    // Clearing restores normal gravity at once, although the ball still stands inside both zones.
    WindView::clearWinds();
    EXPECT_TRUE(WindView::_all_wind_views.empty());
    EXPECT_FLOAT_EQ(gravity().y, -16.0f);
    // The ball leaving zones that were cleared only recomputes: still normal gravity.
    ballAt(900, 200);
    EXPECT_FLOAT_EQ(gravity().x, 0.0f);
    EXPECT_FLOAT_EQ(gravity().y, -16.0f);
}

TEST_F(WindViewTest, ZoneSettingsAndItsOwnSprites) {
    WindView* calm = addZone(R"({"position": {"x": 10, "y": 20}, "size": {"x": 2000, "y": 1000}, "force": {"x": 0, "y": 0}})");
    ASSERT_NE(calm, nullptr);
    // With no force only the removal of normal gravity is left: 96 * (0 + 16) = 1536 upwards.
    EXPECT_EQ(calm->getSpriteAcceleration(), brisk::Vec2(0, 1536));
    EXPECT_EQ(calm->getCountLimit(), 2);
    EXPECT_NEAR(calm->getBody()->GetPosition().x * 96.0f, 10.0f, 1e-3f);
    EXPECT_TRUE(calm->getBody()->GetFixtureList()->IsSensor());
    WindView* defaults = addZone(R"({})");
    EXPECT_EQ(defaults->getSize(), brisk::Vec2(720, 480));
    EXPECT_EQ(defaults->getCountLimit(), 1);
    // A width of 0 still yields a zone, only without a body, so users of getBody must allow for
    // null.
    WindView* flat = addZone(R"({"size": {"x": 0, "y": 300}})");
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->getBody(), nullptr) << "no box without an area";

    // With a count limit of 2, twenty steps can add at most 40 sprites.
    for (int i = 0; i < 20; ++i) calm->windSpawnStep(1.0f / 60.0f);
    const std::size_t spawned = calm->childCount();
    EXPECT_GT(spawned, 0u);
    EXPECT_LE(spawned, 40u);
    for (brisk::Node* child : calm->children()) {
        EXPECT_GE(child->position().x, 0.0f);
        EXPECT_LE(child->position().x, 2000.0f);
    }
    stage().frames(150);  // 2.5 s: every zone sprite is gone
    EXPECT_EQ(calm->childCount(), 0u);
}

TEST_F(WindViewTest, GlobalSpritesWrapOnceIntoTheWindowForTheFrameDrawn) {
    // At 2200 the first second ends at 1120, still past 1080, which shows that only one span is
    // taken off. After another 0.25 s the formula gives 2750 - 1080 = 1670; going on from the
    // wrapped 1120 would wrap again and end at 590. The slower speed gives 295 either way.
    for (float speed : {1100.0f, 2200.0f}) {
        auto* sprite = brisk::createInitialised<ProbeSprite>();
        ASSERT_NE(sprite, nullptr);
        sprite->aim({0, 0}, {speed, 0});
        scene()->addChild(sprite);
        sprite->update(1.0f);
        EXPECT_FLOAT_EQ(sprite->position().x, speed - 1080.0f) << speed;
        sprite->update(0.25f);  // from the formula again, not from the wrapped place
        EXPECT_FLOAT_EQ(sprite->position().x, speed * 1.25f - 1080.0f) << speed;
        sprite->removeFromParent();
    }
}

TEST_F(WindViewTest, GlobalSpritesFadeAfterTheirLifeAndOnlyJoinTheirAtlasBatch) {
    GamePlayCache* cache = GamePlayCache::getInstance();
    ASSERT_TRUE(cache->windFrames[0]);
    brisk::SpriteBatch* layer = brisk::SpriteBatch::create(cache->deathBoomTexture.get(), 29);
    scene()->addChild(layer);
    for (int i = 0; i < 5; ++i) WindView::spawnGlobalSprite(layer);
    EXPECT_EQ(layer->childCount(), 5u);
    // A sprite batch draws from a single texture, so a batch on the buckets' atlas must turn wind
    // sprites away.
    brisk::Texture* other = cache->bucketFrames[0][0]->texture();
    ASSERT_NE(other, cache->deathBoomTexture.get());
    brisk::SpriteBatch* wrong = brisk::SpriteBatch::create(other, 29);
    scene()->addChild(wrong);
    WindView::spawnGlobalSprite(wrong);
    EXPECT_EQ(wrong->childCount(), 0u);

    brisk::Node* sprite = layer->children()[0];
    // 143 / 60 is about 2.38 s, and the four frames after it reach 2.45 s, so the fade starts in
    // between.
    stage().frames(143);  // just under 2.4 s
    EXPECT_EQ(sprite->opacity(), 255);
    stage().frames(4);
    EXPECT_LT(sprite->opacity(), 255);
    EXPECT_EQ((255 - sprite->opacity()) % 8, 0) << "8 per frame once past its life";
    // At 8 per frame, 255 is used up in 32 frames, so 40 are enough. The sprite pointer must not
    // be used after this, as the layer has dropped its children.
    stage().frames(40);
    EXPECT_EQ(layer->childCount(), 0u);

    // The layer is empty again here. Spawns that pick the missing frame add nothing, so the count
    // has to stay below the number of calls.
    cache->windFrames[3].reset();
    for (int i = 0; i < 40; ++i) WindView::spawnGlobalSprite(layer);
    EXPECT_LT(layer->childCount(), 40u) << "a wind frame that is not loaded makes no sprite";
}

}  // namespace
