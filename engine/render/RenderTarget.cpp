/*
 * Owns a texture with a framebuffer and a depth-stencil buffer around it, and lets a renderer draw
 * into it between begin and end. Targets can be made ahead: prepare posts jobs that fill a shared
 * list of spares, and init takes a matching spare before it makes anything new. A target that
 * keeps its content copies its pixels into the texture object after each end or clear, so that
 * remakeInContext can leave the picture in place. Code here that binds a framebuffer puts the
 * previous binding back.
 */
#include "engine/render/RenderTarget.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/base/Assert.h"
#include "engine/base/Log.h"
#include "engine/render/GLWorkAhead.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace brisk {

namespace {
// Longest side in pixels that make() accepts.
constexpr int kMaxTargetSide = 8192;
// Drawing at z from -1024 to 1024 is inside the default projection.
constexpr float kDepthRange = 1024.0f;

// Rows of a framebuffer read back as bytes of `format`, rows from the bottom (as GL reads them), into
// `pixels`, which holds width * height pixels of it. GL ES reads RGBA8888 only: another format is read
// in strips through a buffer that stays in cache and converted strip by strip, rather than through a
// second whole-frame buffer.
bool readRows(GLuint framebuffer, int width, int height, PixelFormat format, std::uint8_t* pixels) {
    if (width <= 0 || height <= 0) {
        BRISK_LOG_ERROR("frame capture: bad size %dx%d", width, height);
        return false;
    }
    constexpr std::size_t kStripBytes = 128 * 1024;
    const std::size_t rgbaRow = static_cast<std::size_t>(width) * 4;
    // RGBA8888 is read in one call straight into the caller's memory. Otherwise a 1000 pixel wide
    // frame has 4000-byte rows and takes 131072 / 4000 = 32 of them per strip. The lower limit of
    // 1 keeps the loop moving when a single row is larger than the strip size.
    const int stripRows = format == PixelFormat::RGBA8888 ? height
                                                          : std::clamp(static_cast<int>(kStripBytes / rgbaRow), 1, height);
    std::unique_ptr<std::uint8_t[]> strip;  // read over whole, never cleared first
    if (format != PixelFormat::RGBA8888) strip.reset(new std::uint8_t[rgbaRow * static_cast<std::size_t>(stripRows)]);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Rows must follow each other without padding, as the size sums and convertPixels expect. An
    // alignment of 8 would pad a 3 pixel row from 12 to 16 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const std::size_t row = static_cast<std::size_t>(width) * bytesPerPixel(format);
    GLenum error = GL_NO_ERROR;
    bool converted = true;
    for (int y = 0; y < height && error == GL_NO_ERROR && converted; y += stripRows) {
        // The last strip can be shorter: 100 rows in strips of 32 are read as 32, 32, 32 and 4.
        const int rows = std::min(stripRows, height - y);
        std::uint8_t* at = pixels + row * static_cast<std::size_t>(y);
        glReadPixels(0, y, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, strip ? strip.get() : at);
        error = glGetError();
        if (strip && error == GL_NO_ERROR)
            converted = convertPixels(strip.get(), PixelFormat::RGBA8888, static_cast<std::size_t>(width) * rows, format, at);
    }
    // Restored before the error is looked at, so a failed read also leaves the caller's
    // framebuffer bound.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (error != GL_NO_ERROR) {
        BRISK_LOG_ERROR("frame capture: reading %dx%d pixels failed (GL error 0x%x)", width, height, error);
        return false;
    }
    return converted;
}

// Bytes of a tightly packed picture, or 0 for a size that is not positive, which would otherwise
// wrap to a huge count. The factors are widened before they are multiplied.
std::size_t pixelBytes(int width, int height, PixelFormat format) {
    return width <= 0 || height <= 0 ? 0
                                     : static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * bytesPerPixel(format);
}

// Targets made ahead and not yet taken. Never destroyed: a spare deleted after the GL context ended
// would make GL calls without one.
std::vector<Retained<RenderTarget>>& spares() {
    static auto* waiting = new std::vector<Retained<RenderTarget>>();
    return *waiting;
}

}  // namespace

// Counts framebuffer creations, including remade and incomplete ones.
std::uint64_t RenderTarget::framebuffersMade_ = 0;

// The alpha and intensity formats are refused as drawing targets.
bool RenderTarget::isRenderable(PixelFormat format) {
    switch (format) {
        case PixelFormat::RGBA8888:
        case PixelFormat::RGB888:
        case PixelFormat::RGBA4444:
        case PixelFormat::RGB565:
        case PixelFormat::RGB5A1:
            return true;
        default:
            return false;
    }
}

RenderTarget* RenderTarget::create(int pixelWidth, int pixelHeight, PixelFormat format) {
    return createInitialised<RenderTarget>(pixelWidth, pixelHeight, format);
}

// Sizes and formats are checked only in make(). A spare has already passed those checks, so a
// match needs none.
bool RenderTarget::init(int pixelWidth, int pixelHeight, PixelFormat format) {
    return takeSpare(pixelWidth, pixelHeight, format) || make(pixelWidth, pixelHeight, format);
}

bool RenderTarget::make(int pixelWidth, int pixelHeight, PixelFormat format) {
    if (pixelWidth <= 0 || pixelHeight <= 0 || pixelWidth > kMaxTargetSide || pixelHeight > kMaxTargetSide) {
        BRISK_LOG_ERROR("render target: bad size %dx%d", pixelWidth, pixelHeight);
        return false;
    }
    if (!isRenderable(format)) {
        BRISK_LOG_ERROR("render target: cannot draw into %s", pixelFormatName(format));
        return false;
    }
    texture_ = new (std::nothrow) Texture();
    // No pixels are passed, so the texture's content is undefined until makeFramebuffer clears it.
    if (texture_ == nullptr || !texture_->initWithData(nullptr, format, pixelWidth, pixelHeight, true)) return false;
    width_ = pixelWidth;
    height_ = pixelHeight;
    format_ = format;
    if (makeFramebuffer(true)) return true;
    // A zero size marks the target as not made, and remakeInContext then skips it. The texture and
    // GL names wait for the destructor.
    width_ = height_ = 0;
    return false;
}

// Moves the GL objects of a waiting target with the same size and format into this one. Meant for
// a target that holds nothing yet: whatever it held is swapped into the spare.
bool RenderTarget::takeSpare(int pixelWidth, int pixelHeight, PixelFormat format) {
    std::vector<Retained<RenderTarget>>& waiting = spares();
    for (auto it = waiting.begin(); it != waiting.end(); ++it) {
        RenderTarget& spare = *it->get();
        if (spare.width_ != pixelWidth || spare.height_ != pixelHeight || spare.format_ != format) continue;
        std::swap(texture_, spare.texture_);
        std::swap(framebuffer_, spare.framebuffer_);
        std::swap(depthStencil_, spare.depthStencil_);
        width_ = pixelWidth;
        height_ = pixelHeight;
        format_ = format;
        // The spare no longer stands for a usable target, so its size must not match or be remade.
        spare.width_ = spare.height_ = 0;
        // Erasing invalidates the iterator and the spare reference, so the function returns at
        // once.
        waiting.erase(it);
        return true;
    }
    return false;
}

std::size_t RenderTarget::spareCount(int pixelWidth, int pixelHeight, PixelFormat format) {
    std::size_t count = 0;
    for (const Retained<RenderTarget>& spare : spares()) {
        if (spare->width_ == pixelWidth && spare->height_ == pixelHeight && spare->format_ == format) ++count;
    }
    return count;
}

// Posts one job per wanted target, so that the work can be spread out. The count is the total that
// should be waiting, not a number to add.
void RenderTarget::prepare(int pixelWidth, int pixelHeight, PixelFormat format, int count) {
    for (int i = 0; i < count; ++i) {
        GLWorkAhead::shared().post([pixelWidth, pixelHeight, format, count] {
            // Checked when the job runs, not when it is posted. With a count of 2 and one spare
            // waiting, the first job makes the second spare and the other job does nothing.
            if (spareCount(pixelWidth, pixelHeight, format) >= static_cast<std::size_t>(count)) return false;
            auto* spare = new (std::nothrow) RenderTarget();
            if (spare == nullptr) return false;
            // A size or format that cannot be made is logged here and made (and refused) again at its use.
            if (spare->make(pixelWidth, pixelHeight, format)) spares().emplace_back(spare);
            // Gives up the creating reference: the list then holds the only one, or a target that
            // could not be made is destroyed.
            spare->release();
            return true;
        });
    }
}

// Destroying the spares deletes GL objects, so the context they were made in must still be
// current.
void RenderTarget::dropSpares() { spares().clear(); }

// Builds the framebuffer again around the existing texture object, which must already have its
// texture in the new context because its id is attached. With nothing to remake the result is
// true.
bool RenderTarget::remakeInContext() {
    // A texture uploaded from kept pixels already holds the content; any other is cleared.
    return texture_ == nullptr || width_ == 0 || makeFramebuffer(!texture_->keepsPixels());
}

// Expects texture_, width_, height_ and format_ to be set. Old framebuffer and renderbuffer names
// are overwritten, not deleted, as they mean nothing in a new context.
bool RenderTarget::makeFramebuffer(bool clearTexture) {
    const int pixelWidth = width_;
    const int pixelHeight = height_;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    ++framebuffersMade_;
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_->id(), 0);
    glGenRenderbuffers(1, &depthStencil_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
    // One packed buffer serves as both depth and stencil, which is why it is attached twice below.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, pixelWidth, pixelHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Clearing an incomplete framebuffer is a GL error, so the status is tested first. Only colour
    // is cleared; depth and stencil start undefined.
    if (status == GL_FRAMEBUFFER_COMPLETE && clearTexture) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        BRISK_LOG_ERROR("render target: %dx%d %s framebuffer is incomplete (0x%x)", pixelWidth, pixelHeight,
                        pixelFormatName(format_), status);
        return false;
    }
    return true;
}

RenderTarget::~RenderTarget() {
    // The tests for 0 keep a target that was never made, or a spare that was emptied, from making
    // GL calls.
    if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
    if (depthStencil_ != 0) glDeleteRenderbuffers(1, &depthStencil_);
    if (texture_ != nullptr) texture_->release();
}

// Maps points to the target with the origin at the lower left: 200 pixels at scale 2 span x from 0
// to 100.
Mat4 RenderTarget::defaultProjection() const {
    float scale = Texture::contentScale();
    return Mat4::orthographic(0.0f, static_cast<float>(width_) / scale, 0.0f, static_cast<float>(height_) / scale,
                              -kDepthRange, kDepthRange);
}

void RenderTarget::open(Renderer& renderer, const Mat4& projection, bool clear, RgbaF color) {
    RenderSurface surface;
    surface.framebuffer = framebuffer_;
    surface.width = width_;
    surface.height = height_;
    surface.projection = projection;
    surface.clear = clear;
    surface.clearColor = color;
    // Counts open surfaces, so that end() can tell a missing begin; the same target may be opened
    // more than once.
    ++depth_;
    renderer.beginSurface(surface);
}

void RenderTarget::begin(Renderer& renderer) { open(renderer, defaultProjection(), false, {}); }
void RenderTarget::begin(Renderer& renderer, const Mat4& projection) { open(renderer, projection, false, {}); }
void RenderTarget::beginWithClear(Renderer& renderer, RgbaF color) { open(renderer, defaultProjection(), true, color); }
void RenderTarget::beginWithClear(Renderer& renderer, RgbaF color, const Mat4& projection) {
    open(renderer, projection, true, color);
}

void RenderTarget::end(Renderer& renderer) {
    if (!BRISK_ASSERT(depth_ > 0, "render target: end without begin")) return;
    --depth_;
    renderer.endSurface();
    // Must follow endSurface, since the copy takes what the framebuffer holds at that moment.
    if (keepsContent_) keepDrawnPixels();
}

// Switching on copies nothing yet; the first copy is made by the next end or clear. Switching off
// replaces the kept pixels with an empty vector.
void RenderTarget::setKeepsContent(bool keeps) {
    keepsContent_ = keeps;
    if (!keeps && texture_ != nullptr) texture_->keepPixels({});
}

// Reads the whole target back into main memory, which makes the processor wait for the GPU. That
// cost comes with each end and clear while content is kept.
void RenderTarget::keepDrawnPixels() {
    // The last copy's storage takes the new one: a target kept again (a page opened again) reads into
    // memory it already holds.
    std::vector<std::uint8_t> own = texture_->takeKeptPixels();
    // Sized for the target's own format, so an RGB565 copy needs two bytes per pixel and not four.
    own.resize(pixelBytes(width_, height_, format_));
    // Framebuffer rows are the texture's rows in upload order: the copy goes back as it came.
    if (!readRows(framebuffer_, width_, height_, format_, own.data())) {
        BRISK_LOG_ERROR("render target: %dx%d content cannot be kept for a new GL context", width_, height_);
        return;  // an older picture is not brought back instead
    }
    texture_->keepPixels(std::move(own));
}

// Clears at once, outside the renderer's queue, and leaves the GL clear colour changed.
void RenderTarget::clear(RgbaF color) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // Without a fresh copy, a new context would bring back the picture from before the clear.
    if (keepsContent_) keepDrawnPixels();
}

bool RenderTarget::readPixels(Image& out) const { return readFramebuffer(framebuffer_, width_, height_, out); }

// Reads a framebuffer into an image. A bad size gives an empty buffer here and is then refused by
// readRows before anything is written.
bool readFramebuffer(GLuint framebuffer, int width, int height, Image& out) {
    std::vector<std::uint8_t> pixels(pixelBytes(width, height, PixelFormat::RGBA8888));
    if (!readRows(framebuffer, width, height, PixelFormat::RGBA8888, pixels.data())) return false;
    if (!out.setPixels(width, height, PixelFormat::RGBA8888, std::move(pixels), true)) return false;
    // GL delivers the bottom row first, while the image is to have its top row first.
    out.flipVertically();
    return true;
}

}  // namespace brisk
