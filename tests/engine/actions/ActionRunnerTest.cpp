/*
 * Runs actions on nodes of a live stage and checks the nodes after a known number of ticks. A test
 * attaches an action with runAction, lets runFrames drive the stage, whose action runner steps the
 * action, and then reads the node's properties and the action counts. The cases cover the time
 * arithmetic of tweens and their combinations, and changes made to nodes and actions from inside a
 * step. Tests that need a removal to destroy a node call drain first, since a new node is also
 * held by the drain pool. The fixture's teardown adds a leak check to each test.
 */
#include "engine/actions/ActionRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Delay.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/actions/Speed.h"
#include "engine/actions/Tween.h"
#include "engine/base/Assert.h"
#include "engine/base/Log.h"
#include "tests/engine/StageFixture.h"

namespace brisk {
namespace {

// Sixty of these make a second, so a duration times 60 gives the frames an action takes.
constexpr float kStep = 1.0f / 60.0f;

class ActionRunnerTest : public StageFixture {
protected:
    // The pointer is borrowed: the parent keeps the node alive, and after a drain, removing it
    // from the parent can destroy it.
    Node* addNode(Node* parent) {
        Node* node = Node::create();
        parent->addChild(node);
        return node;
    }
};

TEST_F(ActionRunnerTest, TagsFindAndStopActionsAndCountsFollow) {
    Scene* scene = runNewScene();
    Node* node = addNode(scene);
    Action* move = node->runAction(Tween::moveBy(1, {10, 0}));
    move->setTag(7);
    Action* fade = node->runAction(Tween::fadeOut(1));
    fade->setTag(7);
    node->runAction(Tween::rotateBy(1, 90))->setTag(8);
    EXPECT_EQ(node->runningActionCount(), 3u);
    // Two actions share tag 7; the lookup gives the one added first, and stopActionByTag removes
    // one match at a time.
    EXPECT_EQ(node->actionByTag(7), move);
    node->stopActionByTag(7);
    EXPECT_EQ(node->actionByTag(7), fade);
    node->stopAllActionsByTag(7);
    EXPECT_EQ(node->actionByTag(7), nullptr);
    EXPECT_EQ(node->runningActionCount(), 1u);
    node->stopAllActions();
    EXPECT_EQ(node->runningActionCount(), 0u);
    EXPECT_EQ(stage().actionRunner().totalActionCount(), 0u);
}

TEST_F(ActionRunnerTest, ActionsStandStillOutsideTheRunningSceneAndWhilePaused) {
    Scene* scene = runNewScene();
    Retained<Node> loose(Node::create());
    loose->runAction(Tween::moveBy(1, {60, 0}));
    runFrames(10, kStep);
    EXPECT_EQ(loose->positionX(), 0.0f);
    scene->addChild(loose.get());
    runFrames(10, kStep);
    // The move covers 1 unit a frame. The ten frames spent outside the scene did not count, or
    // this would be 20.
    EXPECT_NEAR(loose->positionX(), 10.0f, 1e-3f);
    loose->pause();
    runFrames(10, kStep);
    EXPECT_NEAR(loose->positionX(), 10.0f, 1e-3f);
    loose->resume();
    runFrames(50, kStep);
    // Ten frames before the pause and fifty after it make the full second; a finished tween lands
    // on its exact end.
    EXPECT_EQ(loose->positionX(), 60.0f);
}

TEST_F(ActionRunnerTest, CleanupAndDestructionRemoveTheNodesActions) {
    Scene* scene = runNewScene();
    Node* node = addNode(scene);
    node->runAction(Tween::moveBy(1, {60, 0}));
    node->removeFromParent(true);
    EXPECT_EQ(stage().actionRunner().totalActionCount(), 0u);

    Node* other = addNode(scene);
    other->runAction(RepeatForever::create(Tween::rotateBy(1, 360)));
    drain();
    other->removeFromParent(false);  // the last reference: destroyed without cleanup
    EXPECT_EQ(stage().actionRunner().totalActionCount(), 0u);
    // Two more ticks would reach the freed node if the runner still listed it.
    runFrames(2);
}

TEST_F(ActionRunnerTest, ACallMayRemoveItsOwnNodeAndAnAncestorWithTheLastReference) {
    Scene* scene = runNewScene();
    Node* grandparent = addNode(scene);
    Node* parent = addNode(grandparent);
    Node* node = addNode(parent);
    drain();  // the tree holds the only references now
    std::vector<std::string> events;
    // The move takes six frames, then the call removes the whole branch that holds its own node.
    // The closure still has to live until it returns, since it uses events once more after the
    // removal, so the action must be kept alive while it is being stepped.
    node->runAction(Sequence::create({Tween::moveBy(0.1f, {5, 0}), Instant::call([&] {
                                          events.push_back("call");
                                          grandparent->removeFromParent();
                                          events.push_back("after");
                                      }),
                                      Instant::call([&] { events.push_back("never"); })}));
    runFrames(10, kStep);
    EXPECT_EQ(events, (std::vector<std::string>{"call", "after"}));
    EXPECT_EQ(scene->childCount(), 0u);
    EXPECT_EQ(stage().actionRunner().totalActionCount(), 0u);
}

TEST_F(ActionRunnerTest, ACallMayDestroyAnotherNodeWhoseActionsWouldStepLaterInTheTick) {
    // The second node steps through its slots; the third, running one move, as data without being
    // held: both are gone before their turn.
    Scene* scene = runNewScene();
    Node* first = addNode(scene);
    Node* second = addNode(scene);
    Node* third = addNode(scene);
    drain();
    int secondCalls = 0;
    // The nodes are captured as plain pointers, so the closure holds no reference; after the
    // drain, each removal takes away the node's last owner while the tick is still under way. The
    // first node got its action first and steps first.
    first->runAction(Instant::call([second, third] {
        second->removeFromParent();
        third->removeFromParent();
    }));
    second->runAction(Instant::call([&] { ++secondCalls; }));
    second->runAction(Tween::moveBy(1, {1, 1}));
    third->runAction(RepeatForever::create(Tween::moveBy(1, {1, 1})));
    runFrames(3);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(scene->childCount(), 1u);
    EXPECT_EQ(stage().actionRunner().totalActionCount(), 0u);
}

TEST_F(ActionRunnerTest, RemoveSelfInASequenceEndsTheSequence) {
    Scene* scene = runNewScene();
    Node* node = addNode(scene);
    int calls = 0;
    node->runAction(Sequence::create({Tween::fadeOut(0.2f), Instant::removeSelf(), Instant::call([&] { ++calls; })}));
    runFrames(20, kStep);
    EXPECT_EQ(scene->childCount(), 0u);
    EXPECT_EQ(calls, 0);  // cleanup stopped the rest of the sequence
}

TEST_F(ActionRunnerTest, ActionStartedDuringAStepFirstStepsOnTheNextTick) {
    Scene* scene = runNewScene();
    Node* node = addNode(scene);
    // The call fires in the first tick and adds a move two frames long. The position after each
    // tick is 0, 5 and 10; were the new action stepped in the tick that adds it, it would be 5, 10
    // and 10.
    node->runAction(Instant::call([node] { node->runAction(Tween::moveBy(kStep * 2, {10, 0})); }));
    runFrames(1, kStep);
    EXPECT_EQ(node->positionX(), 0.0f);
    runFrames(1, kStep);
    EXPECT_NEAR(node->positionX(), 5.0f, 1e-3f);
    runFrames(1, kStep);
    EXPECT_EQ(node->positionX(), 10.0f);
}

// A call that stops every action of its node and starts a new one: the old ones never step again and
// the new one first steps on the next tick.
TEST_F(ActionRunnerTest, CallThatStopsItsNodesActionsAndStartsAnotherHandsOverCleanly) {
    Scene* scene = runNewScene();
    Node* node = addNode(scene);
    Node* other = addNode(scene);
    node->runAction(Instant::call([node] {
        // This also stops the call that is running, so its closure must outlive its own removal:
        // node is read again on the next line.
        node->stopAllActions();
        node->runAction(Tween::moveBy(kStep * 2, {10, 0}));
    }));
    node->runAction(Tween::moveBy(1, {0, 60}));
    // Steps in the same tick as the call, after it, and must not be skipped when the first node's
    // actions change: one frame takes it to 5.
    other->runAction(Tween::moveBy(kStep, {0, 5}));
    runFrames(1, kStep);
    EXPECT_EQ(node->positionX(), 0.0f);
    EXPECT_EQ(node->positionY(), 0.0f);
    EXPECT_EQ(other->positionY(), 5.0f);
    EXPECT_EQ(node->runningActionCount(), 1u);
    runFrames(2, kStep);
    EXPECT_EQ(node->positionX(), 10.0f);
    EXPECT_EQ(node->positionY(), 0.0f);
    EXPECT_EQ(stage().actionRunner().totalActionCount(), 0u);
}

TEST_F(ActionRunnerTest, SequenceRunsInTurnAndInstantsFireWhenReached) {
    Scene* scene = runNewScene();
    Node* node = addNode(scene);
    std::vector<float> callAt;
    // In frames: the place and the start of the move at 0, the call at 30, the hide at 45 after
    // the delay, and the end of the last move at 60.
    node->runAction(Sequence::create({Instant::place({100, 0}), Tween::moveBy(0.5f, {50, 0}),
                                      Instant::callWithNode([&](Node* n) { callAt.push_back(n->positionX()); }),
                                      Delay::create(0.25f), Instant::hide(), Tween::moveTo(0.25f, {0, 0})}));
    // Instants use up no time, so the first frame places the node at 100 and already moves it by
    // 50 / 30, to about 101.67.
    runFrames(1, kStep);
    EXPECT_NEAR(node->positionX(), 100.0f + 50.0f * kStep / 0.5f, 1e-3f);
    runFrames(29, kStep);
    EXPECT_EQ(callAt, (std::vector<float>{150.0f}));
    EXPECT_TRUE(node->isVisible());
    // Frame 46, one past the hide, so that rounding in the summed frame times does not decide the
    // result.
    runFrames(16, kStep);
    EXPECT_FALSE(node->isVisible());
    runFrames(14, kStep);
    EXPECT_EQ(node->position(), (Vec2{0, 0}));
    EXPECT_EQ(node->runningActionCount(), 0u);
}

TEST_F(ActionRunnerTest, SpawnRunsTogetherAndEachPartEndsAtItsOwnTime) {
    Scene* scene = runNewScene();
    Node* node = addNode(scene);
    Action* spawn = node->runAction(Spawn::create({Tween::moveTo(0.5f, {50, 0}), Tween::scaleTo(1.0f, 3.0f)}));
    // The longest part sets the length: the move ends at frame 30 while the scale, from 1 to 3, is
    // half way at 2.
    EXPECT_FLOAT_EQ(static_cast<Spawn*>(spawn)->duration(), 1.0f);
    runFrames(30, kStep);
    EXPECT_EQ(node->positionX(), 50.0f);
    EXPECT_NEAR(node->scale(), 2.0f, 1e-3f);
    runFrames(30, kStep);
    EXPECT_EQ(node->scale(), 3.0f);
}

TEST_F(ActionRunnerTest, RepeatRestartsTheActionTheGivenNumberOfTimes) {
    Scene* scene = runNewScene();
    Node* node = addNode(scene);
    int calls = 0;
    // Each round is 15 frames and moves on from where the last one ended, giving 10, 20, 30. The
    // 120 frames have room for eight rounds, so a count of 3 shows that it stops.
    node->runAction(Repeat::create(
        Sequence::create({Tween::moveBy(0.25f, {10, 0}), Instant::call([&] { ++calls; })}), 3));
    runFrames(120, kStep);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(node->positionX(), 30.0f);
}

TEST_F(ActionRunnerTest, RepeatForeverCarriesLeftoverTimeIntoTheNextRound) {
    Scene* scene = runNewScene();
    Node* node = addNode(scene);
    node->runAction(RepeatForever::create(Tween::rotateBy(0.1f, 36.0f)));  // 360 degrees per second
    runFrames(7, 1.0f / 30.0f);
    // Seven frames are 7/30 s: two full rounds of 36 degrees and a third of the next, 84 degrees
    // in all.
    EXPECT_NEAR(node->rotation(), 360.0f * 7.0f / 30.0f, 1e-2f);
    EXPECT_EQ(node->runningActionCount(), 1u);
}

// A node whose class has setters of its own (they count their calls and do what the base ones do): a
// tween must write it through them.
class OwnSetters : public Node {
public:
    using Node::setPosition;
    using Node::setScale;
    // An override hides the base overloads of the same name, which is why the using lines above
    // bring them back. Each setter counts first and then does the base work, so values stay
    // comparable with a plain node.
    void setPosition(float x, float y) override { ++writes; Node::setPosition(x, y); }
    void setScale(float scaleX, float scaleY) override { ++writes; Node::setScale(scaleX, scaleY); }
    void setRotation(float degrees) override { ++writes; Node::setRotation(degrees); }
    void setRotationSkewX(float degrees) override { ++writes; Node::setRotationSkewX(degrees); }
    void setRotationSkewY(float degrees) override { ++writes; Node::setRotationSkewY(degrees); }
    void setRotation3D(const Vec3& degrees) override { ++writes; Node::setRotation3D(degrees); }
    void setOpacity(std::uint8_t opacity) override { ++writes; Node::setOpacity(opacity); }
    void setColor(const Rgb8& color) override { ++writes; Node::setColor(color); }
    // Counts the calls made during setup too, so compare two readings rather than use the total.
    int writes = 0;
};

TEST_F(ActionRunnerTest, TweensSteppedAsDataMatchTheirOwnStepsFrameByFrame) {
    // Each common action (a tween, a sequence of tweens and delays, a repeat), alone and repeated
    // forever, runs through the runner on one node and through its own virtual steps on a twin node;
    // every frame, with uneven frame times, the two nodes hold the same bits, their transforms
    // included (a write that left the transform clean would show). A second action on the node (a
    // call) keeps its order. Nodes of the plain class are written field by field; on nodes with
    // setters of their own, every write goes through those.
    Scene* scene = runNewScene();
    auto kept = [](IntervalAction* action) { return Retained<IntervalAction>(action); };
    // The bare delay has to stay last: the check of the setter writes finds it by its index.
    const std::vector<Retained<IntervalAction>> kinds = {
        kept(Tween::moveTo(0.7f, {30, -12})),  kept(Tween::moveBy(0.5f, {7.5f, 3})),
        kept(Tween::scaleTo(0.3f, 2.5f, 0.5f)), kept(Tween::scaleBy(0.4f, 1.5f)),
        kept(Tween::rotateTo(0.6f, -170)),     kept(Tween::rotateBy(0.25f, 45)),
        kept(Tween::rotateTo(0.5f, Vec3{20, -40, 300})), kept(Tween::rotateBy(0.2f, Vec3{5, 6, 7})),
        kept(Tween::fadeTo(0.45f, 40)),        kept(Tween::tintTo(0.35f, {10, 200, 90})),
        kept(Tween::tintBy(0.3f, -20, 5, 60)), kept(Tween::moveBy(0, {1, 1})),
        kept(Sequence::create({Tween::moveBy(0.3f, {5, 0}), Delay::create(0.1f), Tween::fadeTo(0.2f, 10)})),
        // A part of no duration in the middle, and parts shorter than a frame.
        kept(Sequence::create({Tween::rotateTo(0.25f, 90), Tween::scaleBy(0, 2), Tween::tintTo(0.2f, {1, 2, 3})})),
        kept(Sequence::create({Tween::fadeTo(0.01f, 0), Tween::fadeTo(0.02f, 255), Tween::moveBy(0.01f, {1, 0})})),
        kept(Repeat::create(Tween::rotateBy(0.15f, 30), 3)),
        kept(Repeat::create(Sequence::create({Tween::moveBy(0.1f, {2, 1}), Tween::scaleTo(0.15f, 1.2f)}), 2)),
        kept(Repeat::create(Sequence::create({Delay::create(0.05f), Tween::moveBy(0.05f, {0, 3})}), 4)),
        kept(Delay::create(0.2f)),
    };
    // One round of the eight adds up to about 0.7 s. The 0.5 s step crosses several parts or
    // rounds at once, such as two and a half rounds of a 0.2 s tween.
    const float frameTimes[] = {kStep, kStep, 0.1f, 0.0f, 1.0f / 30.0f, 0.0137f, 0.5f, kStep};
    auto state = [](const Node* n) {
        const Vec3 turn = n->rotation3D();
        std::vector<float> values{n->positionX(), n->positionY(), n->scaleX(),   n->scaleY(),
                                  n->rotationSkewX(), n->rotationSkewY(), turn.x, turn.y,
                                  static_cast<float>(n->opacity()), static_cast<float>(n->color().r),
                                  static_cast<float>(n->color().g), static_cast<float>(n->color().b)};
        const Mat4& transform = n->nodeToParentTransform();
        values.insert(values.end(), std::begin(transform.m), std::end(transform.m));
        return values;
    };
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        // Bit 0 repeats the action forever and bit 1 picks the node with its own setters, so
        // variant 3 is both.
        for (int variant = 0; variant < 4; ++variant) {
            const bool forever = (variant & 1) != 0;
            const bool ownSetters = (variant & 2) != 0;
            SCOPED_TRACE("kind " + std::to_string(k) + (forever ? " repeated forever" : "") +
                         (ownSetters ? " on a node with setters of its own" : ""));
            OwnSetters* counted = ownSetters ? createInitialised<OwnSetters>() : nullptr;
            Node* node = counted != nullptr ? counted : Node::create();
            scene->addChild(node);
            // Not added to the scene and unknown to the runner: after its setup it changes just
            // through the own->step calls below.
            Retained<Node> twin(Node::create());
            for (Node* n : {node, twin.get()}) {
                n->setPosition(3, 4);
                n->setRotation(170);
                n->setColor({100, 100, 100});
            }
            // A clone for each side keeps elapsed time and target apart and leaves the prototype
            // unstarted.
            auto make = [&]() -> Action* {
                IntervalAction* action = kinds[k]->clone();
                return forever ? static_cast<Action*>(RepeatForever::create(action)) : action;
            };
            // Held here too: the runner lets an ended action go.
            Retained<Action> run(node->runAction(make()));
            Retained<Action> own(make());
            own->start(twin.get());
            int calls = 0;
            node->runAction(Instant::call([&] { ++calls; }));
            int writesInFirstFrame = 0;  // while the call shares the node
            // Forty frames are five rounds of the frame times, about 3.5 s, well past the longest
            // kind at 0.7 s, so an action that is not repeated forever ends within the loop.
            for (int frame = 0; frame < 40; ++frame) {
                runFrames(1, frameTimes[frame % 8]);
                if (frame == 0 && counted != nullptr) writesInFirstFrame = counted->writes;
                // The runner steps an action before it asks whether it is done.
                if (frame == 0 || !own->isDone()) own->step(stage().deltaTime());
                ASSERT_EQ(state(node), state(twin.get())) << "frame " << frame;
                EXPECT_EQ(node->runningActionCount(), own->isDone() ? 0u : 1u);
            }
            EXPECT_EQ(calls, 1);
            // Repeated forever, every kind but the bare delay goes on writing the node through its own
            // setters once the tween is its only action.
            const bool writes = k + 1 != kinds.size();
            if (counted != nullptr && forever) {
                EXPECT_EQ(counted->writes > writesInFirstFrame, writes);
            }
            if (!forever) {
                // Ended: the action has its time back.
                EXPECT_EQ(static_cast<IntervalAction*>(run.get())->elapsed(), static_cast<IntervalAction*>(own.get())->elapsed());
                EXPECT_EQ(run->target(), nullptr);
            } else {
                // It has no end of its own and would go on running through the later variants.
                node->stopAction(run.get());
                EXPECT_EQ(node->runningActionCount(), 0u);
            }
        }
    }
}

TEST_F(ActionRunnerTest, ASetterThatStopsItsNodesActionsEndsASequenceAtOnce) {
    // The node stops all its actions from inside the fade's write: the parts after it never run,
    // however the sequence is wrapped.
    class StopsWhenFaded : public Node {
    public:
        // The base write comes first, so the value that triggers the stop is kept. From 255 a fade
        // of 12 frames loses 21.25 a frame: the seventh step is near 106, the eighth near 85 and
        // stops everything.
        void setOpacity(std::uint8_t opacity) override {
            Node::setOpacity(opacity);
            if (opacity < 100) stopAllActions();
        }
    };
    Scene* scene = runNewScene();
    auto fadeThenMove = [] { return Sequence::create({Tween::fadeTo(0.2f, 0), Tween::moveBy(0.2f, {50, 0})}); };
    // Held here so that target can be read after the runner has let the action go.
    const std::vector<Retained<Action>> shapes = {
        Retained<Action>(fadeThenMove()),
        Retained<Action>(Repeat::create(fadeThenMove(), 3)),
        Retained<Action>(RepeatForever::create(fadeThenMove())),
        Retained<Action>(RepeatForever::create(Tween::fadeTo(0.2f, 0))),
    };
    for (std::size_t k = 0; k < shapes.size(); ++k) {
        SCOPED_TRACE("shape " + std::to_string(k));
        Node* node = createInitialised<StopsWhenFaded>();
        scene->addChild(node);
        node->runAction(shapes[k].get());
        runFrames(60, kStep);
        EXPECT_EQ(node->runningActionCount(), 0u);
        EXPECT_LT(node->opacity(), 100);
        EXPECT_EQ(node->positionX(), 0.0f);
        EXPECT_EQ(shapes[k]->target(), nullptr);
    }
}

TEST_F(ActionRunnerTest, SpeedScalesTheTimeOfTheInnerAction) {
    Scene* scene = runNewScene();
    Node* node = addNode(scene);
    // At double speed 15 frames give the move 0.5 s, which is 50. The change to half speed applies
    // to later time alone: 30 frames add 0.25 s, which is 25.
    Speed* speed = Speed::create(Tween::moveBy(1.0f, {100, 0}), 2.0f);
    node->runAction(speed);
    runFrames(15, kStep);
    EXPECT_NEAR(node->positionX(), 50.0f, 1e-3f);
    speed->setSpeed(0.5f);
    runFrames(30, kStep);
    EXPECT_NEAR(node->positionX(), 75.0f, 1e-3f);
}

TEST_F(ActionRunnerTest, ReversedSequenceUndoesTheMoves) {
    Scene* scene = runNewScene();
    Node* node = addNode(scene);
    Sequence* there = Sequence::create({Tween::moveBy(0.25f, {10, 0}), Tween::moveBy(0.25f, {0, 20})});
    node->runAction(Sequence::create({there, there->reverse()}));
    runFrames(60, kStep);
    EXPECT_TRUE(node->position().nearlyEquals(Vec2{0, 0}, 1e-4f));
    // A moveTo names its end but not where it began, so it has no reverse, and one such part
    // leaves the whole sequence without one.
    EXPECT_EQ(Sequence::create({Tween::moveTo(1, {1, 1})})->reverse(), nullptr);
}

TEST_F(ActionRunnerTest, BadInputIsRefused) {
    LogCapture capture;
    Scene* scene = runNewScene();
    Node* node = addNode(scene);
    EXPECT_EQ(Sequence::create({Tween::moveBy(1, {1, 1}), nullptr}), nullptr);
    EXPECT_EQ(Repeat::create(Delay::create(1), 0), nullptr);
    EXPECT_EQ(node->runAction(nullptr), nullptr);
    Action* move = node->runAction(Tween::moveBy(1, {1, 1}));
    Node* other = addNode(scene);
    // Has to exist before the misuse below, whose assertion message it collects.
    AssertCapture misuse;
    other->runAction(move);  // already running on a node
    // An action has a single target and elapsed time, so it cannot serve two nodes; the second one
    // must end up with nothing running.
    EXPECT_EQ(other->runningActionCount(), 0u);
    EXPECT_TRUE(misuse.contains("clone it"));
}

}  // namespace
}  // namespace brisk
