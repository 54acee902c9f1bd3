#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Counted.h"
#include "engine/render/Texture.h"

namespace brisk {

enum class AtlasFormat { Alpha, Intensity, LuminanceAlpha, RGB565, RGBA4444, RGB888, RGBA8888 };
enum class AtlasFilter { Nearest, Linear, MipMap, MipMapNearestNearest, MipMapLinearNearest, MipMapNearestLinear, MipMapLinearLinear };
enum class AtlasWrap { MirroredRepeat, ClampToEdge, Repeat };

// One picture of an atlas. The texture may be null when the picture did not load.
struct AtlasPage {
    std::string name;
    AtlasFormat format = AtlasFormat::RGBA8888;
    AtlasFilter minFilter = AtlasFilter::Nearest;
    AtlasFilter magFilter = AtlasFilter::Nearest;
    AtlasWrap uWrap = AtlasWrap::ClampToEdge;
    AtlasWrap vWrap = AtlasWrap::ClampToEdge;
    Retained<Texture> texture;
    int width = 0;
    int height = 0;
};

// A named rectangle of a page, in pixels from the page's top-left; u/v are the same corners normalised.
// A trimmed region keeps its untrimmed size (`originalWidth/Height`) and where it was cut from (`offset`,
// from the untrimmed lower-left). A rotated region is stored turned by 90 degrees.
struct AtlasRegion {
    std::string name;
    AtlasPage* page = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    int originalWidth = 0, originalHeight = 0;
    int offsetX = 0, offsetY = 0;
    float u = 0, v = 0, u2 = 0, v2 = 0;
    bool rotate = false;
    int index = -1;
};

// Pages and regions of a skeleton's pictures, read from the text atlas format or built in code.
class SkeletonAtlas {
public:
    // Reads an atlas file; pictures are loaded through the texture store from the atlas's folder. Null
    // (and a log line) when the file is missing or malformed.
    static std::unique_ptr<SkeletonAtlas> readFile(const std::string& path);
    // `folder` is where the pictures are (ending with "/", or empty).
    static std::unique_ptr<SkeletonAtlas> readText(const std::string& text, const std::string& folder);

    // Built in code: pages and regions are kept in the order added.
    AtlasPage* addPage(std::unique_ptr<AtlasPage> page);
    AtlasRegion* addRegion(std::unique_ptr<AtlasRegion> region);

    AtlasRegion* findRegion(const std::string& name) const;
    const std::vector<std::unique_ptr<AtlasPage>>& pages() const { return pages_; }
    const std::vector<std::unique_ptr<AtlasRegion>>& regions() const { return regions_; }

private:
    std::vector<std::unique_ptr<AtlasPage>> pages_;
    std::vector<std::unique_ptr<AtlasRegion>> regions_;
};

}  // namespace brisk
