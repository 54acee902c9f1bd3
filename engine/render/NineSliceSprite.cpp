/*
 * Draws one picture as up to nine quads so that its corners hold their size while the edges and
 * centre stretch. Setters that change geometry, texture coordinates or vertex colour only raise
 * dirty_; the next draw or drawnBounds call runs rebuild once, however many setters ran before it.
 * Shader state and blending are handed over at draw time and need no rebuild. The frame must be
 * set before the centre rectangle or the insets, because both are worked out from the picture's
 * size. The sprite holds its own reference to the frame and to the shader state.
 */
#include "engine/render/NineSliceSprite.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/QuadGeometry.h"
#include "engine/render/TextureStore.h"

namespace brisk {

NineSliceSprite* NineSliceSprite::create() { return createInitialised<NineSliceSprite>(); }

NineSliceSprite* NineSliceSprite::create(ImageFrame* frame, const Rect& centre) {
    if (frame == nullptr) {
        BRISK_LOG_WARN("nine-slice sprite: no frame");
        return nullptr;
    }
    NineSliceSprite* sprite = new (std::nothrow) NineSliceSprite();
    if (sprite == nullptr) return nullptr;
    if (!sprite->initWithFrame(frame, centre)) {
        // A failed init drops the only reference, which destroys the half-made sprite; its
        // destructor copes with a null frame.
        sprite->release();
        return nullptr;
    }
    // The creating reference goes to the autorelease pool, so a caller that stores the sprite must
    // retain it.
    sprite->autorelease();
    return sprite;
}

NineSliceSprite* NineSliceSprite::create(ImageFrame* frame, const Size& contentSize, const Insets& insets) {
    NineSliceSprite* sprite = create(frame);
    if (sprite == nullptr) return nullptr;
    sprite->setInsets(insets);
    // The content size has to come after the frame is set, since setFrame resets it to the
    // picture's size.
    sprite->setContentSize(contentSize);
    return sprite;
}

NineSliceSprite* NineSliceSprite::createWithFile(const std::string& nameOrPath, const Size& contentSize,
                                                 const Insets& insets) {
    Texture* texture = TextureStore::shared().addImage(nameOrPath);
    if (texture == nullptr) return nullptr;
    return create(ImageFrame::create(texture), contentSize, insets);
}

bool NineSliceSprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool NineSliceSprite::initWithFrame(ImageFrame* frame, const Rect& centre) {
    if (!init()) return false;
    // The frame goes first: setCentreRect reads the picture's size from it to find the middle
    // third.
    setFrame(frame);
    setCentreRect(centre);
    return true;
}

NineSliceSprite::~NineSliceSprite() {
    if (frame_ != nullptr) frame_->release();
    if (shaderState_ != nullptr) shaderState_->release();
}

void NineSliceSprite::setFrame(ImageFrame* frame) {
    if (frame == nullptr) return;
    // Retaining the new frame before releasing the old one keeps it alive when both are the same
    // object.
    frame->retain();
    if (frame_ != nullptr) frame_->release();
    frame_ = frame;
    // The blend function follows the texture's alpha until setBlendFunc is called; from then on a
    // new frame leaves it alone.
    if (!blendSet_) {
        blend_ = frame->texture()->premultipliedAlpha() ? BlendFunc::premultiplied() : BlendFunc::straightAlpha();
    }
    // A new frame discards an earlier content size but keeps centre_, which stays in points of the
    // previous picture.
    Node::setContentSize(frame->rect().size);
    dirty_ = true;
}

Size NineSliceSprite::originalSize() const { return frame_ != nullptr ? frame_->rect().size : Size(); }

void NineSliceSprite::setCentreRect(const Rect& centre) {
    Size size = originalSize();
    if (centre.size.empty()) {
        // A 90x60 picture gets the centre (30, 20) with size 30x20.
        centre_ = Rect(size.width / 3.0f, size.height / 3.0f, size.width / 3.0f, size.height / 3.0f);
    } else {
        centre_ = centre;
    }
    dirty_ = true;
}

// Turns edge distances into a rectangle: a 60 point wide picture with left 10 and right 20 gets a
// centre from x 10 to 40. Insets that overlap are clamped to a zero size instead of a negative
// one.
void NineSliceSprite::setInsets(const Insets& insets) {
    Size size = originalSize();
    setCentreRect(Rect(insets.left, insets.top, std::max(0.0f, size.width - insets.left - insets.right),
                       std::max(0.0f, size.height - insets.top - insets.bottom)));
}

NineSliceSprite::Insets NineSliceSprite::insets() const {
    Size size = originalSize();
    return {centre_.minX(), size.width - centre_.maxX(), centre_.minY(), size.height - centre_.maxY()};
}

void NineSliceSprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    dirty_ = true;
}

void NineSliceSprite::setShaderState(ShaderState* state) {
    // Retain before release, so that passing the current state again does not destroy it. Null
    // clears the state.
    if (state != nullptr) state->retain();
    if (shaderState_ != nullptr) shaderState_->release();
    shaderState_ = state;
}

void NineSliceSprite::setOpacity(std::uint8_t opacity) {
    // The tint is stored in the vertices, so a change of opacity or colour, the node's own or one
    // handed down by a parent, needs new quads.
    Node::setOpacity(opacity);
    dirty_ = true;
}
void NineSliceSprite::setColor(const Rgb8& color) {
    Node::setColor(color);
    dirty_ = true;
}
void NineSliceSprite::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    dirty_ = true;
}
void NineSliceSprite::updateDisplayedColor(const Rgb8& parentColor) {
    Node::updateDisplayedColor(parentColor);
    dirty_ = true;
}

// Fills quads_ from the front with the visible slices and refreshes bounds_ with them. Three
// columns and three rows lie between four cut lines on each axis; src arrays hold the cuts in the
// picture and dst arrays the same cuts in the node.
void NineSliceSprite::rebuild() {
    dirty_ = false;
    quadCount_ = 0;
    if (frame_ == nullptr) return;
    const Texture& texture = *frame_->texture();
    Size picture = originalSize();
    Size content = contentSize();
    // Picture columns and rows (points, from the top-left) and where they land (node space, y up).
    float srcX[4] = {0, centre_.minX(), centre_.maxX(), picture.width};
    float srcY[4] = {0, centre_.minY(), centre_.maxY(), picture.height};
    // Corners keep their size unless the content is smaller than both corners together.
    float left = srcX[1], right = picture.width - srcX[2];
    float top = srcY[1], bottom = picture.height - srcY[2];
    // Two 10 point corners in a content width of 10 shrink by 0.5 and meet at x 5. The second test
    // keeps the division away from zero when the content width is negative.
    float shrinkX = left + right > content.width && left + right > 0 ? content.width / (left + right) : 1.0f;
    float shrinkY = top + bottom > content.height && top + bottom > 0 ? content.height / (top + bottom) : 1.0f;
    // With cuts at 10 and 20 in a 30 point picture and a content width of 100, the columns land at
    // 0, 10, 90 and 100.
    float dstX[4] = {0, left * shrinkX, content.width - right * shrinkX, content.width};
    // Runs from the top down, as the picture's rows do, so row 0 lies between dstY[1] and the
    // larger dstY[0].
    float dstY[4] = {content.height, content.height - top * shrinkY, bottom * shrinkY, 0};
    float s = Texture::contentScale();
    const Rect& frameRect = frame_->rectInPixels();
    bool rotated = frame_->rotated();
    bool premultiplied = texture.premultipliedAlpha();
    Rgba8 color = tintColor(displayedColor(), displayedOpacity(), premultiplied);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            float w = srcX[col + 1] - srcX[col], h = srcY[row + 1] - srcY[row];
            // Slices without area are skipped, such as the middle column once shrunken corners
            // meet, so quadCount_ can be below nine.
            if (w <= 0 || h <= 0 || dstX[col + 1] <= dstX[col] || dstY[row] <= dstY[row + 1]) continue;
            // A slice of a picture stored turned clockwise: its upright top-left (x, y) sits at stored
            // column (pictureHeight - y - h) and row x.
            Rect slice;
            if (rotated) {
                // In a picture 20 high at scale 1, a slice at (10, 0) of 20x5 starts at stored
                // column 15 and row 10. Width and height stay upright because setQuadTexCoords
                // swaps them itself.
                slice = Rect(frameRect.minX() + (picture.height - srcY[row] - h) * s, frameRect.minY() + srcX[col] * s,
                             w * s, h * s);
            } else {
                slice = Rect(frameRect.minX() + srcX[col] * s, frameRect.minY() + srcY[row] * s, w * s, h * s);
            }
            Quad& q = quads_[quadCount_++];
            setQuadTexCoords(q, texture, slice, rotated, false, false);
            setQuadPositions(q, dstX[col], dstY[row + 1], dstX[col + 1], dstY[row]);
            setQuadColor(q, color);
        }
    }
    // Kept with the quads: the view test asks for the bounds every frame, the quads change rarely.
    if (quadCount_ > 0) bounds_ = quadBounds(quads_, quadCount_);
}

void NineSliceSprite::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (renderer == nullptr || frame_ == nullptr) return;
    if (dirty_) rebuild();
    if (quadCount_ == 0) return;
    renderer->addQuads(globalZOrder(), transform, quads_, quadCount_, {frame_->texture(), shaderState_, blend_});
}

bool NineSliceSprite::drawnBounds(Rect& bounds) {
    if (frame_ == nullptr) return false;
    if (dirty_) rebuild();
    // Without quads bounds_ may still describe an earlier rebuild, so it is not handed out.
    if (quadCount_ == 0) return false;
    bounds = bounds_;
    return true;
}

}  // namespace brisk
