/*
 * Checks that a pickup's view and its physics body live and move together. One template takes a
 * view through creation, a move and removal, comparing the body at each stage, and the test runs
 * it for four kinds of pickup. These differ in link tag, radius and in whether a move keeps the
 * body's angle.
 */
#include "world/SensorView.h"

#include <gtest/gtest.h>

#include "level/ResourceCheckPoint.h"
#include "level/ResourceChest.h"
#include "level/ResourceFood.h"
#include "level/ResourceSkill.h"
#include "tests/src/support/LevelObjectsRoot.h"
#include "world/CheckPointView.h"
#include "world/ChestView.h"
#include "world/FoodView.h"
#include "world/SkillView.h"

namespace {

class SensorViewTest : public testsupport::LevelObjectsRoot {
protected:
    // A pickup of kind View made at (192, 288): a static sensor circle of its size linked to the view,
    // moved with the view (keeping the body's angle or setting it to 0), and gone when the view leaves.
    template <class View, class Record>
    void expectCarriesItsSensor(PhysicsLinkValue::ValueType tag, float radius, bool keepsAngle) {
        b2World& world = level->getPhysicsWorld()->box2d();
        // Counted before the view exists, so the last comparison shows that the body was destroyed
        // and not merely unlinked from the view.
        const int bodiesBefore = world.GetBodyCount();
        View* view = View::create(record<Record>(R"({"position": {"x": 192, "y": 288}})").get());
        ASSERT_NE(view, nullptr);
        // Holds the view through removeFromParent, since it is still asked for its body
        // afterwards.
        const brisk::Retained<View> kept(view);
        level->addChild(view, 2);
        b2Body* body = view->getBody();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetType(), b2_staticBody);
        const b2Fixture* fixture = body->GetFixtureList();
        ASSERT_NE(fixture, nullptr);
        EXPECT_EQ(fixture->GetNext(), nullptr);
        EXPECT_TRUE(fixture->IsSensor());
        EXPECT_FLOAT_EQ(fixture->GetShape()->m_radius, radius / 96.0f);
        // In Box2D, fixtures that share a negative group index never collide with each other.
        EXPECT_EQ(fixture->GetFilterData().groupIndex, -2);
        EXPECT_EQ(PhysicsLinkValue::linkOf(body), static_cast<PhysicsLinkValue*>(view));
        EXPECT_EQ(view->getValueType(), tag);
        // 96 units make one metre: 192 / 96 = 2 and 288 / 96 = 3.
        EXPECT_EQ(body->GetPosition(), b2Vec2(2.0f, 3.0f));

        // Turns the body alone. At an angle of 0, keeping it and resetting it would look the same
        // after the move.
        level->getPhysicsWorld()->setTransform(body, body->GetPosition(), 0.5f);
        view->setPosition(brisk::Vec2(96.0f, 480.0f));
        EXPECT_EQ(view->position(), brisk::Vec2(96.0f, 480.0f));
        EXPECT_EQ(body->GetPosition(), b2Vec2(1.0f, 5.0f));
        EXPECT_FLOAT_EQ(body->GetAngle(), keepsAngle ? 0.5f : 0.0f);

        view->removeFromParent(true);
        EXPECT_EQ(view->getBody(), nullptr);
        EXPECT_EQ(world.GetBodyCount(), bodiesBefore);
    }
};

TEST_F(SensorViewTest, EachPickupCarriesItsSensorAndLosesItWhenItLeaves) {
    {
        // The checks sit in a shared template, so a failing line alone would not tell which kind
        // it was.
        SCOPED_TRACE("checkpoint");
        expectCarriesItsSensor<CheckPointView, ResourceCheckPoint>(PhysicsLinkValue::kCheckPoint, 64.0f, true);
    }
    {
        SCOPED_TRACE("food");
        expectCarriesItsSensor<FoodView, ResourceFood>(PhysicsLinkValue::kFood, 56.0f, false);
    }
    {
        SCOPED_TRACE("skill");
        expectCarriesItsSensor<SkillView, ResourceSkill>(PhysicsLinkValue::kSkill, 56.0f, false);
    }
    {
        SCOPED_TRACE("chest");
        expectCarriesItsSensor<ChestView, ResourceChest>(PhysicsLinkValue::kChest, 56.0f, false);
    }
}

}  // namespace
