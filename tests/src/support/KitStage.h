#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Counted.h"
#include "engine/input/InputRouter.h"
#include "engine/math/Vec2.h"
#include "engine/platform/OffscreenRenderView.h"
#include "engine/render/Image.h"
#include "engine/render/StageRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"

namespace kittest {

// The stage of the game's test world (GameScene): a fresh stage running one empty scene, with frames of
// a fixed step, pictures, and touches given in scene points through the real input router. By default
// the 720 x 1280 design canvas with no drawing; `drawn` stages draw through the GL renderer on the
// 256 x 256 offscreen test view, one point per pixel. A drawn stage with a design size of its own draws
// on a test view of that size (the same GL context), also one point per pixel, or of the `pixels` size
// given, the canvas fitted in (ShowAll).
class KitStage {
public:
    static constexpr float kStep = 1.0f / 60.0f;
    static constexpr int kDrawnSize = 256;
    static constexpr brisk::Size kDesignSize{720.0f, 1280.0f};

    explicit KitStage(bool drawn = false) : KitStage(drawn, drawn ? brisk::Size{kDrawnSize, kDrawnSize} : kDesignSize) {}
    KitStage(bool drawn, brisk::Size design) : KitStage(drawn, design, design) {}
    KitStage(bool drawn, brisk::Size design, brisk::Size pixels) {
        brisk::Stage::resetShared();
        brisk::Stage& stage = brisk::Stage::shared();
        if (drawn) {
            brisk::OffscreenRenderView* view = brisk::OffscreenRenderView::sharedForTests(
                static_cast<int>(pixels.width), static_cast<int>(pixels.height));
            if (view != nullptr) frames_ = brisk::StageRenderer::create(*view);
            stage.setFrameRenderer(frames_.get());
        }
        stage.setFrameSize(drawn ? pixels : design);
        stage.setDesignResolution(design, brisk::ResolutionPolicy::ShowAll);
        stage.setFixedStep(kStep);
        scene_ = brisk::Scene::create();
        stage.runScene(scene_);
        stage.runFrame();
    }
    ~KitStage() {
        brisk::Stage::shared().setFrameRenderer(nullptr);
        brisk::Stage::resetShared();
    }
    KitStage(const KitStage&) = delete;
    KitStage& operator=(const KitStage&) = delete;

    brisk::Scene* scene() const { return scene_; }
    brisk::Stage& stage() const { return brisk::Stage::shared(); }
    bool canDraw() const { return frames_ != nullptr; }

    void frames(int count, float dt = kStep) {
        for (int i = 0; i < count; ++i) brisk::Stage::shared().runFrame(dt);
    }
    // A drawn stage draws every frame by default. Off, `frames` only runs them (schedules, actions,
    // touches) and only `draw` and `saveFrame` draw: quicker for tests that read a few pictures.
    void setDrawingEveryFrame(bool drawing) {
        if (frames_) brisk::Stage::shared().setFrameRenderer(drawing ? frames_.get() : nullptr);
    }

    // Draws one frame (dt 0) and returns it; colour at scene point (x, y) is `at(frame, x, y)`.
    brisk::Image draw() {
        const DrawingNow drawing(frames_.get());
        brisk::Stage::shared().runFrame(0.0f);
        brisk::Image frame;
        if (frames_) frames_->captureFrame(frame);
        return frame;
    }
    // The same frame on another clear colour: where it differs from draw(), no picture covers the frame.
    brisk::Image drawOnClear(const brisk::RgbaF& clear) {
        if (!frames_) return {};
        brisk::Renderer& renderer = frames_->renderer();
        const brisk::RgbaF before = renderer.clearColor();
        renderer.setClearColor(clear);
        brisk::Image frame = draw();
        renderer.setClearColor(before);
        return frame;
    }
    static std::uint32_t at(const brisk::Image& frame, int x, int y) { return frame.rgbaAt(x, frame.height() - 1 - y); }
    // The colour of the frame's pixel under a scene point.
    static std::uint32_t atScene(const brisk::Image& frame, brisk::Vec2 scenePoint) {
        const brisk::Vec2 pixel = toView(scenePoint);
        return frame.rgbaAt(static_cast<int>(pixel.x), static_cast<int>(pixel.y));
    }
    // Draws one frame and saves it as PNG; false when the stage does not draw or the file fails.
    bool saveFrame(const std::string& path) {
        const DrawingNow drawing(frames_.get());
        brisk::Stage::shared().runFrame(0.0f);
        return frames_ != nullptr && frames_->saveFrame(path);
    }

    void touchBegin(int id, brisk::Vec2 scenePoint) { router().handleTouchesBegin({id}, {toView(scenePoint)}); }
    void touchMove(int id, brisk::Vec2 scenePoint) { router().handleTouchesMove({id}, {toView(scenePoint)}); }
    void touchEnd(int id, brisk::Vec2 scenePoint) { router().handleTouchesEnd({id}, {toView(scenePoint)}); }
    void touchCancel(int id, brisk::Vec2 scenePoint) { router().handleTouchesCancel({id}, {toView(scenePoint)}); }

    static brisk::InputRouter& router() { return brisk::Stage::shared().inputRouter(); }
    static brisk::Vec2 toView(brisk::Vec2 scenePoint) { return brisk::Stage::shared().sceneToView(scenePoint); }

private:
    // The renderer on the stage for one frame, whatever `setDrawingEveryFrame` chose.
    class DrawingNow {
    public:
        explicit DrawingNow(brisk::StageRenderer* frames) : before_(brisk::Stage::shared().frameRenderer()) {
            if (frames != nullptr) brisk::Stage::shared().setFrameRenderer(frames);
        }
        ~DrawingNow() { brisk::Stage::shared().setFrameRenderer(before_); }
        DrawingNow(const DrawingNow&) = delete;
        DrawingNow& operator=(const DrawingNow&) = delete;

    private:
        brisk::FrameRenderer* before_;
    };

    std::unique_ptr<brisk::StageRenderer> frames_;
    brisk::Scene* scene_ = nullptr;
};

}  // namespace kittest
