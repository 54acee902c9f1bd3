/*
 * Turns names, picture files and textures into frames, passing null along as the sign of a miss so
 * the steps can be chained. It also clamps numbers for display and swaps the engine-wide default
 * pixel format for the length of a scope.
 */
#include "ui/KitEngine.h"

#include <cmath>
#include <limits>

#include "engine/render/FrameCatalog.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureStore.h"

namespace kit {

int shownCount(double value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it. For
    // the rest, 3e9 gives the int maximum and -2.7 gives -2.
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

brisk::ImageFrame* frameByName(const std::string& name) {
    if (name.empty()) return nullptr;
    return brisk::FrameCatalog::shared().frame(name);
}

brisk::Texture* textureOfPicture(const std::string& fileName) {
    if (fileName.empty()) return nullptr;
    return brisk::TextureStore::shared().addImage(fileName);
}

brisk::ImageFrame* frameOfTexture(brisk::Texture* texture) {
    if (texture == nullptr) return nullptr;
    return brisk::ImageFrame::create(texture);
}

brisk::ImageFrame* frameOfPicture(const std::string& fileName) { return frameOfTexture(textureOfPicture(fileName)); }

PixelFormatScope::PixelFormatScope(brisk::PixelFormat format) : previous_(brisk::Texture::defaultPixelFormat()) {
    brisk::Texture::setDefaultPixelFormat(format);
}

PixelFormatScope::~PixelFormatScope() { brisk::Texture::setDefaultPixelFormat(previous_); }

}  // namespace kit
