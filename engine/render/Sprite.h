#pragma once

#include <string>

#include "engine/render/BlendFunc.h"
#include "engine/render/ImageFrame.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderState.h"
#include "engine/render/Vertex.h"
#include "engine/scene/Node.h"

namespace brisk {

// A textured rectangle: a whole texture, a rectangle of one, or an image frame (atlas frames may be
// trimmed and rotated; the sprite's content size is the untrimmed size and the trimmed part is drawn
// where it belongs). Anchored at its centre. Its colour and opacity tint the texture; with a
// premultiplied texture the tint is premultiplied too. Draws with the standard program unless given a
// shader state of its own.
class Sprite : public Node {
public:
    // An empty sprite (no texture; draws nothing until given a frame or texture).
    static Sprite* create();
    static Sprite* createWithFrame(ImageFrame* frame);
    // A frame from the frame catalog; null (and a log line) when there is none of that name.
    static Sprite* createWithFrameName(const std::string& name);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rectInPoints, bool rotated = false);
    // A picture file through the texture store; null when it does not load.
    static Sprite* createWithFile(const std::string& nameOrPath);

    bool init() override;
    bool initWithFrame(ImageFrame* frame);
    bool initWithTexture(Texture* texture, const Rect& rectInPoints, bool rotated);
    ~Sprite() override;

    // Shows a frame: its texture, rectangle, rotation, offset and untrimmed size. Null leaves the sprite
    // as it is.
    virtual void setFrame(ImageFrame* frame);
    // The frame last set, or null when the sprite shows a texture rectangle of its own.
    ImageFrame* frame() const { return frame_; }

    void setTexture(Texture* texture);
    Texture* texture() const { return texture_; }
    // The part of the texture shown, in points from its top-left; the untrimmed size defaults to the
    // rectangle's size (and becomes the content size).
    void setTextureRect(const Rect& rectInPoints);
    void setTextureRect(const Rect& rectInPoints, bool rotated, const Size& untrimmedSize);
    const Rect& textureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rotated_; }

    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    // The default follows the texture: premultiplied alpha or straight alpha.
    void setBlendFunc(const BlendFunc& blend);
    const BlendFunc& blendFunc() const { return blend_; }

    // Null returns to the standard program.
    void setShaderState(ShaderState* state);
    ShaderState* shaderState() const { return shaderState_; }

    void setOpacity(std::uint8_t opacity) override;
    void setColor(const Rgb8& color) override;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    void updateDisplayedColor(const Rgb8& parentColor) override;

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    bool drawnBounds(Rect& bounds) override;

    // The quad as it will be drawn, in node space (tests, batch users).
    const Quad& quad();

    Sprite() = default;

protected:
    void markQuadDirty() { quadDirty_ = true; }
    DrawMaterial material() const;

private:
    void updateQuad();

    ImageFrame* frame_ = nullptr;
    Texture* texture_ = nullptr;
    ShaderState* shaderState_ = nullptr;
    Rect rect_;
    bool rotated_ = false;
    Vec2 frameOffset_;
    bool flippedX_ = false;
    bool flippedY_ = false;
    BlendFunc blend_ = BlendFunc::premultiplied();
    bool blendSet_ = false;
    // Ahead of the quad, next to the texture and rectangle: the view test reads these every frame,
    // also for sprites it then culls.
    bool quadDirty_ = true;
    Rect quadBounds_;  // of the quad's positions, refreshed with it
    Quad quad_;
};

}  // namespace brisk
