/*
 * Drives the stage frame by frame and checks what each frame does, and in what order. Scene
 * changes are requests that take effect in the next frame, before its tick; queued jobs, ticks,
 * drawing and the drain of the pool follow a fixed order within the frame. Other tests cover delta
 * time, the notification node, the fit of the design size into the frame, the projection and the
 * teardown. The stage comes from the fixture and holds scenes and nodes by reference, so a node
 * must be retained to be read after the stage lets it go.
 */
#include "engine/scene/Stage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Instant.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Delay.h"
#include "engine/base/FrameQueue.h"
#include "engine/input/InputRouter.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/FrameRenderer.h"
#include "tests/engine/StageFixture.h"

namespace brisk {
namespace {

class StageTest : public StageFixture {};

// A scene that logs its life into a shared list.
class LoggingScene : public Scene {
public:
    // Static because create() writes to it before the caller has the scene. It must be set before
    // a scene is built and must outlive each scene, since the destructor writes to it as well.
    static std::vector<std::string>* log;
    std::string label;

    static LoggingScene* create(const std::string& label) {
        LoggingScene* scene = createInitialised<LoggingScene>();
        scene->label = label;
        log->push_back(label + " built");
        return scene;
    }
    ~LoggingScene() override { log->push_back(label + " destroyed"); }
    void onEnter() override {
        Scene::onEnter();
        log->push_back(label + " enter");
    }
    void onExit() override {
        // Logged before the base class runs, whereas onEnter logs after it, so both lines are
        // written while the scene is running.
        log->push_back(label + " exit");
        Scene::onExit();
    }
    void cleanup() override {
        log->push_back(label + " cleanup");
        Scene::cleanup();
    }
};
std::vector<std::string>* LoggingScene::log = nullptr;

class SceneSwitchTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        LoggingScene::log = &log;
    }
    std::vector<std::string> log;
};

TEST_F(SceneSwitchTest, ReplaceSceneKeepsTheOldSceneRunningUntilTheNextFrame) {
    LoggingScene* first = LoggingScene::create("first");
    stage().runScene(first);
    EXPECT_EQ(stage().runningScene(), first);
    int firstTicks = 0;
    first->schedule([&](float) { ++firstTicks; }, "tick");
    runFrames(1);
    // Drops the building and entering of the first scene, so the lists below hold the switch
    // alone.
    log.clear();

    LoggingScene* second = LoggingScene::create("second");
    stage().replaceScene(second);
    // Built while the old one exists and still runs.
    EXPECT_EQ(stage().runningScene(), first);
    EXPECT_TRUE(first->isRunning());
    EXPECT_FALSE(second->isRunning());
    EXPECT_EQ(log, (std::vector<std::string>{"second built"}));

    runFrames(1);
    EXPECT_EQ(stage().runningScene(), second);
    EXPECT_EQ(firstTicks, 1);  // the switch happened before the frame's tick
    // The old scene exits and is cleaned up before the new one enters, but is destroyed after
    // that, so the two overlap in memory during the switch.
    EXPECT_EQ(log, (std::vector<std::string>{"second built", "first exit", "first cleanup", "second enter",
                                             "first destroyed"}));
}

TEST_F(SceneSwitchTest, PushAndPopSuspendAndResumeTheSceneBelow) {
    LoggingScene* base = LoggingScene::create("base");
    stage().runScene(base);
    stage().pushScene(LoggingScene::create("top"));
    runFrames(1);
    EXPECT_EQ(stage().sceneCount(), 2u);
    // The covered scene exits but stays on the stack, which is why the same object can enter again
    // after the pop.
    EXPECT_FALSE(base->isRunning());
    log.clear();
    stage().popScene();
    runFrames(1);
    EXPECT_EQ(stage().runningScene(), base);
    EXPECT_TRUE(base->isRunning());
    // The popped scene is cleaned up and destroyed. The base enters again without having been
    // cleaned up or rebuilt.
    EXPECT_EQ(log, (std::vector<std::string>{"top exit", "top cleanup", "base enter", "top destroyed"}));

    stage().pushScene(LoggingScene::create("second"));
    stage().pushScene(LoggingScene::create("third"));
    // Three requests before a single frame: the two pushes and the pop to the root leave the base
    // running alone.
    stage().popToRootScene();
    runFrames(1);
    EXPECT_EQ(stage().runningScene(), base);
    EXPECT_EQ(stage().sceneCount(), 1u);
}

TEST_F(StageTest, FrameRunsQueuedJobsThenTicksThenDrawsThenDrains) {
    std::vector<std::string> order;
    Scene* scene = runNewScene();
    scene->schedule([&](float) { order.push_back("tick"); }, "tick");
    FrameQueue::shared().post([&] { order.push_back("job"); });

    struct Recorder : FrameRenderer {
        std::vector<std::string>* order;
        Mat4 projection;
        Renderer* beginFrame(const Mat4& p) override {
            projection = p;
            order->push_back("begin");
            // With no renderer returned the frame still runs to its end, and endFrame is called
            // all the same.
            return nullptr;
        }
        void endFrame() override { order->push_back("end"); }
    } recorder;
    // Has to be set before the first frame, as both callbacks write through it.
    recorder.order = &order;
    stage().setFrameRenderer(&recorder);
    Node* temporary = Node::create();
    // Brings the count to two, the pool's reference and this one; the drain at the end of the
    // frame leaves one.
    temporary->retain();
    runFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"job", "tick", "begin", "end"}));
    EXPECT_EQ(temporary->referenceCount(), 1u);  // the frame drained the pool
    temporary->release();
    // The recorder is a local object and the stage keeps a pointer to it, so it is detached before
    // it goes out of scope.
    stage().setFrameRenderer(nullptr);
}

TEST_F(StageTest, DeltaTimeCanBeZeroedForTheNextFrameAndStopsWhilePaused) {
    Scene* scene = runNewScene();
    std::vector<float> seen;
    scene->schedule([&](float dt) { seen.push_back(dt); }, "tick");
    stage().runFrame(0.5f);
    stage().setNextDeltaTimeZero(true);
    stage().runFrame(0.5f);
    // The request holds for one frame: that frame ticks with 0 and clears it.
    EXPECT_FALSE(stage().isNextDeltaTimeZero());
    stage().pause();
    stage().runFrame(0.5f);
    stage().resume();
    stage().runFrame(0.5f);  // the first frame after a pause counts no time
    stage().stopAnimation();
    stage().runFrame(0.5f);
    stage().startAnimation();
    stage().runFrame();
    // Six frames, four ticks: 0.5, the zeroed frame, the first one after resume() and the first
    // one after startAnimation(). The paused and the stopped frame do not tick.
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 0.0f, 0.0f, 0.0f}));
    stage().runFrame();
    // Without an argument runFrame advances by the fixed step, once the zero frame after a restart
    // is over.
    EXPECT_FLOAT_EQ(seen.back(), Stage::kDefaultFixedStep);
    EXPECT_FLOAT_EQ(stage().deltaTime(), Stage::kDefaultFixedStep);
}

// Counts its visits.
class VisitCounter : public Node {
public:
    int visits = 0;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override {
        ++visits;
        Node::visit(renderer, parentTransform, parentFlags);
    }
};

TEST_F(StageTest, NotificationNodeRunsIsVisitedAfterTheSceneAndIsReleasedWhenCleared) {
    Scene* scene = runNewScene();
    Node* inScene = Node::create();
    scene->addChild(inScene);
    auto* notification = createInitialised<VisitCounter>();
    int ticks = 0;
    notification->schedule([&](float) { ++ticks; }, "tick");
    stage().setNotificationNode(notification);
    EXPECT_TRUE(notification->isRunning());
    drain();
    // The node has no parent, so after the drain this one reference is the stage's own.
    EXPECT_EQ(notification->referenceCount(), 1u);
    runFrames(2);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(notification->visits, 2);
    // Draw order grows with each node visited, so the higher number shows that the notification
    // node came after the scene.
    EXPECT_GT(notification->drawOrder(), inScene->drawOrder());

    // Keeps the node alive past the call below, so its state can be read. The count of 1
    // afterwards shows that the stage gave up its own reference.
    notification->retain();
    stage().setNotificationNode(nullptr);
    EXPECT_FALSE(notification->isRunning());
    EXPECT_FALSE(notification->isScheduled("tick"));
    EXPECT_EQ(notification->referenceCount(), 1u);
    notification->release();
}

// The frame and the viewport are in view units, the visible size in design units. The viewport's y
// is measured from the bottom of the frame.
struct ResolutionCase {
    const char* name;
    Size frame;
    ResolutionPolicy policy;
    Size visible;
    Rect viewport;
};

class StageResolutionTest : public StageTest, public ::testing::WithParamInterface<ResolutionCase> {};

TEST_P(StageResolutionTest, PolicyFitsTheDesignIntoTheFrame) {
    const ResolutionCase& c = GetParam();
    stage().setFrameSize(c.frame);
    stage().setDesignResolution(Size{720, 1280}, c.policy);
    EXPECT_EQ(stage().visibleSize(), c.visible) << c.name;
    EXPECT_EQ(stage().visibleOrigin(), (Vec2{0, 0}));
    EXPECT_EQ(stage().viewport(), c.viewport) << c.name;
    // The view's top-left corner is the visible area's top-left corner and back.
    Vec2 topLeftView{c.viewport.minX(), c.frame.height - c.viewport.maxY()};
    // View y runs down while viewport y runs up, hence the subtraction above. In the wide frame
    // the view point (218.75, 0) must give (0, 1280) in the scene.
    EXPECT_TRUE(stage().viewToScene(topLeftView).nearlyEquals(Vec2{0, c.visible.height}, 1e-3f)) << c.name;
    Vec2 middle{c.frame.width * 0.5f, c.frame.height * 0.5f};
    EXPECT_TRUE(stage().sceneToView(stage().viewToScene(middle)).nearlyEquals(middle, 1e-3f)) << c.name;
}

// ShowAll takes the smaller ratio and centres the rest: for 1000 x 1000 that is 1000 / 1280 =
// 0.78125, a width of 562.5 and a margin of 437.5 / 2 = 218.75. FixedWidth takes the width's ratio
// and lets the visible height grow: 1080 / 720 = 1.5 and 2400 / 1.5 = 1600.
INSTANTIATE_TEST_SUITE_P(
    Table, StageResolutionTest,
    ::testing::Values(
        ResolutionCase{"same", {720, 1280}, ResolutionPolicy::ShowAll, {720, 1280}, {0, 0, 720, 1280}},
        ResolutionCase{"scaled", {1080, 1920}, ResolutionPolicy::ShowAll, {720, 1280}, {0, 0, 1080, 1920}},
        ResolutionCase{"wide frame", {1000, 1000}, ResolutionPolicy::ShowAll, {720, 1280}, {218.75f, 0, 562.5f, 1000}},
        ResolutionCase{"tall frame", {720, 1600}, ResolutionPolicy::FixedWidth, {720, 1600}, {0, 0, 720, 1600}},
        ResolutionCase{"tall scaled", {1080, 2400}, ResolutionPolicy::FixedWidth, {720, 1600}, {0, 0, 1080, 2400}}));

TEST_F(StageTest, ProjectionMapsTheZeroPlaneOntoTheVisibleArea) {
    stage().setDesignResolution(Size{720, 1280}, ResolutionPolicy::ShowAll);
    Mat4 projection = stage().projection();
    Vec3 lowerLeft = projection.transformPoint(Vec3{0, 0, 0});
    Vec3 upperRight = projection.transformPoint(Vec3{720, 1280, 0});
    Vec3 middle = projection.transformPoint(Vec3{180, 960, 0});
    EXPECT_NEAR(lowerLeft.x, -1.0f, 1e-4f);
    EXPECT_NEAR(lowerLeft.y, -1.0f, 1e-4f);
    EXPECT_NEAR(upperRight.x, 1.0f, 1e-4f);
    EXPECT_NEAR(upperRight.y, 1.0f, 1e-4f);
    // The visible area maps onto -1..1 on both axes: 180 is a quarter of 720, giving -0.5, and 960
    // is three quarters of 1280, giving 0.5.
    EXPECT_NEAR(middle.x, -0.5f, 1e-4f);
    EXPECT_NEAR(middle.y, 0.5f, 1e-4f);
    // Nearer points look bigger: perspective, not parallel.
    Vec3 near = projection.transformPoint(Vec3{720, 640, 300});
    // On the right edge at z 0 the result would be 1; raised by 300 towards the eye, the point
    // moves out past it. A parallel projection would leave it at 1.
    EXPECT_GT(near.x, 1.0f);
}

TEST_F(StageTest, SceneFillsTheVisibleSizeAndEndReleasesEverything) {
    Scene* scene = runNewScene();
    EXPECT_EQ(scene->contentSize(), (Size{720, 1280}));
    drain();
    stage().end();
    // The scene pointer is not read after end(), since the pool was drained before and no longer
    // keeps the scene alive.
    EXPECT_EQ(stage().runningScene(), nullptr);
}

TEST_F(StageTest, ResetReleasesNodesHeldOnlyByListenersActionsAndSchedules) {
    // Each holder keeps the last reference to a node that itself has a listener, an action and a
    // schedule, so ending the stage re-enters the router, the runner and the ticker while they empty.
    auto busyNode = [this] {
        Node* node = Node::create();
        node->schedule([](float) {}, "tick");
        // Repeats without end, so the action is still there to be removed when the stage is reset.
        node->runAction(RepeatForever::create(Delay::create(1)));
        stage().inputRouter().addListener(TouchListener::create(), node);
        return Retained<Node>(node);
    };
    Scene* scene = runNewScene();
    TouchListener* listener = TouchListener::create();
    // The closure owns the node, so the node goes when the listener's callback is destroyed. The
    // action and the schedule below hold theirs in the same way.
    listener->onBegan = [held = busyNode()](Touch*, Event*) { return held.get() != nullptr; };
    stage().inputRouter().addListener(listener, scene);
    scene->runAction(RepeatForever::create(Sequence::create({Delay::create(1), Instant::call([held = busyNode()] {})})));
    scene->schedule([held = busyNode()](float) {}, "holder");
    // The temporary Retained ends with this statement, and the stage's own reference takes over.
    stage().setNotificationNode(busyNode().get());
    // The frames drain the pool, which drops the references from create() and leaves the holders
    // with the last ones.
    runFrames(2);
    // The fixture's reset and leak check do the rest.
}

}  // namespace
}  // namespace brisk
