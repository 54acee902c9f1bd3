/*
 * Stores its rectangle, offset and untrimmed size in pixels and converts to points on request with
 * the texture content scale. The create functions lead to init, which takes a reference to the
 * texture that the destructor gives back.
 */
#include "engine/render/ImageFrame.h"

#include "engine/base/Log.h"

namespace brisk {

namespace {
float scale() { return Texture::contentScale(); }
}  // namespace

ImageFrame* ImageFrame::create(Texture* texture) {
    if (texture == nullptr) {
        BRISK_LOG_WARN("image frame: no texture");
        return nullptr;
    }
    Size pixels = texture->contentSizeInPixels();
    return createInPixels(texture, Rect({0, 0}, pixels), false, {}, pixels);
}

ImageFrame* ImageFrame::create(Texture* texture, const Rect& rect) {
    // An untrimmed picture: no offset, and the original size is the rectangle's own.
    return create(texture, rect, false, {}, rect.size);
}

ImageFrame* ImageFrame::create(Texture* texture, const Rect& rect, bool rotated, Vec2 offset, Size originalSize) {
    // At content scale 2, a rectangle 10 points wide is stored as 20 pixels.
    float s = scale();
    return createInPixels(texture, Rect(rect.origin * s, rect.size * s), rotated, offset * s, originalSize * s);
}

ImageFrame* ImageFrame::createInPixels(Texture* texture, const Rect& rect, bool rotated, Vec2 offset, Size originalSize) {
    return createInitialised<ImageFrame>(texture, rect, rotated, offset, originalSize);
}

bool ImageFrame::init(Texture* texture, const Rect& rect, bool rotated, Vec2 offset, Size originalSize) {
    // The rectangle overloads pass a null texture through to here.
    if (texture == nullptr) {
        BRISK_LOG_WARN("image frame: no texture");
        return false;
    }
    texture->retain();
    texture_ = texture;
    rectInPixels_ = rect;
    rotated_ = rotated;
    offsetInPixels_ = offset;
    originalSizeInPixels_ = originalSize;
    return true;
}

ImageFrame::~ImageFrame() {
    // Still null when init refused.
    if (texture_ != nullptr) texture_->release();
}

// Uses the scale in force at the call, so changing it later changes the points but not the stored
// pixels.
Rect ImageFrame::rect() const {
    float s = scale();
    return {rectInPixels_.origin / s, rectInPixels_.size / s};
}

Vec2 ImageFrame::offset() const { return offsetInPixels_ / scale(); }
Size ImageFrame::originalSize() const { return originalSizeInPixels_ / scale(); }

}  // namespace brisk
