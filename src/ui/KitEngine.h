#pragma once

#include <string>

#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"
#include "engine/render/ImageFrame.h"
#include "engine/render/PixelFormat.h"

namespace brisk {
class Node;
class Texture;
}  // namespace brisk

// Small engine look-ups the kit's widgets share.
namespace kit {

// The catalog's frame of that name, or null (without a log line: callers decide what a miss means).
brisk::ImageFrame* frameByName(const std::string& name);
// The texture of a picture file through the texture store, or null.
brisk::Texture* textureOfPicture(const std::string& fileName);
// A frame covering the whole texture of a picture file (autoreleased), or null.
brisk::ImageFrame* frameOfPicture(const std::string& fileName);
// The same for a texture.
brisk::ImageFrame* frameOfTexture(brisk::Texture* texture);

// A count shown on screen: the value cut toward zero and held inside the int range (NaN shows 0), so
// a roll between values far apart never converts out of range.
int shownCount(double value);

// Sets the default pixel format for as long as it lives.
class PixelFormatScope {
public:
    explicit PixelFormatScope(brisk::PixelFormat format);
    ~PixelFormatScope();
    PixelFormatScope(const PixelFormatScope&) = delete;
    PixelFormatScope& operator=(const PixelFormatScope&) = delete;

private:
    brisk::PixelFormat previous_;
};

}  // namespace kit
