#pragma once

#include "engine/math/Mat4.h"

namespace brisk {

class Renderer;

// What the stage draws a frame through. The GL renderer implements it; without one set, frames still
// visit the scene (transforms and draw order are updated) but nothing is drawn.
class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;
    // Starts a frame drawn with `projection` (design points to clip space) and returns the renderer
    // that the nodes' `visit`/`draw` receive (null is allowed).
    virtual Renderer* beginFrame(const Mat4& projection) = 0;
    // Finishes the frame begun last (flushes and presents).
    virtual void endFrame() = 0;
};

}  // namespace brisk
