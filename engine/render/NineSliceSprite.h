#pragma once

#include "engine/render/BlendFunc.h"
#include "engine/render/ImageFrame.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderState.h"
#include "engine/render/Vertex.h"
#include "engine/scene/Node.h"

namespace brisk {

// A picture cut into nine slices by a centre rectangle (the cap insets): stretching it to a content size
// keeps the four corners as they are, stretches the edges along their length and the centre both ways.
// Anchored at its centre. One shader state (the node's) draws all nine slices, in one draw.
class NineSliceSprite : public Node {
public:
    // Distances of the centre rectangle from the picture's edges, in points.
    struct Insets {
        float left = 0, right = 0, top = 0, bottom = 0;
    };

    static NineSliceSprite* create();
    // `centre` is in points from the picture's top-left; an empty one takes the middle third. The content
    // size starts as the picture's size.
    static NineSliceSprite* create(ImageFrame* frame, const Rect& centre = Rect());
    static NineSliceSprite* create(ImageFrame* frame, const Size& contentSize, const Insets& insets);
    static NineSliceSprite* createWithFile(const std::string& nameOrPath, const Size& contentSize, const Insets& insets);

    bool init() override;
    bool initWithFrame(ImageFrame* frame, const Rect& centre);
    ~NineSliceSprite() override;

    void setFrame(ImageFrame* frame);
    ImageFrame* frame() const { return frame_; }
    void setCentreRect(const Rect& centre);
    const Rect& centreRect() const { return centre_; }
    void setInsets(const Insets& insets);
    Insets insets() const;
    // The picture's own size (the smallest content size that shows the corners whole).
    Size originalSize() const;

    void setContentSize(const Size& size) override;
    void setShaderState(ShaderState* state);
    ShaderState* shaderState() const { return shaderState_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; blendSet_ = true; }
    const BlendFunc& blendFunc() const { return blend_; }

    void setOpacity(std::uint8_t opacity) override;
    void setColor(const Rgb8& color) override;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    void updateDisplayedColor(const Rgb8& parentColor) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    bool drawnBounds(Rect& bounds) override;

    NineSliceSprite() = default;

private:
    void rebuild();

    ImageFrame* frame_ = nullptr;
    ShaderState* shaderState_ = nullptr;
    Rect centre_;
    BlendFunc blend_ = BlendFunc::premultiplied();
    bool blendSet_ = false;
    Quad quads_[9];
    std::size_t quadCount_ = 0;
    Rect bounds_;  // of the quads, refreshed with them
    bool dirty_ = true;
};

}  // namespace brisk
