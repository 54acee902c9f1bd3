/*
 * Rolls the ball over two check points and follows what each touch does: a progress event, a new
 * restart point for the level, and the view's removal. Both carry progress 40, which shows that a
 * repeated value is still reported.
 */
#include "world/CheckPointView.h"

#include <gtest/gtest.h>

#include <vector>

#include "level/ResourceCheckPoint.h"
#include "tests/src/support/LevelObjectsRoot.h"

namespace {

class CheckPointViewTest : public testsupport::LevelObjectsRoot {};

TEST_F(CheckPointViewTest, ReachingItMovesTheRestartPointReportsItsProgressAndRemovesIt) {
    CheckPointView* first = CheckPointView::create(record<ResourceCheckPoint>(R"({"progress": 40, "position": {"x": 600, "y": 900}})").get());
    CheckPointView* twin = CheckPointView::create(record<ResourceCheckPoint>(R"({"progress": 40, "position": {"x": 900, "y": 900}})").get());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(twin, nullptr);
    level->addChild(first, 1);
    level->addChild(twin, 1);
    brisk::Retained<CheckPointView> keepFirst(first), keepTwin(twin);  // looked at after they left
    // The radius is 64 points and the body is measured in units of 96 points, so the shape holds
    // about 0.667.
    EXPECT_FLOAT_EQ(first->getBody()->GetFixtureList()->GetShape()->m_radius, 64.0f / 96.0f);
    ballAt(600, 900);
    EXPECT_EQ(events.lines, std::vector<std::string>{"checkPoint 40"});
    EXPECT_EQ(level->getRestartPoint(), brisk::Vec2(600, 900));
    // The removal is only looked for after a frame has run, while the event and restart point are
    // checked straight after the contact.
    stage().frames(1);
    EXPECT_EQ(first->parent(), nullptr);
    ballAt(600, 900);  // gone: nothing more
    EXPECT_EQ(events.lines.size(), 1u);
    ballAt(900, 900);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"checkPoint 40", "checkPoint 40"})) << "same progress, same id";
    EXPECT_EQ(level->getRestartPoint(), brisk::Vec2(900, 900));
    EXPECT_EQ(CheckPointView::create(nullptr), nullptr);
}

}  // namespace
