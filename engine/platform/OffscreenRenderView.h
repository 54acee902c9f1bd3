#pragma once

#include <memory>

#include "engine/platform/RenderView.h"

namespace brisk {

// An OpenGL ES 2.0 context on Mesa's surfaceless EGL platform with a pbuffer as default framebuffer:
// renders with no display at all (tests, CI, headless runs).
class OffscreenRenderView final : public RenderView {
public:
    static std::unique_ptr<OffscreenRenderView> create(int width, int height);
    ~OffscreenRenderView() override;

    Size frameSize() const override;
    bool makeCurrent() override;
    void swapBuffers() override;
    bool pollEvents() override { return true; }
    bool isHeadless() const override { return true; }

    // One process-wide offscreen context for tests: created on first use, current afterwards.
    static OffscreenRenderView* sharedForTests();

private:
    OffscreenRenderView() = default;
    bool init(int width, int height);

    void* display_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace brisk
