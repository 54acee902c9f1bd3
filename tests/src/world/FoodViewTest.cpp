#include "world/FoodView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "level/ResourceFood.h"
#include "tests/src/support/LevelObjectsRoot.h"

namespace {

class FoodViewTest : public testsupport::LevelObjectsRoot {
protected:
    FoodView* addFood(const std::string& json) {
        FoodView* view = FoodView::create(record<ResourceFood>(json).get());
        if (view != nullptr) level->addChild(view, 2);
        return view;
    }
};

TEST_F(FoodViewTest, TwoFoodsTouchedInOneStepEachReportAndEachSendACopyToTheIcon) {
    brisk::Node* hud = brisk::Node::create();
    scene()->addChild(hud);
    GamePlayCache::getInstance()->collectionNode = hud;
    GamePlayCache::getInstance()->collectionPoint = {400, 300};
    level->setPosition(100, 0);  // the copies start where the food was seen, in the HUD's space
    FoodView* a = addFood(R"({"position": {"x": 300, "y": 300}})");
    FoodView* b = addFood(R"({"position": {"x": 340, "y": 300}})");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    brisk::Retained<FoodView> keepA(a), keepB(b);  // looked at after they left
    EXPECT_FLOAT_EQ(a->getBody()->GetFixtureList()->GetShape()->m_radius, 56.0f / 96.0f);
    ballAt(320, 300);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"collection 1", "collection 1"}));
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(PhysicsLinkValue::linkOf(a->getBody()), nullptr) << "no further contact reaches it";
    ASSERT_EQ(hud->childCount(), 2u);
    const float x0 = hud->children()[0]->position().x, x1 = hud->children()[1]->position().x;
    EXPECT_FLOAT_EQ(std::min(x0, x1), 400.0f);
    EXPECT_FLOAT_EQ(std::max(x0, x1), 440.0f);
    stepWorld();
    EXPECT_EQ(events.lines.size(), 2u);
    // Gone at the next tick; the copies fly at 1600 points per second (0 to 60 points here) and go.
    stage().frames(1);
    EXPECT_EQ(a->parent(), nullptr);
    stage().frames(6);
    EXPECT_EQ(hud->childCount(), 0u);
    GamePlayCache::getInstance()->collectionNode = nullptr;
}

TEST_F(FoodViewTest, PathLoopsWithTheClockPlusItsOffset) {
    // Segments of 1 s and 2 s (total 3 s), offset 1 s: at game time 2.5 the path is at 0.5 s.
    FoodView* food = addFood(R"({"motionOn": 1, "motionTimeFix": 1.0, "motions": [
        {"name": "go", "motionType": 1, "motionOrigin": {"x": 0, "y": 0}, "motionAngle": 0.0, "motionSpeed": 100.0, "motionTime": 1.0},
        {"name": "rest", "motionType": 0, "motionOrigin": {"x": 500, "y": 500}, "motionTime": 2.0}]})");
    ASSERT_NE(food, nullptr);
    frameAt(2.5f);
    EXPECT_NEAR(food->position().x, 50.0f, 1e-3f);
    EXPECT_NEAR(food->getBody()->GetPosition().x * 96.0f, 50.0f, 1e-3f);
    frameAt(1.5f);  // path time 2.5: the still segment
    EXPECT_NEAR(food->position().x, 500.0f, 1e-3f);
    EXPECT_FLOAT_EQ(food->rotation(), 0.0f);
}

TEST_F(FoodViewTest, OnlyTheBallCollects) {
    FoodView* food = addFood(R"({"position": {"x": 0, "y": 0}})");
    ASSERT_NE(food, nullptr);
    PhysicsLinkValue monster(PhysicsLinkValue::kMonster);
    food->onBodyContack(&monster);
    EXPECT_TRUE(events.lines.empty());
    EXPECT_TRUE(food->isVisible());
    EXPECT_EQ(FoodView::create(nullptr), nullptr);
}

}  // namespace
