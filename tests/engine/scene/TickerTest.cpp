#include "engine/scene/Ticker.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/actions/ActionRunner.h"
#include "engine/actions/Delay.h"
#include "engine/scene/Node.h"
#include "tests/engine/StageFixture.h"

namespace brisk {
namespace {

constexpr float kStep = 1.0f / 60.0f;

// A node that records its updates into a shared log.
class LoggingNode : public Node {
public:
    std::vector<std::string>* log = nullptr;
    std::string label;
    int updates = 0;
    float lastDt = 0.0f;

    void update(float dt) override {
        ++updates;
        lastDt = dt;
        if (log != nullptr) log->push_back(label);
    }
    void memberStep(float) { ++memberCalls; }
    void otherStep(float) { ++otherCalls; }
    int memberCalls = 0;
    int otherCalls = 0;
};

class TickerTest : public StageFixture {
protected:
    LoggingNode* addLoggingNode(Node* parent, const std::string& label) {
        auto* node = createInitialised<LoggingNode>();
        node->log = &log;
        node->label = label;
        parent->addChild(node);
        return node;
    }
    std::vector<std::string> log;
};

TEST_F(TickerTest, UpdatesRunByPriorityThenSchedulingOrder) {
    Scene* scene = runNewScene();
    addLoggingNode(scene, "p5")->scheduleUpdate(5);
    addLoggingNode(scene, "a0")->scheduleUpdate(0);
    addLoggingNode(scene, "m1")->scheduleUpdate(-1);
    addLoggingNode(scene, "b0")->scheduleUpdate(0);
    addLoggingNode(scene, "c0")->scheduleUpdate();
    runFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"m1", "a0", "b0", "c0", "p5"}));
}

TEST_F(TickerTest, ReschedulingReplacesInsteadOfDoubling) {
    Scene* scene = runNewScene();
    LoggingNode* node = addLoggingNode(scene, "n");
    node->scheduleUpdate(0);
    node->scheduleUpdate(0);
    int calls = 0;
    node->schedule([&](float) { ++calls; }, "tick", 0.0f);
    node->schedule([&](float) { ++calls; }, "tick", 0.5f);  // replaces: now every half second
    node->schedule(&LoggingNode::memberStep, 0.0f);
    node->schedule(&LoggingNode::memberStep, 0.0f);
    EXPECT_EQ(stage().ticker().entryCount(), 3u + 1u);  // + the stage's action runner
    runFrames(30);
    EXPECT_EQ(node->updates, 30);
    EXPECT_EQ(node->memberCalls, 30);
    EXPECT_EQ(calls, 1);
}

struct IntervalCase {
    float interval;
    std::uint32_t times;
    float delay;
    int frames;
    int expectedCalls;
};

class TickerIntervalTest : public TickerTest, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(TickerIntervalTest, CallsFollowIntervalTimesAndDelayWithFixedSteps) {
    const IntervalCase& c = GetParam();
    Scene* scene = runNewScene();
    int calls = 0;
    scene->schedule([&](float) { ++calls; }, "timer", c.interval, c.times, c.delay);
    runFrames(c.frames, kStep);
    EXPECT_EQ(calls, c.expectedCalls);
    bool finite = c.times != Ticker::kForever && calls == static_cast<int>(c.times);
    EXPECT_EQ(scene->isScheduled("timer"), !finite);
}

INSTANTIATE_TEST_SUITE_P(Table, TickerIntervalTest,
                         ::testing::Values(IntervalCase{0.0f, Ticker::kForever, 0.0f, 10, 10},   // every tick
                                           IntervalCase{0.1f, Ticker::kForever, 0.0f, 60, 10},   // 6 ticks each
                                           IntervalCase{0.1f, Ticker::kForever, 0.0f, 5, 0},
                                           IntervalCase{0.1f, 3, 0.0f, 60, 3},                    // times caps
                                           IntervalCase{0.0f, 1, 0.5f, 29, 0},                    // once, delayed
                                           IntervalCase{0.0f, 1, 0.5f, 30, 1},
                                           IntervalCase{0.25f, 2, 0.5f, 44, 1},                  // delay, then interval
                                           IntervalCase{0.25f, 2, 0.5f, 45, 2},
                                           IntervalCase{0.48f, Ticker::kForever, 0.0f, 58, 2}));

TEST_F(TickerTest, StepReceivesTimeSinceItLastRanScaledByTimeScale) {
    Scene* scene = runNewScene();
    float seen = 0.0f;
    scene->schedule([&](float dt) { seen = dt; }, "timer", 0.1f);
    stage().ticker().setTimeScale(2.0f);
    runFrames(3, kStep);  // 3 * 2/60 = 0.1 s of game time
    EXPECT_NEAR(seen, 0.1f, 1e-5f);
}

TEST_F(TickerTest, OneShotWithZeroDelayScheduledInsideAStepRunsOnTheNextTick) {
    Scene* scene = runNewScene();
    std::vector<std::string> events;
    scene->schedule(
        [&](float) {
            events.push_back("outer");
            scene->scheduleOnce([&](float) { events.push_back("once"); }, 0.0f, "once");
        },
        "outer", 0.0f, 1);
    runFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"outer"}));
    runFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"outer", "once"}));
    runFrames(3);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(TickerTest, StepMayUnscheduleItselfAndOthersOfTheSamePass) {
    Scene* scene = runNewScene();
    LoggingNode* first = addLoggingNode(scene, "first");
    LoggingNode* second = addLoggingNode(scene, "second");
    int firstCalls = 0;
    first->schedule(
        [&](float) {
            ++firstCalls;
            first->unschedule("self");
            second->unscheduleUpdate();
            second->unschedule(&LoggingNode::otherStep);
        },
        "self");
    second->scheduleUpdate();
    second->schedule(&LoggingNode::otherStep);
    // The update pass runs before timers, so second's update already ran in frame 1.
    runFrames(3);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(second->updates, 1);
    EXPECT_EQ(second->otherCalls, 0);
    EXPECT_FALSE(second->isScheduled(&LoggingNode::otherStep));
}

TEST_F(TickerTest, StepMayRemoveAndDestroyItsOwnNode) {
    Scene* scene = runNewScene();
    int childrenBefore = 0;
    {
        LoggingNode* doomed = addLoggingNode(scene, "doomed");
        drain();  // only the scene holds it now
        doomed->schedule([doomed](float) { doomed->removeFromParent(); }, "die");
        doomed->scheduleUpdate();
        childrenBefore = static_cast<int>(scene->childCount());
    }
    runFrames(2);
    EXPECT_EQ(childrenBefore, 1);
    EXPECT_EQ(scene->childCount(), 0u);
    // Its schedules went with it (only the action runner's update is left).
    EXPECT_EQ(stage().ticker().entryCount(), 1u);
}

// A node that leaves the scene inside its own step and then schedules and starts actions again (as a
// launcher that breaks in its own shot and then rearms its countdown) must take all of it along when
// it is destroyed: nothing may outlive it and run on freed memory.
TEST_F(TickerTest, NodeDestroyedAfterReschedulingWhileDetachedLeavesNoEntryBehind) {
    Scene* scene = runNewScene();
    const std::size_t entriesBefore = stage().ticker().entryCount();
    const std::size_t actionsBefore = stage().actionRunner().totalActionCount();
    int rearmedCalls = 0;
    {
        LoggingNode* doomed = addLoggingNode(scene, "doomed");
        drain();
        doomed->scheduleOnce(
            [doomed, &rearmedCalls](float) {
                doomed->removeFromParent();  // the scene held the last reference but the step holds one
                doomed->schedule([&rearmedCalls](float) { ++rearmedCalls; }, "rearm", 0.1f);
                doomed->scheduleUpdate();
                doomed->runAction(Delay::create(5.0f));
            },
            0.0f, "shot");
    }
    runFrames(3);
    EXPECT_EQ(scene->childCount(), 0u);
    EXPECT_EQ(rearmedCalls, 0);
    EXPECT_EQ(stage().ticker().entryCount(), entriesBefore);
    EXPECT_EQ(stage().actionRunner().totalActionCount(), actionsBefore);
}

// A node destroyed inside the tick frees its place in the ticker, and a node created in the same
// step may take that place: the dead node's entries must neither run nor pass to the newcomer.
TEST_F(TickerTest, NodeCreatedInTheStepThatDestroysAnotherGetsNoneOfItsEntries) {
    Scene* scene = runNewScene();
    LoggingNode* killer = addLoggingNode(scene, "killer");
    LoggingNode* doomed = addLoggingNode(scene, "doomed");
    drain();
    int doomedTimerCalls = 0;
    LoggingNode* newcomer = nullptr;
    killer->scheduleOnce(
        [&, doomed](float) {
            doomed->removeFromParent(false);  // no cleanup: only the destructor unschedules
            newcomer = addLoggingNode(scene, "newcomer");
            newcomer->scheduleUpdate(5);
        },
        0.0f, "kill");
    doomed->scheduleUpdate(5);
    doomed->schedule([&](float) { ++doomedTimerCalls; }, "timer");  // runs after "kill"
    runFrames(1);  // updates first: the doomed node updates once, then the timers kill it
    EXPECT_EQ(log, (std::vector<std::string>{"doomed"}));
    EXPECT_EQ(doomedTimerCalls, 0);
    ASSERT_NE(newcomer, nullptr);
    runFrames(2);
    EXPECT_EQ(newcomer->updates, 2);
    EXPECT_EQ(doomedTimerCalls, 0);
    EXPECT_FALSE(newcomer->isScheduled("timer"));
    EXPECT_EQ(stage().ticker().entryCount(), 1u + 1u);  // the newcomer's update and the action runner
}

// Replacing and dropping schedules many times between ticks keeps exactly the last of each, and a
// one-shot that schedules itself again under its own key keeps running.
TEST_F(TickerTest, ManyReplacementsBetweenTicksLeaveTheLastScheduleOnly) {
    Scene* scene = runNewScene();
    LoggingNode* node = addLoggingNode(scene, "n");
    std::vector<int> calls(3, 0);
    for (int round = 0; round < 500; ++round) {
        node->scheduleUpdate(round % 7);
        node->schedule([&calls, round](float) { ++calls[round == 499 ? 0 : 1]; }, "latest");
        node->schedule([&calls](float) { ++calls[2]; }, "dropped");
        node->unschedule("dropped");
        if (round % 2 == 0) node->unscheduleUpdate();
    }
    EXPECT_EQ(stage().ticker().entryCount(), 3u);  // update, "latest", the action runner
    std::function<void(float)> again = [&](float) {
        ++node->memberCalls;
        node->scheduleOnce(again, 0.0f, "again");
    };
    node->scheduleOnce(again, 0.0f, "again");
    runFrames(4);
    EXPECT_EQ(node->updates, 4);
    EXPECT_EQ(calls, (std::vector<int>{4, 0, 0}));
    EXPECT_EQ(node->memberCalls, 4);
    EXPECT_TRUE(node->isScheduled("again"));
}

TEST_F(TickerTest, SchedulesRunOnlyWhileTheNodeIsInTheRunningSceneAndNotPaused) {
    Scene* scene = runNewScene();
    Retained<Node> held(Node::create());  // frames drain the pool
    Node* loose = held.get();
    int looseCalls = 0;
    loose->schedule([&](float) { ++looseCalls; }, "tick");
    runFrames(2);
    EXPECT_EQ(looseCalls, 0);
    scene->addChild(loose);
    runFrames(2);
    EXPECT_EQ(looseCalls, 2);
    loose->pause();
    runFrames(2);
    EXPECT_EQ(looseCalls, 2);
    loose->resume();
    runFrames(1);
    EXPECT_EQ(looseCalls, 3);
    loose->removeFromParent(false);  // no cleanup: the schedule stays but sleeps
    runFrames(2);
    EXPECT_EQ(looseCalls, 3);
    EXPECT_TRUE(loose->isScheduled("tick"));
}

TEST_F(TickerTest, CleanupAndDestructionRemoveEverySchedule) {
    Scene* scene = runNewScene();
    LoggingNode* node = addLoggingNode(scene, "n");
    node->scheduleUpdate();
    node->schedule(&LoggingNode::memberStep, 0.2f);
    node->schedule([](float) {}, "key");
    EXPECT_EQ(stage().ticker().entryCount(), 4u);
    node->removeFromParent(true);
    EXPECT_EQ(stage().ticker().entryCount(), 1u);

    LoggingNode* other = addLoggingNode(scene, "o");
    other->schedule([](float) {}, "key");
    drain();
    other->removeFromParent(false);  // last reference gone without cleanup
    EXPECT_EQ(stage().ticker().entryCount(), 1u);
}

TEST_F(TickerTest, MemberStepsAreKeyedByTheMemberFunction) {
    Scene* scene = runNewScene();
    LoggingNode* node = addLoggingNode(scene, "n");
    node->schedule(&LoggingNode::memberStep);
    node->schedule(&LoggingNode::otherStep);
    EXPECT_TRUE(node->isScheduled(&LoggingNode::memberStep));
    node->unschedule(&LoggingNode::memberStep);
    EXPECT_FALSE(node->isScheduled(&LoggingNode::memberStep));
    EXPECT_TRUE(node->isScheduled(&LoggingNode::otherStep));
    runFrames(2);
    EXPECT_EQ(node->memberCalls, 0);
    EXPECT_EQ(node->otherCalls, 2);
}

}  // namespace
}  // namespace brisk
