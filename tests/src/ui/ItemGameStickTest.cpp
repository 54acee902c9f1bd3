/*
 * Checks the fixed and the moveable stick by feeding touches to the stage and comparing the
 * reports that come back. The fixture turns the stick's four callbacks into lines of text in one
 * list, so a test can check order, count and values together. A touch first has to be accepted,
 * then a direction begins a push, later moves update it, and a lifted finger, a lock or a second
 * finger ends it. The last test turns this around and lets a callback remove the stick while it is
 * still reporting.
 */
#include "ui/ItemGameStick.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/ItemGameStickMoveable.h"
#include "tests/src/support/DestructionProbe.h"
#include "tests/src/support/KitWorld.h"

namespace {

using brisk::Vec2;

// Sticks on the 720 x 1280 stage, driven by real touches through the input router. The base picture is
// 200 x 200 (centre (100, 100) in the stick's space), the knob 20 x 20.
class ItemGameStickTest : public kittest::KitWorld {
protected:
    // One colour each gives one frame each, stick_0.png and knob_0.png; the base size fixes the
    // centre that the expected values are worked out from.
    void SetUp() override {
        KitWorld::SetUp();
        addAtlas("stick", 200, 200, {0xff0000ffu});
        addAtlas("knob", 20, 20, {0xffffffffu});
    }
    // Records every report as text.
    void record(ItemGameStick* stick) {
        // The callbacks hold the fixture's pointer and append to events, so the list grows in the
        // order in which the stick reports.
        stick->setOnTouchBegan([this] { events.push_back("touch"); });
        stick->setOnPushBegan([this](const Vec2& d, float s) { events.push_back("began " + describe(d, s)); });
        stick->setOnPushMoved([this](const Vec2& d, float s) { events.push_back("moved " + describe(d, s)); });
        stick->setOnPushEnded([this] { events.push_back("ended"); });
    }
    // Two decimals hide float noise, so 0.5999 and 0.6 both read 0.60 and reports can be compared
    // as text. snprintf cuts text that would not fit the buffer.
    static std::string describe(const Vec2& d, float s) {
        char text[64];
        std::snprintf(text, sizeof text, "%.2f,%.2f %.2f", d.x, d.y, s);
        return text;
    }
    // A fixed stick whose node space starts at scene (200, 200).
    ItemGameStick* fixedStick() {
        // 100 is the push radius, at which strength reaches 1; 200 is the touch radius, beyond
        // which a touch is refused. Centring the 200 x 200 base on (300, 300) puts its lower left
        // corner at (200, 200).
        ItemGameStick* stick = ItemGameStick::create("stick_0.png", "knob_0.png", 100.0f, 200.0f);
        stick->setPosition(300, 300);
        scene()->addChild(stick);
        record(stick);
        return stick;
    }
    // Turns a point in the stick's space into a scene point, valid while the stick stays where
    // fixedStick put it: at(250, 100) is scene (450, 300).
    static Vec2 at(float x, float y) { return Vec2(200 + x, 200 + y); }

    std::vector<std::string> events;
};

TEST_F(ItemGameStickTest, DirectionAndStrength) {
    ItemGameStick* stick = fixedStick();
    // The finger is (150, 0) from the centre, past the radius of 100, so strength stops at 1 and
    // the knob stops at x 200.
    stage().touchBegin(1, at(250, 100));
    EXPECT_EQ(events, std::vector<std::string>{"began 1.00,0.00 1.00"});
    // The report comes at once with the touch; the knob's place and light are read after a frame
    // has run.
    stage().frames(1);
    EXPECT_TRUE(stick->getKnob()->position().nearlyEquals(Vec2(200, 100)));
    EXPECT_FLOAT_EQ(stick->getKnob()->getLightMultiple(), 1.6f);
    // The offset is (30, 40) with length 50, so the direction is (30/50, 40/50) = (0.60, 0.80) and
    // the strength 50/100 = 0.50.
    stage().touchMove(1, at(130, 140));
    EXPECT_EQ(events.back(), "moved 0.60,0.80 0.50");
    stage().touchEnd(1, at(130, 140));
    EXPECT_EQ(events.back(), "ended");
    stage().frames(1);
    EXPECT_TRUE(stick->getKnob()->position().nearlyEquals(Vec2(100, 100)));
    EXPECT_FLOAT_EQ(stick->getKnob()->getLightMultiple(), 1.0f);
}

TEST_F(ItemGameStickTest, ATouchAtTheCentreWaitsForAMoveBeyondTheDeadZone) {
    ItemGameStick* stick = fixedStick();
    // At the exact centre there is no direction to report, so the touch is accepted and the stick
    // waits.
    stage().touchBegin(1, at(100, 100));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(stick->isWaiting());
    stage().touchMove(1, at(100.5f, 100.5f));  // within a point of the start: ignored
    EXPECT_TRUE(events.empty());
    // The first move beyond the dead zone reports as began, not moved: 10/100 gives 0.10, and the
    // next move gives 20/100 = 0.20.
    stage().touchMove(1, at(110, 100));
    stage().touchMove(1, at(120, 100));
    EXPECT_EQ(events, (std::vector<std::string>{"began 1.00,0.00 0.10", "moved 1.00,0.00 0.20"}));
}

TEST_F(ItemGameStickTest, TouchesOutsideTheTouchRadiusOrAtTheEdgeAreRefused) {
    fixedStick();
    stage().touchBegin(1, at(100, 350));  // 250 from the centre
    // This point is 99.5 from the centre, well inside the touch radius, so the refusal must come
    // from the rule for points near the edge.
    stage().touchBegin(2, at(0.5f, 100));  // 0.5 squared is below 1
    EXPECT_TRUE(events.empty());
}

TEST_F(ItemGameStickTest, FixedAndMoveableSticksTreatPointsNearTheEdgeDifferently) {
    ItemGameStick* stick = fixedStick();
    // Starts a push and leaves one event; the move to x 0.5 then falls under the edge rule and
    // adds none.
    stage().touchBegin(1, at(150, 100));
    stage().touchMove(1, at(0.5f, 50));
    EXPECT_EQ(events.size(), 1u);  // the fixed stick ignored the move
    stage().touchEnd(1, at(0.5f, 50));
    // The fixed stick has to go before the next part, since it covers the same place and would
    // compete for the touch.
    stick->removeFromParent();
    events.clear();

    ItemGameStickMoveable* moveable =
        ItemGameStickMoveable::create(brisk::Rect(0, 0, 720, 1280), "stick_0.png", "knob_0.png", 100.0f);
    moveable->setPosition(300, 300);
    scene()->addChild(moveable);
    record(moveable);
    stage().touchBegin(1, Vec2(300, 300));  // jumps under the finger: centre stays at the finger
    EXPECT_EQ(events, std::vector<std::string>{"touch"});
    // A stick's position is its centre; taking away half the base size gives the origin of its
    // space, so the next move hits the same inner point (0.5, 50) as before.
    const Vec2 origin = moveable->position() - Vec2(100, 100);
    stage().touchMove(1, origin + Vec2(0.5f, 50));
    ASSERT_EQ(events.size(), 2u);
    // Just the kind of report is compared, as the direction is an awkward fraction: the offset
    // (-99.5, -50) has a length of about 111.
    EXPECT_EQ(events.back().substr(0, 5), "began");
}

TEST_F(ItemGameStickTest, MoveableStickFollowsPastItsRadiusAndGoesBackToRest) {
    // The area's y counts down from the top of the stage: 640 to 1280 there is scene y 640 down to
    // 0, which is why a touch at 1000 is refused and one at 300 accepted.
    ItemGameStickMoveable* stick =
        ItemGameStickMoveable::create(brisk::Rect(0, 640, 720, 640), "stick_0.png", "knob_0.png", 100.0f);
    stick->setRestPosition(Vec2(150, 150));
    stick->setPosition(150, 150);
    scene()->addChild(stick);
    record(stick);

    stage().touchBegin(1, Vec2(400, 1000));  // the upper half of the scene is outside the area
    EXPECT_TRUE(events.empty());
    // A touch inside the area brings the stick's centre to the finger, and base and knob both fade
    // while it is held.
    stage().touchBegin(2, Vec2(400, 300));
    EXPECT_TRUE(stick->position().nearlyEquals(Vec2(400, 300)));
    EXPECT_EQ(stick->opacity(), 95);
    EXPECT_EQ(stick->getKnob()->opacity(), 95);
    // The stick moves the missing 30 after the finger, to x 430, which leaves the knob exactly one
    // radius right of the centre, at (200, 100) in the stick's space.
    stage().touchMove(2, Vec2(530, 300));  // 130 right: 30 past the radius
    EXPECT_EQ(events.back(), "began 1.00,0.00 1.00");
    EXPECT_TRUE(stick->position().nearlyEquals(Vec2(430, 300)));
    EXPECT_TRUE(stick->getKnobPosition().nearlyEquals(Vec2(200, 100)));
    // The stick is back at the rest position set above at once, without waiting for a frame.
    stage().touchEnd(2, Vec2(530, 300));
    EXPECT_EQ(events.back(), "ended");
    EXPECT_TRUE(stick->position().nearlyEquals(Vec2(150, 150)));
    EXPECT_EQ(stick->opacity(), 255);
}

TEST_F(ItemGameStickTest, ASecondFingerEndsThePushAndIsRefused) {
    ItemGameStickMoveable* stick =
        ItemGameStickMoveable::create(brisk::Rect(0, 0, 720, 1280), "stick_0.png", "knob_0.png", 100.0f);
    // No position or rest position is set, so the stick starts at (0, 0) and goes back there when
    // the push ends.
    scene()->addChild(stick);
    record(stick);
    stage().touchBegin(1, Vec2(300, 300));
    stage().touchMove(1, Vec2(350, 300));
    // Drops the first finger's touch and began reports, so that the list shows just what the
    // second finger causes.
    events.clear();
    stage().touchBegin(2, Vec2(500, 500));
    EXPECT_EQ(events, std::vector<std::string>{"ended"});
    EXPECT_FALSE(stick->isHeld());
    EXPECT_TRUE(stick->position().nearlyEquals(Vec2(0, 0)));
    // The second finger did not take over: its move adds nothing after the single ended report.
    stage().touchMove(2, Vec2(520, 500));
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(ItemGameStickTest, LockingEndsThePushOnceAndIgnoresLaterMoves) {
    ItemGameStick* stick = fixedStick();
    stage().touchBegin(1, at(150, 100));
    // The lock itself ends the running push. Finger 1 is still down, so its move and lift must not
    // report ended again, and touch 2 must not start a push while the lock holds.
    stick->lockControl();
    EXPECT_EQ(events.back(), "ended");
    const std::size_t count = events.size();
    stage().touchMove(1, at(160, 100));
    stage().touchEnd(1, at(160, 100));
    stage().touchBegin(2, at(150, 100));
    EXPECT_EQ(events.size(), count);
    stick->unlockControl();
    stage().touchBegin(3, at(150, 100));
    EXPECT_EQ(events.size(), count + 1);
}

TEST_F(ItemGameStickTest, HandGuideAndEmptyCallbacks) {
    addAtlas("guide", 30, 30, {0xff00ff00u});
    ItemGameStickMoveable* stick =
        ItemGameStickMoveable::create(brisk::Rect(0, 0, 720, 1280), "stick_0.png", "knob_0.png", 100.0f);
    scene()->addChild(stick);
    // Taken before the guides, so the stick's own children do not matter to the counts that
    // follow.
    const std::size_t plain = stick->childCount();
    stick->stick_HandGuide(1.0f);
    stick->stick_HandGuide(-1.0f);
    EXPECT_EQ(stick->childCount(), plain + 2);
    stage().frames(40);
    // Calling an empty std::function throws, so the touch below passes only if the stick tests its
    // callbacks first.
    stick->setOnPushBegan({});
    stick->setOnTouchBegan({});
    stick->setOnPushEnded({});
    stage().touchBegin(1, Vec2(300, 300));  // empty callbacks are skipped
    EXPECT_EQ(stick->childCount(), plain + 1);  // only the latest hand goes
    EXPECT_FALSE(stick->isHandGuideShowing());
    stage().touchEnd(1, Vec2(300, 300));
}

TEST_F(ItemGameStickTest, MissingFramesFailAndAStickThatLeftTheSceneStaysDeaf) {
    // One missing picture is enough to fail: the base exists here and the knob does not.
    EXPECT_EQ(ItemGameStick::create("stick_0.png", "no-knob.png", 100.0f, 200.0f), nullptr);
    EXPECT_EQ(ItemGameStick::createWithPicture("none.png", "none.png", 100.0f, 200.0f), nullptr);
    ItemGameStick* stick = fixedStick();
    // The extra hold keeps the stick alive between leaving the scene and being added again;
    // release gives it back. Being added again does not make the stick listen again.
    stick->retain();
    stick->removeFromParent();
    scene()->addChild(stick);
    stick->release();
    stage().touchBegin(1, at(150, 100));
    EXPECT_TRUE(events.empty());
}

// Every report may remove the stick (the page closes): the stick finishes its own work on a live
// node and is freed afterwards.
TEST_F(ItemGameStickTest, EachReportMayRemoveTheStick) {
    enum class Report { TouchBegan, PushBegan, PushMoved, PushEnded };
    // act has to send the touches that lead to the report named by remover. The stick may be gone
    // once that report has come, so act must not use the pointer afterwards.
    struct Case {
        const char* name;
        bool moveable;
        Report remover;
        std::function<void(kittest::KitStage&, ItemGameStick*)> act;
    };
    // A moveable stick is touched at its centre, so its push needs a further move of 50; a fixed
    // stick touched 50 off its centre begins at once.
    const std::vector<Case> cases = {
        {"fixed: push began", false, Report::PushBegan,
         [](kittest::KitStage& s, ItemGameStick*) { s.touchBegin(1, Vec2(350, 300)); }},
        {"fixed: push moved", false, Report::PushMoved,
         [](kittest::KitStage& s, ItemGameStick*) {
             s.touchBegin(1, Vec2(350, 300));
             s.touchMove(1, Vec2(370, 300));
         }},
        {"fixed: push ended by the finger", false, Report::PushEnded,
         [](kittest::KitStage& s, ItemGameStick*) {
             s.touchBegin(1, Vec2(350, 300));
             s.touchEnd(1, Vec2(350, 300));
         }},
        {"fixed: push ended by the lock", false, Report::PushEnded,
         [](kittest::KitStage& s, ItemGameStick* stick) {
             s.touchBegin(1, Vec2(350, 300));
             stick->lockControl();
         }},
        {"moveable: touch began", true, Report::TouchBegan,
         [](kittest::KitStage& s, ItemGameStick*) { s.touchBegin(1, Vec2(300, 300)); }},
        {"moveable: push began", true, Report::PushBegan,
         [](kittest::KitStage& s, ItemGameStick*) {
             s.touchBegin(1, Vec2(300, 300));
             s.touchMove(1, Vec2(350, 300));
         }},
        {"moveable: push ended by the finger", true, Report::PushEnded,
         [](kittest::KitStage& s, ItemGameStick*) {
             s.touchBegin(1, Vec2(300, 300));
             s.touchMove(1, Vec2(350, 300));
             s.touchEnd(1, Vec2(350, 300));
         }},
        {"moveable: push ended by a second finger", true, Report::PushEnded,
         [](kittest::KitStage& s, ItemGameStick*) {
             s.touchBegin(1, Vec2(300, 300));
             s.touchMove(1, Vec2(350, 300));
             s.touchBegin(2, Vec2(500, 500));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh stick for each round, because the one before was destroyed by its own callback.
        ItemGameStick* stick =
            c.moveable ? ItemGameStickMoveable::create(brisk::Rect(0, 0, 720, 1280), "stick_0.png", "knob_0.png", 100.0f)
                       : ItemGameStick::create("stick_0.png", "knob_0.png", 100.0f, 200.0f);
        ASSERT_NE(stick, nullptr);
        stick->setPosition(300, 300);
        scene()->addChild(stick);
        // The flag is read through gone, which stays readable after the stick is destroyed.
        const auto gone = kittest::DestructionProbe::attachTo(stick);
        stage().frames(1);  // the scene is the stick's only holder now
        int removals = 0;
        // The reference to removals holds because the stick dies within this round.
        // removeFromParent drops the scene's hold while the stick's own callback is still running,
        // so the stick must stay alive by itself until it has finished.
        auto remove = [stick, &removals] {
            ++removals;
            stick->removeFromParent();
        };
        // The began and moved reports pass direction and strength, so they need a wrapper that
        // drops the arguments; the other two take remove as it is.
        switch (c.remover) {
            case Report::TouchBegan: stick->setOnTouchBegan(remove); break;
            case Report::PushBegan: stick->setOnPushBegan([remove](const Vec2&, float) { remove(); }); break;
            case Report::PushMoved: stick->setOnPushMoved([remove](const Vec2&, float) { remove(); }); break;
            case Report::PushEnded: stick->setOnPushEnded(remove); break;
        }
        c.act(stage(), stick);
        // Exactly one removal rules out a repeated report, and the set flag shows that no hold on
        // the stick was left behind.
        EXPECT_EQ(removals, 1);
        EXPECT_TRUE(*gone);
        // Lifts both fingers, even if one is already up or was never down, so the next round
        // starts with no touch open.
        stage().touchEnd(1, Vec2(300, 300));
        stage().touchEnd(2, Vec2(500, 500));
    }
}

}  // namespace
