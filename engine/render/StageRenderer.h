#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Counted.h"
#include "engine/render/Renderer.h"
#include "engine/scene/FrameRenderer.h"

namespace brisk {

class Image;
class RenderView;
class TextLabel;

// Draws the stage's frames on a render view: clears the frame, hands the stage the renderer for the
// visit, flushes it into the stage's viewport, takes any screenshots asked for and swaps the buffers.
//
//   auto view = createRenderView({/*headless*/ true, 720, 1280});
//   auto frames = StageRenderer::create(*view);
//   Stage::shared().setFrameSize(view->frameSize());
//   Stage::shared().setFrameRenderer(frames.get());
//   ...
//   frames->requestScreenshot("/tmp/shot.png");   // taken at the end of the next frame
//   Stage::shared().runFrame();
class StageRenderer final : public FrameRenderer {
public:
    using ScreenshotDone = std::function<void(bool saved, const std::string& fullPath)>;

    // Null when the renderer cannot be set up in the view's context. Becomes Renderer::current().
    static std::unique_ptr<StageRenderer> create(RenderView& view);
    ~StageRenderer() override;

    Renderer* beginFrame(const Mat4& projection) override;
    void endFrame() override;

    Renderer& renderer() { return renderer_; }

    // Shows the previous frame's draw calls and vertices at the lower-left corner, in a font file; an
    // empty name hides them. False when the font does not load.
    bool showStatsOverlay(const std::string& fontNameOrPath, float fontSize = kStatsFontSize);
    static constexpr float kStatsFontSize = 20.0f;
    RenderView& view() { return view_; }

    // Saves the next finished frame (the whole framebuffer) as PNG, before it is presented.
    void requestScreenshot(const std::string& path, bool withAlpha = false, ScreenshotDone done = nullptr);
    // The frame last drawn, read now (offscreen views keep it until the next frame).
    bool captureFrame(Image& out) const;
    [[nodiscard]] bool saveFrame(const std::string& path, bool withAlpha = false) const;

private:
    explicit StageRenderer(RenderView& view);

    struct Screenshot {
        std::string path;
        bool withAlpha;
        ScreenshotDone done;
    };

    RenderView& view_;
    Renderer renderer_;
    std::vector<Screenshot> screenshots_;
    Retained<TextLabel> statsLabel_;
    RenderStats lastStats_;
};

}  // namespace brisk
