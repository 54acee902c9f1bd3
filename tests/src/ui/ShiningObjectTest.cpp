/*
 * Tests the grey and brightness logic that shining objects share, using a probe that has no node
 * behind it. Probes are linked into follower lists, and a change made on one of them is then
 * looked for on the others, both in the object and in the "_multiple" uniform of its own program
 * state. Further tests cover cycles in the lists, destruction of either side of a link, and the
 * shape of the pulse, whose clock moves only when a test calls step().
 */
#include "ui/ShiningObject.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/GLProgramStateFree.h"
#include "engine/platform/OffscreenRenderView.h"

namespace {

// A shining object without a node: grey and the pulse are recorded, the pulse steps by hand.
class Probe : public ShiningObject {
public:
    // The own program state is made here, so stateMultiple() has something to read from the first
    // line of a test.
    Probe() { createGLProgram(); }
    void viewGrey(bool grey) override { _grey = grey; }
    void startShining(float speed) override {
        // The clock starts at zero, so at speed 6 a first step of 0.05 lands on cos(0.3), as the
        // first row of the table below expects.
        beginShineClock(speed, 0.0f);
        shining = true;
    }
    void stopShining() override { shining = false; }
    void step(float dt) { stepShineClock(dt, false); }
    float stateMultiple() const {
        const brisk::UniformValue* v = getOwnProgramState()->uniform("_multiple");
        // No test sets a negative multiple, so -1 makes a missing uniform fail the comparison
        // instead of passing for the normal look of 1.
        return v ? v->asFloat() : -1.0f;
    }
    bool shining = false;
};

class ShiningObjectTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp() keeps the test body from running, so no probe is built without a
    // render view.
    void SetUp() override { ASSERT_NE(brisk::OffscreenRenderView::sharedForTests(), nullptr); }
};

TEST_F(ShiningObjectTest, OwnStateStartsAtOneAndSharesOneGreyState) {
    Probe a, b;
    ASSERT_NE(a.getOwnProgramState(), nullptr);
    EXPECT_NE(a.getOwnProgramState(), b.getOwnProgramState());
    EXPECT_FLOAT_EQ(a.stateMultiple(), 1.0f);
    // The program is shared but the states are not, which is why setting "_multiple" on one object
    // leaves the other alone.
    EXPECT_EQ(a.getOwnProgramState()->program(), b.getOwnProgramState()->program()) << "one brightness program";
    EXPECT_NE(ShiningObject::getGreyProgramState(), nullptr);
    EXPECT_FLOAT_EQ(a.getMaxLightMultiple(), 1.6f);
}

TEST_F(ShiningObjectTest, FollowerListRefusesSelfAndDuplicates) {
    Probe leader, follower;
    leader.addShiningChild(&leader);
    leader.addShiningChild(nullptr);
    leader.addShiningChild(&follower);
    leader.addShiningChild(&follower);
    // Of the four calls above, only the first one with the follower adds an entry; self, null and
    // the repeat are dropped.
    ASSERT_EQ(leader.getShiningChildren().size(), 1u);
    leader.removeShiningChild(&leader);  // not listed: nothing
    EXPECT_EQ(leader.getShiningChildren().size(), 1u);
}

TEST_F(ShiningObjectTest, LightMultipleLeavesGreyEverywhereButFollowersKeepPulsing) {
    Probe leader, follower;
    leader.addShiningChild(&follower);
    leader.setGrey(true);
    EXPECT_TRUE(leader.isGrey());
    EXPECT_TRUE(follower.isGrey());
    // Grey would have stopped a pulse, so this one is started after it. It must still be running
    // once the multiple has arrived.
    follower.startShining(6.0f);
    leader.setLightMultiple(1.6f);
    EXPECT_FALSE(leader.isGrey());
    EXPECT_FALSE(follower.isGrey());
    EXPECT_FLOAT_EQ(follower.stateMultiple(), 1.6f);
    EXPECT_TRUE(follower.shining) << "followers only receive the multiple";
}

TEST_F(ShiningObjectTest, GreyStopsPulsesAtAnyDepth) {
    Probe root, middle, leaf;
    root.addShiningChild(&middle);
    middle.addShiningChild(&leaf);
    // Root has no direct link to leaf, so leaf can be stopped only through middle.
    root.startShining(3.0f);
    middle.startShining(3.0f);
    leaf.startShining(3.0f);
    root.setGrey(true);
    EXPECT_FALSE(root.shining || middle.shining || leaf.shining);
    EXPECT_TRUE(leaf.isGrey());
}

// Every walk of the followers (grey, a brightness change, a pulse step) ends on a cycle, with each
// object of the cycle reached once.
TEST_F(ShiningObjectTest, AFollowerCycleStopsEveryWalkInsteadOfRecursingForever) {
    Probe a, b, c;
    a.addShiningChild(&b);
    b.addShiningChild(&c);
    c.addShiningChild(&a);
    a.setGrey(true);
    EXPECT_TRUE(a.isGrey());
    EXPECT_TRUE(b.isGrey());
    EXPECT_TRUE(c.isGrey());
    // The walk goes from b to c to a and ends where it would meet b again.
    b.setLightMultiple(1.4f);
    for (const Probe* p : {&a, &b, &c}) {
        EXPECT_FLOAT_EQ(p->getLightMultiple(), 1.4f);
        EXPECT_FALSE(p->isGrey());
    }
    c.startShining(2.0f);
    c.step(0.25f);
    EXPECT_FLOAT_EQ(a.getLightMultiple(), c.getLightMultiple());
    // With the default maximum of 1.6 the step gives 1.3 + 0.3 * cos(0.5), about 1.56, so a still
    // holding 1.4 would mean the pulse never reached it.
    EXPECT_NE(a.getLightMultiple(), 1.4f);
    // The walk is over: a second one runs the whole way again.
    a.setGrey(false);
    c.setGrey(true);
    EXPECT_TRUE(a.isGrey());
}

TEST_F(ShiningObjectTest, DestroyedFollowerLeavesItsLeadersLists) {
    Probe leader;
    {
        auto follower = std::make_unique<Probe>();
        leader.addShiningChild(follower.get());
        ASSERT_EQ(leader.getShiningChildren().size(), 1u);
    }
    EXPECT_TRUE(leader.getShiningChildren().empty());
    leader.setGrey(true);  // must not reach the destroyed follower
    leader.setLightMultiple(1.2f);
    EXPECT_FLOAT_EQ(leader.stateMultiple(), 1.2f);
}

TEST_F(ShiningObjectTest, DestroyedLeaderIsForgottenByItsFollowers) {
    Probe follower;
    {
        Probe leader;
        leader.addShiningChild(&follower);
    }
    // A later leader can adopt it, and destroying the follower touches no dead leader.
    Probe other;
    // Locals are destroyed in reverse order, so this leader goes before the follower and has to
    // unlink itself as the first one did.
    other.addShiningChild(&follower);
    EXPECT_EQ(other.getShiningChildren().size(), 1u);
}

// The pulse m = (L + 1) / 2 + (L - 1) / 2 * cos(speed * t), stepped with a fixed dt.
struct PulseCase {
    float maxLight;
    float speed;
    int frames;
    float expected;
};

class PulseSteps : public ShiningObjectTest, public ::testing::WithParamInterface<PulseCase> {};

TEST_P(PulseSteps, FollowTheCosineBetweenOneAndTheMaximum) {
    const PulseCase& c = GetParam();
    Probe probe;
    // The default maximum is 1.6, so the rows with 1.2 and 1.0 depend on this call.
    probe.setMaxLightMultiple(c.maxLight);
    probe.startShining(c.speed);
    for (int i = 0; i < c.frames; ++i) probe.step(0.05f);
    EXPECT_NEAR(probe.getLightMultiple(), c.expected, 1e-4f);
    EXPECT_NEAR(probe.stateMultiple(), c.expected, 1e-4f);
}

// A maximum of 1.6 gives a middle of 1.3 and a swing of 0.3; 1.2 gives 1.1 and 0.1. In the last
// two rows 20 frames of 0.05 make one second, half a cycle at speed pi, so the cosine is -1 and
// the multiple 1.0; 40 frames complete the cycle and return to 1.6.
INSTANTIATE_TEST_SUITE_P(Table, PulseSteps,
                         ::testing::Values(PulseCase{1.6f, 6.0f, 1, 1.3f + 0.3f * std::cos(0.3f)},
                                           PulseCase{1.6f, 6.0f, 10, 1.3f + 0.3f * std::cos(3.0f)},
                                           PulseCase{1.2f, 6.0f, 4, 1.1f + 0.1f * std::cos(1.2f)},
                                           PulseCase{1.0f, 4.2f, 7, 1.0f},  // maximum 1: a constant 1
                                           PulseCase{1.6f, 3.1415927f, 20, 1.0f}, PulseCase{1.6f, 3.1415927f, 40, 1.6f}));

}  // namespace
