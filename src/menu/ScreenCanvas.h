#pragma once

#include <cstdint>

#include "engine/base/Counted.h"
#include "engine/math/Mat4.h"
#include "engine/render/PixelFormat.h"
#include "engine/render/RenderCanvas.h"

namespace brisk {
class Node;
class Renderer;
class ShaderState;
class Sprite;
}  // namespace brisk

// A render canvas that a menu node draws its children into, shown through the canvas's own sprite at
// the centre of the screen with a program of the node's choosing. The node keeps the canvas out of its
// children, so only the sprite stands in the scene.
class ScreenCanvas {
public:
    // A canvas of `width` x `height` points in `format`; its sprite stands at the middle of the visible
    // size and draws with `state` (the engine's plain program when null). No canvas when it cannot be made.
    ScreenCanvas(float width, float height, brisk::PixelFormat format, brisk::ShaderState* state);

    // Draws `owner`'s children into the canvas, cleared to transparent, in the canvas's own space, then
    // the sprite in `owner`'s place. An invisible owner draws nothing.
    void drawChildrenOf(brisk::Node& owner, brisk::Renderer* renderer, const brisk::Mat4& parentTransform,
                        std::uint32_t parentFlags);

    brisk::RenderCanvas* canvas() const { return _canvas.get(); }
    brisk::Sprite* sprite() const { return _canvas ? _canvas->sprite() : nullptr; }

private:
    brisk::Retained<brisk::RenderCanvas> _canvas;
};
