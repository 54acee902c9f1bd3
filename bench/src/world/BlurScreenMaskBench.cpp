// One blur pass of the screen mask (the 25-tap kernel over the whole 720 x 1280 design canvas, drawn
// from one of its two textures into the other) against a plain copy of a texture of the same size into
// a render canvas. GL work is finished inside each iteration, so the figure is the pass's real cost.
#include "bench/support/BenchRatios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "engine/math/Mat4.h"
#include "engine/platform/OffscreenRenderView.h"
#include "engine/render/ColorLayer.h"
#include "engine/render/GL.h"
#include "engine/render/RenderCanvas.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/StageRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"
#include "world/BlurScreenMask.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr float kWidth = 720.0f;
constexpr float kHeight = 1280.0f;

// A stage drawn through the GL renderer on the 720 x 1280 design canvas, for as long as it lives.
class DrawnStage {
public:
    DrawnStage() {
        brisk::Stage::resetShared();
        if (brisk::OffscreenRenderView* view = brisk::OffscreenRenderView::sharedForTests()) {
            frames_ = brisk::StageRenderer::create(*view);
        }
        brisk::Stage& stage = brisk::Stage::shared();
        stage.setFrameSize({kWidth, kHeight});
        stage.setDesignResolution({kWidth, kHeight}, brisk::ResolutionPolicy::ShowAll);
        stage.setFrameRenderer(frames_.get());
        scene_ = brisk::Scene::create();
        stage.runScene(scene_);
        stage.runFrame(kStep);
    }
    ~DrawnStage() {
        brisk::Stage::shared().setFrameRenderer(nullptr);
        brisk::Stage::resetShared();
    }
    bool ready() const { return frames_ != nullptr && brisk::Renderer::current() != nullptr; }
    brisk::Scene* scene() const { return scene_; }

private:
    std::unique_ptr<brisk::StageRenderer> frames_;
    brisk::Scene* scene_ = nullptr;
};

// Half black, half white: something with an edge to blur.
brisk::Node* picture() {
    brisk::Node* node = brisk::Node::create();
    node->addChild(brisk::ColorLayer::create(brisk::Rgba8(0, 0, 0, 255), kWidth * 0.5f, kHeight));
    brisk::ColorLayer* white = brisk::ColorLayer::create(brisk::Rgba8(255, 255, 255, 255), kWidth * 0.5f, kHeight);
    white->setPosition(kWidth * 0.5f, 0.0f);
    node->addChild(white);
    return node;
}

void BM_PlainTextureCopy(benchmark::State& state) {
    DrawnStage stage;
    if (!stage.ready()) {
        state.SkipWithError("no GL context");
        return;
    }
    brisk::RenderCanvas* from = brisk::RenderCanvas::create(kWidth, kHeight, brisk::PixelFormat::RGB888);
    brisk::RenderCanvas* to = brisk::RenderCanvas::create(kWidth, kHeight, brisk::PixelFormat::RGB888);
    brisk::Retained<brisk::RenderCanvas> keepFrom(from), keepTo(to);
    from->beginWithClear(brisk::RgbaF(0, 0, 0, 0));
    picture()->visit(brisk::Renderer::current(), brisk::Mat4::identity(), 0);
    from->end();
    brisk::Sprite* copy = brisk::Sprite::createWithTexture(from->texture());
    brisk::Retained<brisk::Sprite> keepCopy(copy);
    copy->setFlippedY(true);
    copy->setBlendFunc(brisk::BlendFunc::disabled());
    copy->setPosition(kWidth * 0.5f, kHeight * 0.5f);
    for (auto _ : state) {
        brisk::Renderer* renderer = brisk::Renderer::current();
        to->begin(renderer);
        copy->visit(renderer, brisk::Mat4::identity(), 0);
        to->end();
        glFinish();
    }
}

void BM_BlurMaskPass(benchmark::State& state) {
    DrawnStage stage;
    if (!stage.ready()) {
        state.SkipWithError("no GL context");
        return;
    }
    brisk::Retained<brisk::Node> target(picture());
    BlurScreenMask* mask = BlurScreenMask::create(target.get(), 1 << 30);
    if (mask == nullptr) {
        state.SkipWithError("the mask could not be made");
        return;
    }
    brisk::Retained<BlurScreenMask> keep(mask);
    for (auto _ : state) {
        mask->update(kStep);
        glFinish();
    }
}

BENCHMARK(BM_PlainTextureCopy)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_BlurMaskPass)->Unit(benchmark::kMicrosecond)->Repetitions(5);

const brisk::BenchReport report([](const brisk::RatioReporter& reporter) {
    const double copy = reporter.nanoseconds("BM_PlainTextureCopy");
    const double blur = reporter.nanoseconds("BM_BlurMaskPass");
    if (copy > 0 && blur > 0) {
        std::printf("one blur-mask pass (25 taps) / plain copy of a 720 x 1280 texture: %.2fx\n", blur / copy);
    }
});

}  // namespace
