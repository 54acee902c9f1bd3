/*
 * Lets nodes be drawn into a texture and shows that texture through a child sprite. The drawing
 * itself belongs to a RenderTarget; the canvas turns points into pixels, picks the renderer and
 * remembers it from begin to end. Begin and end calls must pair up, with nested pairs closed in
 * reverse order.
 */
#include "engine/render/RenderCanvas.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/platform/Files.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace brisk {

RenderCanvas* RenderCanvas::create(float width, float height, PixelFormat format) {
    return createInitialised<RenderCanvas>(width, height, format);
}

bool RenderCanvas::init() { return init(1, 1, PixelFormat::RGBA8888); }

namespace {
// A canvas's size in texture pixels: whole points times the content scale.
int pixelsOf(float points) { return static_cast<int>(std::floor(points) * Texture::contentScale()); }
}  // namespace

void RenderCanvas::prepare(float width, float height, PixelFormat format, int count) {
    RenderTarget::prepare(pixelsOf(width), pixelsOf(height), format, count);
}

bool RenderCanvas::init(float width, float height, PixelFormat format) {
    if (!Node::init()) return false;
    float points = std::floor(width), high = std::floor(height);
    target_ = new (std::nothrow) RenderTarget();
    // On failure the target stays in target_ and the destructor releases it.
    if (target_ == nullptr || !target_->init(pixelsOf(width), pixelsOf(height), format)) {
        BRISK_LOG_ERROR("render canvas: cannot make a %.0fx%.0f %s canvas", points, high, pixelFormatName(format));
        return false;
    }
    setAnchorPoint({0.5f, 0.5f});
    setContentSize({points, high});
    sprite_ = Sprite::createWithTexture(target_->texture());
    if (sprite_ == nullptr) return false;
    // A reference besides the one the parent holds, so sprite_ stays valid even if the child is
    // removed.
    sprite_->retain();
    // Framebuffer rows start at the bottom: flipping shows the drawing upright.
    sprite_->setFlippedY(true);
    sprite_->setPosition(points * 0.5f, high * 0.5f);
    addChild(sprite_);
    return true;
}

RenderCanvas::~RenderCanvas() {
    if (sprite_ != nullptr) sprite_->release();
    if (target_ != nullptr) target_->release();
}

Texture* RenderCanvas::texture() const { return target_ != nullptr ? target_->texture() : nullptr; }
// Needs a canvas whose init made the target; texture() above also copes with none.
PixelFormat RenderCanvas::pixelFormat() const { return target_->pixelFormat(); }
bool RenderCanvas::isDrawing() const { return !renderers_.empty(); }

void RenderCanvas::begin(Renderer* renderer) {
    Renderer* r = renderer != nullptr ? renderer : Renderer::current();
    if (r == nullptr) {
        BRISK_LOG_ERROR("render canvas: begin with no renderer");
        return;
    }
    // Remembering the renderer lets end() close the surface on the same one, even if another is
    // current by then. Without a renderer nothing is pushed.
    renderers_.push_back(r);
    target_->begin(*r);
}

void RenderCanvas::beginWithClear(const RgbaF& color, Renderer* renderer) {
    Renderer* r = renderer != nullptr ? renderer : Renderer::current();
    if (r == nullptr) {
        BRISK_LOG_ERROR("render canvas: begin with no renderer");
        return;
    }
    renderers_.push_back(r);
    target_->beginWithClear(*r, color);
}

void RenderCanvas::end() {
    if (renderers_.empty()) {
        BRISK_LOG_WARN("render canvas: end without begin");
        return;
    }
    Renderer* r = renderers_.back();
    // The last one begun is ended first, as nested surfaces need.
    renderers_.pop_back();
    target_->end(*r);
}

// Goes straight to the texture and needs no begin or end around it.
void RenderCanvas::clear(const RgbaF& color) { target_->clear(color); }
void RenderCanvas::setKeepsContent(bool keeps) { target_->setKeepsContent(keeps); }

bool RenderCanvas::readPixels(Image& out) const { return target_->readPixels(out); }

// Reads, encodes and writes before returning, so the callback also runs inside this call. When
// reading or writing fails the result is false and the callback is not called.
bool RenderCanvas::saveToPng(const std::string& nameOrPath, bool withAlpha, SaveDone done) {
    std::string path = Files::isAbsolute(nameOrPath) ? nameOrPath : Files::shared().writablePath() + nameOrPath;
    Image image;
    if (!readPixels(image)) return false;
    if (!image.savePng(path, withAlpha)) return false;
    if (done) {
        // Holds the canvas while the callback runs, in case the callback drops the last other
        // reference.
        Retained<RenderCanvas> self(this);
        done(this, path);
    }
    return true;
}

}  // namespace brisk
