#pragma once

#include "engine/base/Counted.h"
#include "engine/math/Rect.h"
#include "engine/render/Texture.h"

namespace brisk {

// A picture inside a texture: the whole texture, or one frame of an atlas. An atlas may trim a picture's
// transparent border (the rectangle then covers the trimmed part, `offset` moves its centre from the
// centre of the untrimmed picture, y up) and may store it turned 90 degrees clockwise (`rotated`; the
// rectangle keeps the upright width and height). Sizes are kept in points and pixels.
class ImageFrame : public Counted {
public:
    // The whole texture, or a rectangle of it in points from the top-left.
    static ImageFrame* create(Texture* texture);
    static ImageFrame* create(Texture* texture, const Rect& rectInPoints);
    static ImageFrame* create(Texture* texture, const Rect& rectInPoints, bool rotated, Vec2 offsetInPoints,
                              Size originalSizeInPoints);
    // The same in pixels (atlas descriptions are in pixels).
    static ImageFrame* createInPixels(Texture* texture, const Rect& rectInPixels, bool rotated, Vec2 offsetInPixels,
                                      Size originalSizeInPixels);

    bool init(Texture* texture, const Rect& rectInPixels, bool rotated, Vec2 offsetInPixels, Size originalSizeInPixels);
    ~ImageFrame() override;

    Texture* texture() const { return texture_; }
    const Rect& rectInPixels() const { return rectInPixels_; }
    Rect rect() const;
    bool rotated() const { return rotated_; }
    Vec2 offsetInPixels() const { return offsetInPixels_; }
    Vec2 offset() const;
    Size originalSizeInPixels() const { return originalSizeInPixels_; }
    Size originalSize() const;

    ImageFrame() = default;

private:
    Texture* texture_ = nullptr;
    Rect rectInPixels_;
    bool rotated_ = false;
    Vec2 offsetInPixels_;
    Size originalSizeInPixels_;
};

}  // namespace brisk
