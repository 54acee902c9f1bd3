/*
 * Builds monsters from JSON records in a test level and checks their static bodies, their pictures
 * and their movement. The type in the record selects a circle, polygons from a package plist or no
 * fixture at all, and other fields switch on turning or a motion path. Once frameAt has set the
 * time, view and body must agree, although the view counts in points and clockwise degrees and the
 * body in metres and counter-clockwise radians.
 */
#include "world/MonsterView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "level/ResourceMonster.h"
#include "tests/src/support/LevelObjectsRoot.h"

namespace {

class MonsterViewTest : public testsupport::LevelObjectsRoot {
protected:
    MonsterView* addMonster(const std::string& json) {
        // This reference to the record ends with the function, so the view has to manage without
        // it afterwards. A null view is handed back to the caller and nothing is added to the
        // level.
        brisk::Retained<ResourceMonster> monster = record<ResourceMonster>(json);
        MonsterView* view = MonsterView::create(monster.get());
        if (view != nullptr) level->addChild(view, 2);
        return view;
    }
    static std::vector<b2Vec2> outline(const b2Fixture* fixture) {
        // The cast is unchecked, so callers must pass a polygon fixture. The vertices are in
        // metres, relative to the body.
        const auto* polygon = static_cast<const b2PolygonShape*>(fixture->GetShape());
        return {polygon->m_vertices, polygon->m_vertices + polygon->m_count};
    }
};

TEST_F(MonsterViewTest, BodyShapeByTypeAndNoFixtureWithoutOne) {
    struct Case { int type; int fixtures; float radius; };
    // Circles for 0 to 4, the package's polygons for 5 to 8, nothing for a type outside 0 to 8.
    for (const Case& c : std::vector<Case>{{0, 1, 0.4166667f}, {2, 1, 0.7916667f}, {4, 1, 1.7291666f}, {9, 0, 0}, {-1, 0, 0}}) {
        SCOPED_TRACE(c.type);
        MonsterView* view = addMonster(R"({"monsterType": )" + std::to_string(c.type) + "}");
        if (c.fixtures == 0 && view == nullptr) continue;  // no animation for the type: not built at all
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getFixtureCount(), c.fixtures);
        b2Fixture* fixture = view->getBody()->GetFixtureList();
        if (c.fixtures == 0) {
            EXPECT_EQ(fixture, nullptr);
            continue;
        }
        // The radii are whole points divided by 96: 40 / 96 = 0.4166667 for type 0, 76 / 96 for
        // type 2 and 166 / 96 for type 4.
        EXPECT_NEAR(fixture->GetShape()->m_radius, c.radius, 1e-5f);
        EXPECT_FALSE(fixture->IsSensor());
        // Fixtures that share a negative group index do not collide with each other in Box2D.
        EXPECT_EQ(fixture->GetFilterData().groupIndex, -2);
        EXPECT_EQ(view->getBody()->GetType(), b2_staticBody);
        // The link stored on the body is the way back from a physics contact to the view.
        EXPECT_EQ(PhysicsLinkValue::linkOf(view->getBody()), view);
    }
}

TEST_F(MonsterViewTest, PolygonMonsterUsesTheMirroredOutlineForItsBodyAndPicture) {
    // The outlines must be in the package before the first monster of type 6 is created.
    std::filesystem::create_directories(package().file("Physics/Polygon"));
    package().write("Physics/Polygon/monster_6.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>polygons</key><array>
  <array><string>{0,0}</string><string>{96,0}</string><string>{96,48}</string></array>
  <array><string>{0,0}</string><string>{0,-96}</string><string>{-48,-96}</string><string>{-48,0}</string></array>
  <array><string>{0,0}</string><string>{10,10}</string></array>
</array></dict></plist>)");
    MonsterView* plain = addMonster(R"({"monsterType": 6})");
    MonsterView* flipped = addMonster(R"({"monsterType": 6, "flipX": 1})");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(flipped, nullptr);
    EXPECT_EQ(plain->getFixtureCount(), 2) << "the two-point outline is skipped";
    EXPECT_TRUE(flipped->isFlippedX());
    std::vector<b2Vec2> mine, mirrored;
    for (b2Fixture* f = plain->getBody()->GetFixtureList(); f != nullptr; f = f->GetNext())
        for (b2Vec2 v : outline(f)) mine.push_back(v);
    for (b2Fixture* f = flipped->getBody()->GetFixtureList(); f != nullptr; f = f->GetNext())
        for (b2Vec2 v : outline(f)) mirrored.push_back({-v.x, v.y});
    auto byXY = [](b2Vec2 a, b2Vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
    // Box2D may reorder the vertices when it builds a polygon, and mirroring reverses their
    // winding, so the two outlines are compared as sorted points. Negating a zero x gives -0,
    // which compares equal to 0, so such ties are still settled by y.
    std::sort(mine.begin(), mine.end(), byXY);
    std::sort(mirrored.begin(), mirrored.end(), byXY);
    // The triangle gives 3 points and the four-sided outline 4.
    ASSERT_EQ(mine.size(), 7u);
    ASSERT_EQ(mirrored.size(), mine.size());
    for (std::size_t i = 0; i < mine.size(); ++i) {
        EXPECT_NEAR(mine[i].x, mirrored[i].x, 1e-5f);
        EXPECT_NEAR(mine[i].y, mirrored[i].y, 1e-5f);
    }
    // This is the thin skin Box2D puts around polygons, in contrast to the real radius of a
    // circle.
    EXPECT_FLOAT_EQ(static_cast<const b2PolygonShape*>(plain->getBody()->GetFixtureList()->GetShape())->m_radius, 0.01f);
}

TEST_F(MonsterViewTest, TurnsWithTheClockAndAPathWinsOverTurning) {
    MonsterView* turning = addMonster(
        R"({"monsterType": 1, "position": {"x": 300, "y": 400}, "autoRotate": 1, "autoOrigin": 0.0, "autoSpeed": 90.0})");
    MonsterView* onPath = addMonster(R"({"monsterType": 1, "autoRotate": 1, "autoSpeed": 90.0, "motionOn": 1,
        "motions": [{"motionType": 1, "motionOrigin": {"x": 100, "y": 100}, "motionAngle": 0.0, "motionSpeed": 100.0,
                     "motionTime": 2.0, "rotateSpeed": 10.0}]})");
    ASSERT_NE(turning, nullptr);
    ASSERT_NE(onPath, nullptr);
    frameAt(1.0f);
    // autoOrigin plus autoSpeed times the time: 0 + 90 * 1 = 90 degrees. The body gets the same
    // turn with the opposite sign, in radians.
    EXPECT_FLOAT_EQ(turning->rotation(), 90.0f);
    EXPECT_NEAR(turning->getBody()->GetAngle(), -3.14159265f / 2.0f, 1e-5f);
    EXPECT_NEAR(turning->getBody()->GetPosition().x * 96.0f, 300.0f, 1e-3f);
    // After 1 s at 100 points per second and angle 0, x is 100 + 100 = 200 and y is unchanged.
    EXPECT_NEAR(onPath->position().x, 200.0f, 1e-3f);
    EXPECT_NEAR(onPath->position().y, 100.0f, 1e-3f);
    EXPECT_NEAR(onPath->rotation(), 10.0f, 1e-4f) << "the path's rotation, not the 90 degrees per second";
    EXPECT_NEAR(onPath->getBody()->GetPosition().x * 96.0f, 200.0f, 1e-3f);
    frameAt(3.0f);  // the path loops every 2 s
    // 3 s modulo the 2 s loop is 1 s, so the monster is back where the first check found it.
    EXPECT_NEAR(onPath->position().x, 200.0f, 1e-3f);
}

TEST_F(MonsterViewTest, MonstersOfOneKindShowOneSharedAnimation) {
    MonsterView* first = addMonster(R"({"monsterType": 3})");
    MonsterView* second = addMonster(R"({"monsterType": 3, "position": {"x": 500, "y": 0}})");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getSource(), second->getSource());
    // The count grows by kind and not by monster: the second monster of type 3 adds no copy.
    EXPECT_EQ(GamePlayCache::getInstance()->animationCopyCount(), 2u) << "the food's and this kind's";
    stage().frames(7);
    EXPECT_EQ(first->getSource()->frame(), second->getSource()->frame());
}

TEST_F(MonsterViewTest, LeavingTheSceneDestroysTheBody) {
    MonsterView* view = addMonster(R"({"monsterType": 0})");
    ASSERT_NE(view, nullptr);
    // Counted before the removal, because the view may be gone after it; the test does not touch
    // the view again.
    const int bodies = level->getPhysicsWorld()->box2d().GetBodyCount();
    view->removeFromParent();
    EXPECT_EQ(level->getPhysicsWorld()->box2d().GetBodyCount(), bodies - 1);
}

}  // namespace
