/*
 * Turns a texture rectangle or an image frame into one tinted quad and queues it with the
 * renderer. Setters that affect geometry or colour set `quadDirty_`, and `updateQuad` does the
 * work once, when drawing, bounds or the view test next ask for it. `sceneQuad_` holds the colours
 * and texture coordinates of that rebuild, plus scene-space positions that `draw` refreshes when
 * the visit serial has changed. The node-space corners are kept apart, so `nodeQuad` can make the
 * local quad whichever positions the scene quad holds.
 */
#include "engine/render/Sprite.h"

#include "engine/base/Log.h"
#include "engine/render/FrameCatalog.h"
#include "engine/render/QuadGeometry.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureStore.h"

namespace brisk {

Sprite* Sprite::create() { return createInitialised<Sprite>(); }

Sprite* Sprite::createWithFrame(ImageFrame* frame) {
    if (frame == nullptr) {
        BRISK_LOG_WARN("sprite: no frame");
        return nullptr;
    }
    Sprite* sprite = new (std::nothrow) Sprite();
    if (sprite == nullptr) return nullptr;
    if (!sprite->initWithFrame(frame)) {
        sprite->release();
        return nullptr;
    }
    // The new object's first reference goes to the autorelease pool, so a caller that keeps the
    // sprite must retain it; on failure above it is released at once.
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithFrameName(const std::string& name) {
    ImageFrame* frame = FrameCatalog::shared().frame(name);
    if (frame == nullptr) {
        BRISK_LOG_WARN("sprite: no frame named '%s'", name.c_str());
        return nullptr;
    }
    return createWithFrame(frame);
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    if (texture == nullptr) {
        BRISK_LOG_WARN("sprite: no texture");
        return nullptr;
    }
    return createWithTexture(texture, Rect({0, 0}, texture->contentSize()));
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect, bool rotated) {
    if (texture == nullptr) {
        BRISK_LOG_WARN("sprite: no texture");
        return nullptr;
    }
    Sprite* sprite = new (std::nothrow) Sprite();
    if (sprite == nullptr) return nullptr;
    if (!sprite->initWithTexture(texture, rect, rotated)) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithFile(const std::string& nameOrPath) {
    Texture* texture = TextureStore::shared().addImage(nameOrPath);
    if (texture == nullptr) return nullptr;
    return createWithTexture(texture);
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool Sprite::initWithFrame(ImageFrame* frame) {
    if (!init()) return false;
    setFrame(frame);
    return frame != nullptr;
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect, bool rotated) {
    if (!init()) return false;
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    return texture != nullptr;
}

Sprite::~Sprite() {
    if (frame_ != nullptr) frame_->release();
    if (texture_ != nullptr) texture_->release();
    if (shaderState_ != nullptr) shaderState_->release();
}

void Sprite::setFrame(ImageFrame* frame) {
    if (frame == nullptr) return;
    // Retained before the old one is released, so setting the same frame again cannot destroy it
    // midway.
    frame->retain();
    if (frame_ != nullptr) frame_->release();
    frame_ = frame;
    // The frame's fields are copied here rather than through `setTextureRect`, which would let go
    // of the frame just stored.
    setTexture(frame->texture());
    frameOffset_ = frame->offset();
    rect_ = frame->rect();
    rotated_ = frame->rotated();
    setContentSize(frame->originalSize());
    quadDirty_ = true;
}

void Sprite::setTexture(Texture* texture) {
    if (texture == texture_) return;
    if (texture != nullptr) texture->retain();
    if (texture_ != nullptr) texture_->release();
    texture_ = texture;
    // Until `setBlendFunc` is called, the blend follows the texture's alpha kind; a null texture
    // leaves the last blend standing.
    if (!blendSet_ && texture_ != nullptr) {
        blend_ = texture_->premultipliedAlpha() ? BlendFunc::premultiplied() : BlendFunc::straightAlpha();
    }
    quadDirty_ = true;
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    // A rectangle of its own: no longer showing the frame.
    if (frame_ != nullptr) {
        frame_->release();
        frame_ = nullptr;
    }
    rect_ = rect;
    rotated_ = rotated;
    frameOffset_ = {};
    setContentSize(untrimmedSize);
    quadDirty_ = true;
}

void Sprite::setFlippedX(bool flipped) {
    if (flippedX_ == flipped) return;
    flippedX_ = flipped;
    quadDirty_ = true;
}

void Sprite::setFlippedY(bool flipped) {
    if (flippedY_ == flipped) return;
    flippedY_ = flipped;
    quadDirty_ = true;
}

// Fixes the blend: later texture changes no longer pick one. The quad stays valid because
// `material` reads the blend when drawing.
void Sprite::setBlendFunc(const BlendFunc& blend) {
    blend_ = blend;
    blendSet_ = true;
}

void Sprite::setShaderState(ShaderState* state) {
    if (state != nullptr) state->retain();
    if (shaderState_ != nullptr) shaderState_->release();
    shaderState_ = state;
}

void Sprite::setOpacity(std::uint8_t opacity) {
    Node::setOpacity(opacity);
    quadDirty_ = true;
}

void Sprite::setColor(const Rgb8& color) {
    Node::setColor(color);
    quadDirty_ = true;
}

// A parent's change reaches the sprite here without `setOpacity`, and the tint is baked into the
// quad's vertices, so the quad must be rebuilt.
void Sprite::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    quadDirty_ = true;
}

void Sprite::updateDisplayedColor(const Rgb8& parentColor) {
    Node::updateDisplayedColor(parentColor);
    quadDirty_ = true;
}

void Sprite::updateQuad() {
    quadDirty_ = false;
    drawable_ = texture_ != nullptr && !rect_.size.empty();
    // Zero marks the scene positions as stale, so the next `draw` transforms the corners again
    // even if the node has not moved; the kept scene box is reset likewise.
    sceneQuadSerial_ = 0;
    sceneBox_.serial = 0;
    const Size& content = contentSize();
    // The trimmed part sits where it was cut from; a flip mirrors its place too.
    Vec2 offset(flippedX_ ? -frameOffset_.x : frameOffset_.x, flippedY_ ? -frameOffset_.y : frameOffset_.y);
    // With content 100 x 100, a 60 x 40 rectangle and offset (5, -10), the quad spans x 25 to 85
    // and y 20 to 60. Flipped in x, the offset becomes -5 and the span 15 to 75, the mirror image
    // about x = 50.
    quadX0_ = offset.x + (content.width - rect_.size.width) * 0.5f;
    quadY0_ = offset.y + (content.height - rect_.size.height) * 0.5f;
    quadX1_ = quadX0_ + rect_.size.width;
    quadY1_ = quadY0_ + rect_.size.height;
    // Colours and texture coordinates go straight into the scene quad: no transform changes them.
    if (texture_ != nullptr) {
        float s = Texture::contentScale();
        setQuadTexCoords(sceneQuad_, *texture_, Rect(rect_.origin * s, rect_.size * s), rotated_, flippedX_, flippedY_);
    }
    bool premultiplied = texture_ != nullptr && texture_->premultipliedAlpha();
    setQuadColor(sceneQuad_, tintColor(displayedColor(), displayedOpacity(), premultiplied));
    // Kept with the quad: the view test asks for the bounds every frame, the quad changes rarely.
    const Quad local = nodeQuad();
    quadBounds_ = quadBounds(&local, 1);
}

// Copies the scene quad for its colours and texture coordinates, then overwrites the positions,
// which may still be in scene space.
Quad Sprite::nodeQuad() const {
    Quad local = sceneQuad_;
    setQuadPositions(local, quadX0_, quadY0_, quadX1_, quadY1_);
    return local;
}

Quad Sprite::quad() {
    if (quadDirty_) updateQuad();
    return nodeQuad();
}

DrawMaterial Sprite::material() const { return {texture_, shaderState_, blend_}; }

void Sprite::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (renderer == nullptr) return;
    if (quadDirty_) updateQuad();
    if (!drawable_) return;
    // An address test, not a comparison of values: `visitSerial` goes with the node's own visit
    // transform, so an equal matrix stored elsewhere takes the other path too.
    if (&transform != &visitTransform()) {
        // Drawn under a transform of the caller's: the kept quad does not apply.
        const Quad local = nodeQuad();
        renderer->addQuads(globalZOrder(), transform, &local, 1, material());
        return;
    }
    if (sceneQuadSerial_ == 0 || sceneQuadSerial_ != visitSerial()) {
        // The source is a separate copy because `toScene` writes its result into the scene quad;
        // the four vertices are converted from `topLeft` on.
        const Quad local = nodeQuad();
        Renderer::toScene(transform, &local.topLeft, &sceneQuad_.topLeft, 4);
        sceneQuadSerial_ = visitSerial();
    }
    renderer->addSceneQuads(globalZOrder(), &sceneQuad_, 1, material());
}

bool Sprite::drawnBounds(Rect& bounds) {
    if (quadDirty_) updateQuad();
    if (!drawable_) return false;
    // The quad, not the content size: a trimmed frame draws only its part of the untrimmed size.
    bounds = quadBounds_;
    return true;
}

bool Sprite::liesOutsideView(const Renderer& renderer) {
    if (quadDirty_) updateQuad();
    return drawable_ && boundsLieOutsideView(quadBounds_, &sceneBox_, renderer);
}

}  // namespace brisk
