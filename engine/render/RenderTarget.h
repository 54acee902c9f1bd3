#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/Counted.h"
#include "engine/math/Color.h"
#include "engine/math/Mat4.h"
#include "engine/render/ContextObject.h"
#include "engine/render/GL.h"
#include "engine/render/PixelFormat.h"

namespace brisk {

class Image;
class Renderer;
class Texture;

// A framebuffer object drawing into a texture, with a depth and stencil buffer so clipping works inside.
// Between begin and end, everything the renderer is given goes to the target; end draws it there at once.
// Targets nest: a target begun inside another draws first and its texture is ready for the outer one.
// In a new GL context the framebuffer is made again on the texture, whose content is then undefined
// until the target is drawn again, unless the target keeps its content (setKeepsContent).
class RenderTarget : public Counted, public ContextObject {
public:
    // Colour formats the target can draw into.
    static bool isRenderable(PixelFormat format);

    // Null (and a log line) for a bad size, an unrenderable format or an incomplete framebuffer.
    static RenderTarget* create(int pixelWidth, int pixelHeight, PixelFormat format = PixelFormat::RGBA8888);
    // A spare target of this size and format, if one was prepared, else a new one.
    bool init(int pixelWidth, int pixelHeight, PixelFormat format);

    // Makes targets ahead of their first use: until `count` spares of this size and format wait, one
    // more is made in a later frame (GLWorkAhead, at the cost of its pixels). The next `init` of that
    // size and format takes a spare's texture and framebuffer, cleared as a new target's are, instead of
    // making them.
    static void prepare(int pixelWidth, int pixelHeight, PixelFormat format, int count = 1);
    static std::size_t spareCount(int pixelWidth, int pixelHeight, PixelFormat format);
    // Drops the spares nobody took.
    static void dropSpares();
    // Framebuffers made in this process so far (new targets, spares, and again in a new context).
    static std::uint64_t framebufferCount() { return framebuffersMade_; }
    ~RenderTarget() override;

    // Projection: scene points (0, 0)..(width, height) in texture pixels divided by the content scale,
    // unless one is given.
    void begin(Renderer& renderer);
    void begin(Renderer& renderer, const Mat4& projection);
    void beginWithClear(Renderer& renderer, RgbaF color);
    void beginWithClear(Renderer& renderer, RgbaF color, const Mat4& projection);
    void end(Renderer& renderer);
    bool isDrawing() const { return depth_ > 0; }

    // Clears the texture right away.
    void clear(RgbaF color);

    // A target drawn once and then only shown (a snapshot) keeps its content across GL contexts: each
    // time it is drawn (end) or cleared its pixels are read back into its texture's copy, which a new
    // context uploads. A readback waits for the GPU, so targets drawn again every frame do not keep.
    // Set it before the drawing to keep; turned off, the copy is dropped.
    void setKeepsContent(bool keeps);
    bool keepsContent() const { return keepsContent_; }
    // Reads what is drawn now back into the texture's copy once, for a target that is drawn in steps
    // (a blur's passes) and kept only at the steps that count.
    void keepDrawnPixels();

    Texture* texture() const { return texture_; }
    GLuint framebuffer() const { return framebuffer_; }
    int pixelsWide() const { return width_; }
    int pixelsHigh() const { return height_; }
    PixelFormat pixelFormat() const { return format_; }
    Mat4 defaultProjection() const;

    // The texture's pixels as RGBA8888, rows from the top (as a PNG would hold them).
    [[nodiscard]] bool readPixels(Image& out) const;

    RenderTarget() : ContextObject(Order::Dependent) {}

private:
    void forgetContext() override { framebuffer_ = depthStencil_ = 0; }
    bool remakeInContext() override;
    // The framebuffer and depth-stencil buffer on the texture, cleared to transparent when asked.
    bool makeFramebuffer(bool clearTexture);
    // A new texture, framebuffer and depth-stencil buffer; null for a bad size or format.
    bool make(int pixelWidth, int pixelHeight, PixelFormat format);
    // Takes over the GL objects of a waiting spare of this size and format; false when none waits.
    bool takeSpare(int pixelWidth, int pixelHeight, PixelFormat format);
    void open(Renderer& renderer, const Mat4& projection, bool clear, RgbaF color);

    Texture* texture_ = nullptr;
    GLuint framebuffer_ = 0;
    GLuint depthStencil_ = 0;
    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::RGBA8888;
    int depth_ = 0;
    bool keepsContent_ = false;
    static std::uint64_t framebuffersMade_;
};

// Reads a framebuffer (0: the view's) into an RGBA8888 image, rows from the top. The pixels are what
// the last frame left there; capture after the frame was drawn and before the buffers are swapped.
[[nodiscard]] bool readFramebuffer(GLuint framebuffer, int width, int height, Image& out);

}  // namespace brisk
