/*
 * Brackets a stage frame on a render view. `beginFrame` makes the view current, clears the whole
 * framebuffer and starts the renderer on the stage's viewport; the stage then queues its nodes;
 * `endFrame` adds the statistics label, flushes, records the figures, serves the screenshots and
 * swaps. Screenshot requests wait in `screenshots_` until the next `endFrame`.
 */
#include "engine/render/StageRenderer.h"

#include <cstdio>
#include <limits>

#include "engine/base/Log.h"
#include "engine/platform/RenderView.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/Stage.h"

namespace brisk {

std::unique_ptr<StageRenderer> StageRenderer::create(RenderView& view) {
    // The context must be current before the renderer is initialised, as that set-up works in it.
    if (!view.makeCurrent()) return nullptr;
    std::unique_ptr<StageRenderer> frames(new StageRenderer(view));
    if (!frames->renderer_.init()) return nullptr;
    Renderer::setCurrent(&frames->renderer_);
    return frames;
}

StageRenderer::StageRenderer(RenderView& view) : view_(view) {}

StageRenderer::~StageRenderer() {
    // Another renderer may have become current since; its registration is left alone.
    if (Renderer::current() == &renderer_) Renderer::setCurrent(nullptr);
}

Renderer* StageRenderer::beginFrame(const Mat4& projection) {
    view_.makeCurrent();
    Size frame = view_.frameSize();
    auto width = static_cast<int>(frame.width), height = static_cast<int>(frame.height);
    // Bars outside the stage's viewport stay the clear colour.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    // `glClear` obeys the scissor test but not the viewport, so a scissor left on would keep part
    // of the old frame.
    glDisable(GL_SCISSOR_TEST);
    RgbaF c = renderer_.clearColor();
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT);
    Rect port = Stage::shared().viewport();
    renderer_.beginFrame(projection, static_cast<int>(port.size.width), static_cast<int>(port.size.height), 0,
                         static_cast<int>(port.origin.x), static_cast<int>(port.origin.y));
    return &renderer_;
}

bool StageRenderer::showStatsOverlay(const std::string& font, float fontSize) {
    if (font.empty()) {
        statsLabel_.reset();
        return true;
    }
    TextLabel* label = TextLabel::create("", font, fontSize);
    // An earlier label stays in place when the new font fails.
    if (label == nullptr) return false;
    label->setAnchorPoint({0, 0});
    label->enableOutline(Rgba8::black(), 1);
    statsLabel_.reset(label);
    return true;
}

void StageRenderer::endFrame() {
    if (statsLabel_) {
        // Last of all, above everything: the figures of the frame before (this one is still queued).
        char text[96];
        std::snprintf(text, sizeof(text), "draws %u  vertices %u", lastStats_.drawCalls, lastStats_.vertices);
        statsLabel_->setString(text);
        statsLabel_->setGlobalZOrder(std::numeric_limits<float>::max());
        statsLabel_->visit(&renderer_, Mat4::identity(), kVisitTransformDirty);
    }
    renderer_.endFrame();
    lastStats_ = renderer_.stats();
    // Taken out of the member first, because a `done` callback may request another screenshot;
    // that one waits for the next frame instead of growing the list being walked.
    std::vector<Screenshot> pending = std::move(screenshots_);
    screenshots_.clear();
    for (Screenshot& shot : pending) {
        bool saved = saveFrame(shot.path, shot.withAlpha);
        if (shot.done) shot.done(saved, shot.path);
    }
    // Comes after the screenshots, since the back buffer's contents may be undefined once swapped.
    view_.swapBuffers();
}

void StageRenderer::requestScreenshot(const std::string& path, bool withAlpha, ScreenshotDone done) {
    screenshots_.push_back(Screenshot{path, withAlpha, std::move(done)});
}

bool StageRenderer::captureFrame(Image& out) const {
    Size frame = view_.frameSize();
    return readFramebuffer(0, static_cast<int>(frame.width), static_cast<int>(frame.height), out);
}

bool StageRenderer::saveFrame(const std::string& path, bool withAlpha) const {
    Image image;
    if (!captureFrame(image)) return false;
    if (!image.savePng(path, withAlpha)) return false;
    BRISK_LOG_INFO("stage renderer: frame saved to %s", path.c_str());
    return true;
}

}  // namespace brisk
