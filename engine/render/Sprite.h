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
    Quad quad();

    Sprite() = default;

protected:
    void markQuadDirty() { quadDirty_ = true; }
    DrawMaterial material() const;
    // Through the scene box kept with the quad.
    bool liesOutsideView(const Renderer& renderer) override;

private:
    void updateQuad();
    // The quad in node space: its corners, with the colours and texture coordinates of the scene quad.
    Quad nodeQuad() const;

    // What drawing a sprite at rest reads lies together, from the start of a cache line: the draw key
    // (texture, shader state, blend), the flags, the scene box and the scene quad take three lines. A
    // frame reads this for thousands of sprites whose memory is cold after the GPU's work, and the
    // lines each one costs matter more than the instructions. (The alignment also puts the node's own
    // visit fields in the object's first two lines.)
    alignas(64) Texture* texture_ = nullptr;
    ShaderState* shaderState_ = nullptr;
    BlendFunc blend_ = BlendFunc::premultiplied();
    bool quadDirty_ = true;
    bool drawable_ = false;  // a texture and a rectangle that is not empty, worked out with the quad
    bool rotated_ = false;
    bool flippedX_ = false;
    bool flippedY_ = false;
    bool blendSet_ = false;
    // The scene box of the quad's bounds, for the view test.
    KeptSceneBox sceneBox_;
    // The quad as drawn: in scene space under the visit transform of `sceneQuadSerial_`, as the renderer
    // transforms it. Its colours and texture coordinates are the quad's own, kept also while its
    // positions are not (0). So a sprite at rest is queued with a copy.
    std::uint64_t sceneQuadSerial_ = 0;
    Quad sceneQuad_;

    Rect rect_;
    Rect quadBounds_;  // of the quad's positions, refreshed with it
    // The quad's corners in node space: (x0, y0) lower-left, (x1, y1) upper-right.
    float quadX0_ = 0, quadY0_ = 0, quadX1_ = 0, quadY1_ = 0;
    ImageFrame* frame_ = nullptr;
    Vec2 frameOffset_;
};

}  // namespace brisk
