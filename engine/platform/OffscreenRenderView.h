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
    // A view on the shared test context replaces it for all the views on it.
    bool recreateContext() override;

    // One process-wide offscreen context for tests: created on first use, current afterwards, and ended
    // by an exit handler (after the tests, before EGL tears its displays down).
    static OffscreenRenderView* sharedForTests();
    // A view of another size on that same context (a pbuffer of its own, the same textures, programs
    // and buffers), made on first use per size and current afterwards. A second context would not see
    // the GL objects the caches hold from the first, so tests that need a bigger frame take this one.
    static OffscreenRenderView* sharedForTests(int width, int height);

private:
    OffscreenRenderView() = default;
    bool init(int width, int height);
    // A pbuffer of this size on `base`'s display, config and context.
    bool initOnContextOf(OffscreenRenderView& base, int width, int height);
    bool createSurface(int width, int height);
    bool createContext();
    void destroyContext();
    // eglMakeCurrent and the report of the context; false with the EGL error in `lastError_`.
    bool bindContext();

    void* display_ = nullptr;
    void* config_ = nullptr;
    void* context_ = nullptr;
    // The view whose context this one draws with (the shared test views), or null: its own.
    OffscreenRenderView* base_ = nullptr;
    void* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int lastError_ = 0;
};

}  // namespace brisk
