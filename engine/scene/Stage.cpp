/*
 * Runs frames over a stack of scenes and maps a design resolution onto the frame. Scene requests
 * mostly just edit stack_; applySceneSwitch later compares its top with running_ and makes the
 * exit and enter calls, normally at the start of the next animated runFrame. That frame then ticks
 * the ticker, which steps the actions, and visits the scene and the notification node. The
 * coordinate and projection methods store nothing: they derive their results from the frame size,
 * design size and policy on each call.
 */
#include "engine/scene/Stage.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "engine/actions/ActionRunner.h"
#include "engine/base/Assert.h"
#include "engine/base/DrainPool.h"
#include "engine/base/FrameQueue.h"
#include "engine/base/Log.h"
#include "engine/input/InputRouter.h"
#include "engine/platform/RenderView.h"
#include "engine/scene/FrameRenderer.h"

namespace brisk {

namespace {
// A plain pointer, so the stage is not destroyed at program exit; only resetShared deletes it.
Stage* g_stage = nullptr;
// Vertical field of view of the projection; the eye distance follows from it.
constexpr float kFieldOfViewDegrees = 60.0f;
}  // namespace

Stage& Stage::shared() {
    if (g_stage == nullptr) g_stage = new Stage();
    return *g_stage;
}

void Stage::resetShared() {
    // Objects destroyed while the old stage ends still find it through shared().
    delete g_stage;
    g_stage = new Stage();
}

Stage::Stage()
    : ticker_(std::make_unique<Ticker>()),
      actionRunner_(ActionRunner::create()),
      inputRouter_(std::make_unique<InputRouter>()) {
    ticker_->scheduleUpdate(actionRunner_.get(), Ticker::kSystemPriority, false,
                            [](Counted* runner, float dt) { static_cast<ActionRunner*>(runner)->update(dt); });
}

Stage::~Stage() {
    // Empty everything while the stage is whole: releasing a scene, an action or a listener may destroy
    // nodes whose destructors call back into the ticker, the runner and the router. Such releases can
    // free more objects holding more entries, hence the passes.
    constexpr int kPasses = 8;
    for (int pass = 0; pass < kPasses; ++pass) {
        end();
        inputRouter_->removeAllListeners();
        actionRunner_->removeAllActions();
        ticker_->unscheduleAll();
        // Checked after each pass: if releasing a scene in pass 1 leaves a new listener behind,
        // pass 2 removes it. After 8 passes destruction goes on regardless.
        bool empty = inputRouter_->listenerCount() == 0 && actionRunner_->totalActionCount() == 0 &&
                     ticker_->entryCount() == 0 && !running_ && !notification_;
        if (empty) break;
    }
}

// ---- Scenes -------------------------------------------------------------------------------------

void Stage::runScene(Scene* scene) {
    if (scene == nullptr) {
        BRISK_LOG_ERROR("Stage: runScene with a null scene refused");
        return;
    }
    if (!BRISK_ASSERT(!FrameQueue::shared().isOffFrameThread(), "Stage: runScene outside the frame thread refused")) return;
    // Either can hold alone: a pushed scene waits on the stack before it runs, and a popped last
    // scene runs on with an empty stack. In both cases the switch stays deferred.
    if (running_ || !stack_.empty()) {
        replaceScene(scene);
        return;
    }
    stack_.emplace_back(scene);
    applySceneSwitch();
}

void Stage::replaceScene(Scene* scene) {
    if (scene == nullptr) {
        BRISK_LOG_ERROR("Stage: replaceScene with a null scene refused");
        return;
    }
    if (!BRISK_ASSERT(!FrameQueue::shared().isOffFrameThread(), "Stage: replaceScene outside the frame thread refused")) return;
    if (stack_.empty()) {
        stack_.emplace_back(scene);
    } else {
        // Only the top entry changes, so suspended scenes below are untouched. If A runs and is
        // replaced by B and then C before the next frame, B never enters.
        stack_.back() = Retained<Scene>(scene);
    }
}

void Stage::pushScene(Scene* scene) {
    if (scene == nullptr) {
        BRISK_LOG_ERROR("Stage: pushScene with a null scene refused");
        return;
    }
    if (!BRISK_ASSERT(!FrameQueue::shared().isOffFrameThread(), "Stage: pushScene outside the frame thread refused")) return;
    stack_.emplace_back(scene);
}

void Stage::popScene() {
    if (!BRISK_ASSERT(!FrameQueue::shared().isOffFrameThread(), "Stage: popScene outside the frame thread refused")) return;
    if (stack_.empty()) return;
    // running_ holds its own reference, so a running scene that is popped lives on until the
    // switch.
    stack_.pop_back();
}

void Stage::popToRootScene() {
    if (stack_.size() > 1) stack_.resize(1);
}

void Stage::applySceneSwitch() {
    Scene* next = stack_.empty() ? nullptr : stack_.back().get();
    // Only the final top counts: a push followed by a pop between two frames causes no exit or
    // enter.
    if (next == running_.get()) return;
    Retained<Scene> old = running_;
    // Takes a reference to the next scene before any callback runs, so it survives even if the old
    // scene's onExit pops it from the stack.
    running_.reset(next);
    if (old) {
        // Tells a push from a replace or pop. With A running and the stack now A, B, A is still
        // listed, so it exits without cleanup and can enter again later.
        bool kept = std::any_of(stack_.begin(), stack_.end(),
                                [&old](const Retained<Scene>& s) { return s.get() == old.get(); });
        if (old->isRunning()) old->onExit();
        if (!kept) old->cleanup();
    }
    if (next != nullptr && !next->isRunning()) next->onEnter();
}

void Stage::end() {
    setNotificationNode(nullptr);
    stack_.clear();
    Retained<Scene> old = running_;
    // Cleared before the callbacks, so onExit and cleanup already see no running scene; the local
    // reference keeps the old one alive through them.
    running_.reset();
    if (old) {
        if (old->isRunning()) old->onExit();
        old->cleanup();
    }
}

// ---- Frames -------------------------------------------------------------------------------------

void Stage::runFrame(float dt) {
    // Whoever drives frames is the frame thread; jobs posted from elsewhere wait for it.
    if (frameCount_ == 0)
        FrameQueue::shared().setFrameThread(std::this_thread::get_id());
    else if (!BRISK_ASSERT(!FrameQueue::shared().isOffFrameThread(), "Stage: runFrame outside the frame thread refused"))
        return;
    // Jobs come before the switch, so a scene they request enters in this same frame if the
    // animation is on.
    FrameQueue::shared().runPending();
    if (animating_) {
        // Switching here, before the tick, means a scene requested during an update waits for the
        // next frame instead of replacing the running one mid-tick.
        applySceneSwitch();
        // A negative dt becomes 0, and so does NaN, because std::max keeps its first argument when
        // the comparison is false.
        deltaTime_ = nextDeltaTimeZero_ ? 0.0f : std::max(0.0f, dt);
        nextDeltaTimeZero_ = false;
        if (!paused_) ticker_->update(deltaTime_);
        drawFrame();
        ++frameCount_;
    }
    // Also reached while the animation is stopped, so objects pooled by the jobs do not pile up.
    DrainPool::current().drain();
}

void Stage::drawFrame() {
    Node::resetDrawOrderCounter();
    // Without a frame renderer the nodes are still visited, with a null renderer, so visit
    // overrides must accept null.
    Renderer* renderer = frameRenderer_ != nullptr ? frameRenderer_->beginFrame(projection()) : nullptr;
    Mat4 identity;
    // Retained: a visit override may replace the scene or the notification node.
    Retained<Scene> scene = running_;
    if (scene) scene->visit(renderer, identity, 0);
    Retained<Node> notification = notification_;
    if (notification) notification->visit(renderer, identity, 0);
    if (frameRenderer_ != nullptr) frameRenderer_->endFrame();
}

void Stage::resume() {
    // Resuming a stage that is not paused must not zero the next frame's dt.
    if (!paused_) return;
    paused_ = false;
    // The time spent paused is not game time.
    nextDeltaTimeZero_ = true;
}

void Stage::startAnimation() {
    if (animating_) return;
    animating_ = true;
    nextDeltaTimeZero_ = true;
}

void Stage::setAnimationInterval(double seconds) {
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(seconds > 0.0)) {
        BRISK_LOG_WARN("Stage: animation interval %f refused", seconds);
        return;
    }
    animationInterval_ = seconds;
}

// ---- View ---------------------------------------------------------------------------------------

void Stage::setRenderView(std::unique_ptr<RenderView> view) {
    if (view.get() == view_.get()) return;
    frameRenderer_ = nullptr;
    view_ = std::move(view);
    // Clearing the view keeps the last frame size, so the coordinate methods go on working.
    if (view_) setFrameSize(view_->frameSize());
}

// ---- Resolution ---------------------------------------------------------------------------------

void Stage::setFrameSize(const Size& pixels) {
    // pointScale divides by the design size and visibleSize may divide by the scale, so neither
    // size may be empty.
    if (pixels.empty()) {
        BRISK_LOG_WARN("Stage: empty frame size %.0fx%.0f refused", pixels.width, pixels.height);
        return;
    }
    frameSize_ = pixels;
}

void Stage::setDesignResolution(const Size& points, ResolutionPolicy policy) {
    if (points.empty()) {
        BRISK_LOG_WARN("Stage: empty design resolution %.0fx%.0f refused", points.width, points.height);
        return;
    }
    designSize_ = points;
    policy_ = policy;
}

float Stage::pointScale() const {
    float byWidth = frameSize_.width / designSize_.width;
    if (policy_ == ResolutionPolicy::FixedWidth) return byWidth;
    // The smaller ratio lets both sides fit: a 720x1280 design in a 1080x2400 frame gives min(1.5,
    // 1.875) = 1.5.
    return std::min(byWidth, frameSize_.height / designSize_.height);
}

Size Stage::visibleSize() const {
    if (policy_ == ResolutionPolicy::FixedWidth) {
        // With the same numbers the visible height is 2400 / 1.5 = 1600 points, more than the
        // design's 1280.
        return {designSize_.width, frameSize_.height / pointScale()};
    }
    return designSize_;
}

Vec2 Stage::visibleOrigin() const { return {0.0f, 0.0f}; }

Rect Stage::viewport() const {
    float scale = pointScale();
    Size visible = visibleSize();
    float width = visible.width * scale;
    float height = visible.height * scale;
    // Splits the spare space evenly. ShowAll in that example covers 1080x1920 pixels, leaving bars
    // of 240 above and below; FixedWidth leaves none.
    return {(frameSize_.width - width) * 0.5f, (frameSize_.height - height) * 0.5f, width, height};
}

Vec2 Stage::viewToScene(const Vec2& viewPixels) const {
    Rect port = viewport();
    float scale = pointScale();
    Vec2 origin = visibleOrigin();
    // View y runs down and scene y runs up, hence the flip. In the ShowAll example view y 240
    // becomes 2160, then (2160 - 240) / 1.5 = 1280, the top of the design. Points on the bars give
    // results outside the visible area.
    float fromBottom = frameSize_.height - viewPixels.y;
    return {(viewPixels.x - port.minX()) / scale + origin.x, (fromBottom - port.minY()) / scale + origin.y};
}

Vec2 Stage::sceneToView(const Vec2& scenePoint) const {
    Rect port = viewport();
    float scale = pointScale();
    Vec2 origin = visibleOrigin();
    // Reverses viewToScene step by step; a change to one must be mirrored in the other.
    float fromBottom = (scenePoint.y - origin.y) * scale + port.minY();
    return {(scenePoint.x - origin.x) * scale + port.minX(), frameSize_.height - fromBottom};
}

float Stage::eyeDistance() const {
    // At this distance the field of view spans exactly the visible height at z = 0: for 1280
    // points, 640 / tan(30°) is about 1108.5.
    return visibleSize().height * 0.5f / std::tan(degreesToRadians(kFieldOfViewDegrees) * 0.5f);
}

Mat4 Stage::projection() const {
    Size visible = visibleSize();
    Vec2 origin = visibleOrigin();
    float eye = eyeDistance();
    float centreX = origin.x + visible.width * 0.5f;
    float centreY = origin.y + visible.height * 0.5f;
    // Deep enough for content turned about x or y to stay between the planes.
    float depth = std::max(visible.width, visible.height);
    Mat4 perspective = Mat4::perspective(kFieldOfViewDegrees, visible.width / visible.height, 1.0f, eye + depth * 4.0f);
    // The eye faces the centre of the visible area straight on, at the distance that keeps z = 0
    // at 1:1.
    Mat4 view = Mat4::lookAt(Vec3{centreX, centreY, eye}, Vec3{centreX, centreY, 0.0f}, Vec3{0.0f, 1.0f, 0.0f});
    return perspective * view;
}

// ---- Notification node --------------------------------------------------------------------------

void Stage::setNotificationNode(Node* node) {
    // Setting the current node again must not make it exit and lose its state through cleanup.
    if (node == notification_.get()) return;
    Retained<Node> old = notification_;
    // Swapped in first, so the old node's callbacks already find the new one through
    // notificationNode().
    notification_.reset(node);
    if (old) {
        if (old->isRunning()) old->onExit();
        old->cleanup();
    }
    if (node != nullptr && !node->isRunning()) node->onEnter();
}

}  // namespace brisk
