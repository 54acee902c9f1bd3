#pragma once

#include "engine/render/BlendFunc.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace brisk {

// A rectangle of one colour filling its content size, from its lower-left corner (anchor (0, 0)). Its
// opacity is the colour's alpha; additive blending makes flashes. At opacity 0 it queues nothing unless
// its blend would still change what is below, or it is part of a stencil mask.
class ColorLayer : public Node {
public:
    // The stage's visible size when no size is given.
    static ColorLayer* create(const Rgba8& color);
    static ColorLayer* create(const Rgba8& color, float width, float height);

    bool init() override;
    bool initWithColor(const Rgba8& color, float width, float height);

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& blendFunc() const { return blend_; }
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    bool drawnBounds(Rect& bounds) override;

    ColorLayer() = default;

private:
    BlendFunc blend_ = BlendFunc::premultiplied();
};

}  // namespace brisk
