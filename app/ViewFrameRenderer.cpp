#include "app/ViewFrameRenderer.h"

#include "engine/platform/RenderView.h"
#include "engine/scene/Stage.h"

brisk::Renderer* ViewFrameRenderer::beginFrame(const brisk::Mat4& projection) {
    brisk::Size frame = view_.frameSize();
    // The stage's projection fills its viewport; where the viewport is only part of the frame (the
    // bars of the show-all policy), squeeze clip space into that part.
    brisk::Rect viewport = brisk::Stage::shared().viewport();
    brisk::Mat4 toViewport;
    if (frame.width > 0 && frame.height > 0) {
        float sx = viewport.size.width / frame.width, sy = viewport.size.height / frame.height;
        float tx = (2.0f * viewport.origin.x + viewport.size.width) / frame.width - 1.0f;
        float ty = (2.0f * viewport.origin.y + viewport.size.height) / frame.height - 1.0f;
        toViewport = brisk::Mat4::translation(tx, ty) * brisk::Mat4::scaling(sx, sy);
    }
    renderer_.beginFrame(toViewport * projection, static_cast<int>(frame.width), static_cast<int>(frame.height));
    return &renderer_;
}

void ViewFrameRenderer::endFrame() { renderer_.endFrame(); }
