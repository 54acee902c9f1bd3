#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Counted.h"
#include "engine/math/Mat4.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Ticker.h"

namespace brisk {

class ActionRunner;
class InputRouter;
class FrameRenderer;
class RenderView;

// How the design resolution is fitted into the frame (the window or the phone's surface).
enum class ResolutionPolicy {
    // The whole design is visible, scaled uniformly, centred, with bars where the aspects differ.
    ShowAll,
    // The design width fills the frame width; the visible height follows the frame's aspect.
    FixedWidth,
};

// The stage runs scenes and frames: it owns the ticker, the action runner and the input router, keeps
// the scene stack, maps the design resolution onto the frame and draws through a FrameRenderer. The
// runner (window or headless) calls `runFrame` once per frame. GL-thread only.
class Stage {
public:
    static constexpr float kDefaultFixedStep = 1.0f / 60.0f;

    static Stage& shared();
    // Ends the shared stage (its scenes exit and are released) and starts a fresh one; for tests.
    static void resetShared();

    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // ---- Scenes ---------------------------------------------------------------------------------
    // Runs the first scene at once; with a scene running, it acts as `replaceScene`.
    void runScene(Scene* scene);
    // The switch is deferred: the old scene keeps running (and stays `runningScene`) until the next
    // frame begins; then it exits, is cleaned up and released, and the new one enters.
    void replaceScene(Scene* scene);
    // Suspends the running scene (it exits but is kept) under `scene`; deferred like replaceScene.
    void pushScene(Scene* scene);
    // Drops the top scene and resumes the one below; deferred. Popping the last scene leaves none.
    void popScene();
    // Drops every scene above the bottom one; deferred.
    void popToRootScene();
    Scene* runningScene() const { return running_.get(); }
    std::size_t sceneCount() const { return stack_.size(); }
    // Ends every scene and the notification node now (the runner's exit).
    void end();

    // ---- Frames ---------------------------------------------------------------------------------
    // One frame: runs the frame queue's jobs, applies a pending scene switch, ticks the ticker (which
    // steps the actions), draws the running scene and then the notification node, and drains the
    // drain pool. While the animation is stopped only the jobs run and the pool drains.
    void runFrame(float dt);
    // One frame of the fixed step (headless runs).
    void runFrame() { runFrame(fixedStep_); }
    void setFixedStep(float seconds) { fixedStep_ = seconds > 0.0f ? seconds : kDefaultFixedStep; }
    float fixedStep() const { return fixedStep_; }
    // The dt of the current (or last) frame as given to the ticker.
    float deltaTime() const { return deltaTime_; }
    // Makes the next frame's dt 0 (after a long stall such as a return from the background).
    void setNextDeltaTimeZero(bool zero) { nextDeltaTimeZero_ = zero; }
    bool isNextDeltaTimeZero() const { return nextDeltaTimeZero_; }
    std::uint64_t frameCount() const { return frameCount_; }

    // A paused stage keeps drawing but its ticker (and so every action) stands still.
    void pause() { paused_ = true; }
    void resume();
    bool isPaused() const { return paused_; }
    // A stopped animation draws and ticks nothing (the app is in the background).
    void startAnimation();
    void stopAnimation() { animating_ = false; }
    bool isAnimating() const { return animating_; }
    // Wished time between frames in seconds (the runner paces real-time frames by it).
    void setAnimationInterval(double seconds);
    double animationInterval() const { return animationInterval_; }

    // ---- View -----------------------------------------------------------------------------------
    // The GL view frames are drawn on, owned by the stage. Setting one takes its frame size; the frame
    // renderer is forgotten, since it drew on the old view (the game library sets up a new one).
    void setRenderView(std::unique_ptr<RenderView> view);
    RenderView* renderView() const { return view_.get(); }

    // ---- Resolution -----------------------------------------------------------------------------
    // Frame size in pixels.
    void setFrameSize(const Size& pixels);
    const Size& frameSize() const { return frameSize_; }
    void setDesignResolution(const Size& points, ResolutionPolicy policy);
    // The design resolution as set.
    const Size& designSize() const { return designSize_; }
    ResolutionPolicy resolutionPolicy() const { return policy_; }
    // The part of the scene space that the frame shows, in design points.
    Size visibleSize() const;
    Vec2 visibleOrigin() const;
    // Frame pixels per design point.
    float pointScale() const;
    // Where the visible area lands in the frame, pixels, lower-left origin (the GL viewport).
    Rect viewport() const;
    // View coordinates (pixels, top-left origin) to scene points and back.
    Vec2 viewToScene(const Vec2& viewPixels) const;
    Vec2 sceneToView(const Vec2& scenePoint) const;
    // Perspective projection whose z = 0 plane maps the visible area 1:1 onto the viewport, so that
    // turns about x and y look right.
    Mat4 projection() const;
    // Distance of the eye from the z = 0 plane in the projection.
    float eyeDistance() const;

    // ---- Notification node ----------------------------------------------------------------------
    // A node outside every scene, visited once per drawn frame after the running scene. Setting it
    // retains it and makes it enter the running state (its actions and schedules run); replacing it
    // or setting null makes the old one exit, cleans it up and releases it.
    void setNotificationNode(Node* node);
    Node* notificationNode() const { return notification_.get(); }

    // ---- Services -------------------------------------------------------------------------------
    Ticker& ticker() { return *ticker_; }
    ActionRunner& actionRunner() { return *actionRunner_.get(); }
    InputRouter& inputRouter() { return *inputRouter_; }
    // Not owned; null draws nothing.
    void setFrameRenderer(FrameRenderer* renderer) { frameRenderer_ = renderer; }
    FrameRenderer* frameRenderer() const { return frameRenderer_; }

private:
    Stage();
    ~Stage();

    void applySceneSwitch();
    void drawFrame();

    std::unique_ptr<Ticker> ticker_;
    Retained<ActionRunner> actionRunner_;
    std::unique_ptr<InputRouter> inputRouter_;
    FrameRenderer* frameRenderer_ = nullptr;
    std::unique_ptr<RenderView> view_;

    std::vector<Retained<Scene>> stack_;
    Retained<Scene> running_;
    Retained<Node> notification_;

    float fixedStep_ = kDefaultFixedStep;
    float deltaTime_ = 0.0f;
    bool nextDeltaTimeZero_ = false;
    std::uint64_t frameCount_ = 0;
    bool paused_ = false;
    bool animating_ = true;
    double animationInterval_ = 1.0 / 60.0;

    Size frameSize_{720.0f, 1280.0f};
    Size designSize_{720.0f, 1280.0f};
    ResolutionPolicy policy_ = ResolutionPolicy::ShowAll;
};

}  // namespace brisk
