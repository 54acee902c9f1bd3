/*
 * Lends out one renderer frame by frame: beginFrame fits the projection to the stage's viewport
 * and returns the renderer to draw with, and endFrame finishes that frame.
 */
#pragma once

#include "engine/render/Renderer.h"
#include "engine/scene/FrameRenderer.h"

namespace brisk {
class RenderView;
}

// Draws the stage's frames into the view's own framebuffer.
class ViewFrameRenderer final : public brisk::FrameRenderer {
public:
    explicit ViewFrameRenderer(brisk::RenderView& view) : view_(view) {}
    bool init() { return renderer_.init(); }

    brisk::Renderer* beginFrame(const brisk::Mat4& projection) override;
    void endFrame() override;
    brisk::Renderer& renderer() { return renderer_; }

private:
    // Not owned; the view has to outlive this object.
    brisk::RenderView& view_;
    brisk::Renderer renderer_;
};
