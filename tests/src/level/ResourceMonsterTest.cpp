/*
 * Checks how a monster record turns its type number into a collision body and an animation.
 * Constructing a record reads its members and sets up the body: a circle held in fixtureDef, a
 * list of polygons, or nothing. createBodyFixtures then puts the matching fixtures on a Box2D
 * body. Calling init() again after changing the type rebuilds both body and animation. Animations
 * come from a cache shared by all records, so the fixture empties it around each test.
 */
#include "level/ResourceMonster.h"

#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Animate/FrameResource.h"
#include "engine/base/Counted.h"
#include "tests/src/support/GameDataRoot.h"
#include "tests/src/support/JsonText.h"
#include "tests/src/support/LevelFiles.h"

using testsupport::parseJson;
using testsupport::writtenForm;

namespace {

// Monsters load their body polygons through the file layer, so each test has a package with the
// outline of type 6 (a square of 96 points and a triangle above it).
class ResourceMonsterTest : public testsupport::GameDataRoot {
protected:
    void SetUp() override {
        GameDataRoot::SetUp();
        FrameResource::clearCachedAnimation();  // animations are looked up afresh in this package
        package_.write("Physics/Polygon/monster_6.plist",
                       testsupport::readSourceFile("tests/src/world/fixtures/monster_6.plist"));
        // The three points lie on one line and enclose no area. This file exists but yields no
        // usable polygon, which is a different case from type 5, where there is no file at all.
        package_.write("Physics/Polygon/monster_7.plist", "<plist><dict><key>polygons</key><array>"
                                                          "<array><string>{0,0}</string><string>{1,1}</string>"
                                                          "<string>{2,2}</string></array></array></dict></plist>");
    }
    void TearDown() override {
        FrameResource::clearCachedAnimation();
        GameDataRoot::TearDown();
    }
    // Puts the monster on a body in a throwaway world and returns the number of fixtures. The
    // number reported by createBodyFixtures is checked against a walk over the body's own list, so
    // a fixture that was counted but not attached is noticed. Friction and collision group are
    // checked on each fixture, because polygon fixtures do not come from the circle's definition.
    // The world is local, so no body or fixture pointer may leave this function.
    static int fixturesOn(const ResourceMonster& monster, std::vector<b2Shape::Type>* types = nullptr) {
        b2World world(b2Vec2(0.0f, -16.0f));
        b2BodyDef definition;
        b2Body* body = world.CreateBody(&definition);
        const int made = monster.createBodyFixtures(*body);
        int counted = 0;
        for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            EXPECT_NE(f->GetShape(), nullptr);
            EXPECT_EQ(f->GetFilterData().groupIndex, -2);
            EXPECT_FLOAT_EQ(f->GetFriction(), 0.2f);
            if (types) types->push_back(f->GetShape()->GetType());
            ++counted;
        }
        EXPECT_EQ(made, counted);
        return counted;
    }
};

// A missing type means type 0, which needs no polygon file. The category and mask bits alone would
// let monsters collide, but under Box2D's default filter a shared negative group index takes
// precedence, so two fixtures of group -2 never touch.
TEST_F(ResourceMonsterTest, AnEmptyObjectIsATypeZeroCircleWithTheFixedFixtureSettings) {
    rapidjson::Document doc = parseJson(R"({"name":"m"})");
    ResourceMonster monster(doc);
    EXPECT_EQ(monster.monsterType, 0u);
    ASSERT_NE(monster.fixtureDef.shape, nullptr);
    EXPECT_EQ(monster.fixtureDef.shape->GetType(), b2Shape::e_circle);
    EXPECT_FLOAT_EQ(monster.fixtureDef.shape->m_radius, 0.41666666f);
    EXPECT_EQ(monster.fixtureDef.filter.groupIndex, -2);
    EXPECT_EQ(monster.fixtureDef.filter.categoryBits, 0x0001);
    EXPECT_EQ(monster.fixtureDef.filter.maskBits, 0xFFFF);
    EXPECT_FLOAT_EQ(monster.fixtureDef.friction, 0.2f);
    EXPECT_EQ(monster.fixtureDef.restitution, 0.0f);
    EXPECT_EQ(monster.fixtureDef.density, 0.0f);
    EXPECT_FALSE(monster.fixtureDef.isSensor);
    EXPECT_TRUE(monster.polygons.empty());
    EXPECT_EQ(fixturesOn(monster), 1);
    EXPECT_EQ(writtenForm(monster),
              R"({"name":"m","monsterType":0,"position":{"x":0.0,"y":0.0},"motionOn":0,"motionTimeFix":0.0,)"
              R"("motions":[],"autoRotate":0,"rotation":0.0,"autoOrigin":0.0,"autoSpeed":0.0,"flipX":0,"flipY":0})");
}

// Types 0 to 4 are circles, with 1 and 2 sharing a radius, as do 3 and 4. Type 6 gets one fixture
// for each of its two polygons. The others here end without a body, which is allowed: construction
// succeeds and no fixture is made. The type is unsigned, so -1 is stored as 4294967295, and 2.0 is
// not an integer, so the type stays 0 with its circle.
TEST_F(ResourceMonsterTest, TheTypeSelectsTheBody) {
    struct Case {
        const char* type;
        std::uint32_t stored;
        float radius;       // 0: no circle
        std::size_t polygons;
        int fixtures;
    };
    const std::vector<Case> cases = {
        {"0", 0, 0.41666666f, 0, 1},  {"1", 1, 0.79166669f, 0, 1},   {"2", 2, 0.79166669f, 0, 1},
        {"3", 3, 1.7291666f, 0, 1},   {"4", 4, 1.7291666f, 0, 1},    {"5", 5, 0, 0, 0},  // no file
        {"6", 6, 0, 2, 2},            {"7", 7, 0, 0, 0},  // only a degenerate outline
        {"8", 8, 0, 0, 0},            {"9", 9, 0, 0, 0},             {"-1", 4294967295u, 0, 0, 0},
        {"2.0", 0, 0.41666666f, 0, 1},
    };
    for (const Case& c : cases) {
        rapidjson::Document doc = parseJson(std::string(R"({"monsterType":)") + c.type + "}");
        ResourceMonster monster(doc);
        EXPECT_EQ(monster.monsterType, c.stored) << c.type;
        if (c.radius > 0) {
            ASSERT_NE(monster.fixtureDef.shape, nullptr) << c.type;
            EXPECT_FLOAT_EQ(monster.fixtureDef.shape->m_radius, c.radius) << c.type;
        } else {
            EXPECT_EQ(monster.fixtureDef.shape, nullptr) << c.type;
        }
        EXPECT_EQ(monster.polygons.size(), c.polygons) << c.type;
        // hasBodyShape must agree with what createBodyFixtures really makes, so callers can ask
        // first.
        EXPECT_EQ(monster.hasBodyShape(), c.fixtures > 0) << c.type;
        EXPECT_EQ(fixturesOn(monster), c.fixtures) << c.type;
    }
}

// Only flipX takes effect, because the flags want an integer and true is not one. The negative x
// of the checked corner shows the mirroring, while its y stays positive. The mirroring is applied
// when the polygons are loaded, so the fixtures get points that are already turned.
TEST_F(ResourceMonsterTest, PolygonTypesMirrorTheirOutlinesAndGiveOnePolygonFixtureEach) {
    rapidjson::Document doc = parseJson(R"({"monsterType":6,"flipX":1,"flipY":true})");
    ResourceMonster monster(doc);
    EXPECT_TRUE(monster.flipX);
    EXPECT_FALSE(monster.flipY);
    ASSERT_EQ(monster.polygons.size(), 2u);
    EXPECT_FLOAT_EQ(monster.polygons[1][2].x, -0.5f);
    EXPECT_FLOAT_EQ(monster.polygons[1][2].y, 2.0f);
    std::vector<b2Shape::Type> types;
    EXPECT_EQ(fixturesOn(monster, &types), 2);
    EXPECT_EQ(types, (std::vector<b2Shape::Type>{b2Shape::e_polygon, b2Shape::e_polygon}));
    EXPECT_EQ(monster.fixtureDef.shape, nullptr) << "the record's own definition keeps no shape";
}

// The integer 90 leaves the float rotation at 0.0, while 90.0 is taken. The position accepts
// integers all the same.
TEST_F(ResourceMonsterTest, MembersFollowTheirKinds) {
    rapidjson::Document doc = parseJson(R"({"rotation":90,"autoSpeed":45.5,"autoOrigin":10.0,"autoRotate":1,
        "motionOn":1,"motionTimeFix":1.5,"position":{"x":3,"y":4},"motions":[{"name":"a"},{"name":"b"}]})");
    ResourceMonster monster(doc);
    EXPECT_EQ(monster.rotation, 0.0f);
    EXPECT_EQ(monster.autoSpeed, 45.5f);
    EXPECT_EQ(monster.autoOrigin, 10.0f);
    EXPECT_TRUE(monster.autoRotate);
    EXPECT_TRUE(monster.motionOn);
    EXPECT_EQ(monster.motionTimeFix, 1.5f);
    EXPECT_EQ(monster.position, brisk::Vec2(3.0f, 4.0f));
    EXPECT_EQ(monster.motions.size(), 2u);
    rapidjson::Document turned = parseJson(R"({"rotation":90.0})");
    EXPECT_EQ(ResourceMonster(turned).rotation, 90.0f);
}

TEST_F(ResourceMonsterTest, TheRecordHoldsItsAnimationFromTheSharedCache) {
    rapidjson::Document doc = parseJson(R"({"monsterType":3})");
    FrameResource* animation = nullptr;
    {
        ResourceMonster first(doc);
        ResourceMonster second(doc);
        // The lookup hands out the cached pointer without adding a reference for the caller, so
        // there is nothing to release here and the count below is exactly 1 + 2 = 3.
        animation = FrameResource::getAnimationByName("monster_3");
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(first.animation, animation);
        EXPECT_EQ(second.animation, animation);
        EXPECT_EQ(animation->referenceCount(), 3u) << "the cache's reference and one per record";
        // Changing the type does nothing by itself; init() has to follow. It gives back the
        // reference to the old animation, so the count falls from 3 to 2, and after the block only
        // the cache's own reference is left.
        first.monsterType = 9;
        first.init();
        EXPECT_EQ(first.animation, FrameResource::getAnimationByName("monster_9"));
        EXPECT_EQ(animation->referenceCount(), 2u);
    }
    EXPECT_EQ(animation->referenceCount(), 1u);
    // The animation name is built from the unsigned type, so -1 asks for monster_4294967295 and
    // not monster_-1.
    rapidjson::Document wide = parseJson(R"({"monsterType":-1})");
    ResourceMonster negative(wide);
    EXPECT_EQ(negative.animation, FrameResource::getAnimationByName("monster_4294967295"));
}

TEST_F(ResourceMonsterTest, InitAgainReplacesWhatItMadeBefore) {
    // The cache keeps an animation once it has been looked up. Fetching all four first puts them
    // into the starting count; otherwise they would show up as growth at the end.
    FrameResource::getAnimationByName("monster_0");  // cached before counting
    FrameResource::getAnimationByName("monster_3");
    FrameResource::getAnimationByName("monster_6");
    FrameResource::getAnimationByName("monster_12");
    const std::int64_t liveBefore = brisk::Counted::liveObjects();
    {
        // The name constructor also sets up the body and the animation, so a new editor monster is
        // a complete type 0 circle.
        ResourceMonster monster(std::string("editor"));
        EXPECT_EQ(monster.animation, FrameResource::getAnimationByName("monster_0"));
        EXPECT_EQ(monster.fixtureDef.shape->GetType(), b2Shape::e_circle);
        // Each step must clear what the one before it made: the circle goes when the polygons
        // arrive, the polygons go when the larger circle arrives, and type 12 leaves neither. A
        // shape that was replaced but not freed raises the live count checked after the block.
        monster.monsterType = 6;
        monster.init();
        EXPECT_EQ(monster.fixtureDef.shape, nullptr);
        EXPECT_EQ(monster.polygons.size(), 2u);
        monster.monsterType = 3;
        monster.init();
        EXPECT_TRUE(monster.polygons.empty());
        EXPECT_FLOAT_EQ(monster.fixtureDef.shape->m_radius, 1.7291666f);
        monster.monsterType = 12;
        monster.init();
        EXPECT_FALSE(monster.hasBodyShape());
    }
    EXPECT_EQ(brisk::Counted::liveObjects(), liveBefore);
}

// The type is written as 4294967295, which does not fit a signed 32-bit integer, so reading has to
// accept the full unsigned range as well as -1. The body is not part of the text and is derived
// again from the type.
TEST_F(ResourceMonsterTest, ARecordReadBackFromItsWrittenFormIsEqual) {
    rapidjson::Document doc = parseJson(R"({"name":"m","monsterType":-1,"flipY":1,"rotation":12.5,
        "motions":[{"name":"s","motionType":2,"motionRadius":3.5}]})");
    ResourceMonster monster(doc);
    const std::string written = writtenForm(monster);
    rapidjson::Document again = parseJson(written);
    ResourceMonster reread(again);
    EXPECT_EQ(writtenForm(reread), written);
    EXPECT_EQ(reread.monsterType, 4294967295u);
    EXPECT_EQ(reread.hasBodyShape(), monster.hasBodyShape());
}

}  // namespace
