/*
 * Reads a text atlas into pages and regions, then loads each page's picture. Blank lines separate
 * pages; within a page, a line without a colon starts a region and a line with one sets a property
 * of the current region, or of the page before its first region. Texture coordinates need the page
 * size, so they are worked out when a region is complete, and again if the size only becomes known
 * from the loaded picture. A malformed value rejects the whole atlas, while a picture that does
 * not load costs only a log line.
 */
#include "engine/skeleton/SkeletonAtlas.h"

#include <cstdlib>
#include <limits>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/platform/Files.h"
#include "engine/render/TextureStore.h"

namespace brisk {

namespace {

// Stripping the carriage return matters for files with CRLF line ends: their blank lines would
// otherwise not look empty and would not end a page.
std::string trim(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return {};
    std::size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// "key: a, b" -> key and the comma-separated values.
bool splitEntry(const std::string& line, std::string& key, std::vector<std::string>& values) {
    // The first colon decides, so "size: 64, 32" gives the key "size" and the values "64" and
    // "32", and a name containing a colon would be taken for an entry. Without a colon the outputs
    // keep their old contents.
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    key = trim(line.substr(0, colon));
    values.clear();
    std::stringstream rest(line.substr(colon + 1));
    std::string value;
    while (std::getline(rest, value, ',')) values.push_back(trim(value));
    return true;
}

// Names must match exactly, case included; on failure the output is left as it was.
bool parseFormat(const std::string& text, AtlasFormat& out) {
    static const std::pair<const char*, AtlasFormat> kNames[] = {
        {"Alpha", AtlasFormat::Alpha},     {"Intensity", AtlasFormat::Intensity}, {"LuminanceAlpha", AtlasFormat::LuminanceAlpha},
        {"RGB565", AtlasFormat::RGB565},   {"RGBA4444", AtlasFormat::RGBA4444},   {"RGB888", AtlasFormat::RGB888},
        {"RGBA8888", AtlasFormat::RGBA8888}};
    for (const auto& name : kNames) {
        if (text == name.first) { out = name.second; return true; }
    }
    return false;
}

bool parseFilter(const std::string& text, AtlasFilter& out) {
    static const std::pair<const char*, AtlasFilter> kNames[] = {
        {"Nearest", AtlasFilter::Nearest}, {"Linear", AtlasFilter::Linear}, {"MipMap", AtlasFilter::MipMap},
        {"MipMapNearestNearest", AtlasFilter::MipMapNearestNearest}, {"MipMapLinearNearest", AtlasFilter::MipMapLinearNearest},
        {"MipMapNearestLinear", AtlasFilter::MipMapNearestLinear}, {"MipMapLinearLinear", AtlasFilter::MipMapLinearLinear}};
    for (const auto& name : kNames) {
        if (text == name.first) { out = name.second; return true; }
    }
    return false;
}

bool parseInts(const std::vector<std::string>& values, int count, int* out) {
    // Surplus values are ignored; only too few are an error.
    if (static_cast<int>(values.size()) < count) return false;
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        long value = std::strtol(values[static_cast<std::size_t>(i)].c_str(), &end, 10);
        // The first test catches a value without digits, the second one with something left over,
        // such as "12px" or "1.5".
        if (end == values[static_cast<std::size_t>(i)].c_str() || *end != '\0') return false;
        // Where long has 64 bits, 3000000000 parses without trouble and would not fit the int, so
        // the range is checked before the cast.
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return false;
        out[i] = static_cast<int>(value);
    }
    return true;
}

// Can run twice on one region, since it computes from the stored position and sizes and not from
// its own earlier coordinates.
void finishRegion(AtlasRegion& region) {
    const AtlasPage& page = *region.page;
    // A region with no original size given counts as untrimmed.
    if (region.originalWidth == 0 && region.originalHeight == 0) {
        region.originalWidth = region.width;
        region.originalHeight = region.height;
    }
    // The page size is not known yet; readText calls again once the picture has supplied it.
    if (page.width <= 0 || page.height <= 0) return;
    float w = static_cast<float>(page.width), h = static_cast<float>(page.height);
    // A rotated region occupies height x width on the page.
    int spanX = region.rotate ? region.height : region.width;
    // On a 256 x 128 page, a rotated 40 x 20 region at (64, 32) spans 20 x 40, so u runs from 0.25
    // to 84/256 = 0.328125 and v from 0.25 to 72/128 = 0.5625.
    int spanY = region.rotate ? region.width : region.height;
    region.u = static_cast<float>(region.x) / w;
    region.v = static_cast<float>(region.y) / h;
    region.u2 = static_cast<float>(region.x + spanX) / w;
    region.v2 = static_cast<float>(region.y + spanY) / h;
}

}  // namespace

std::unique_ptr<SkeletonAtlas> SkeletonAtlas::readFile(const std::string& path) {
    if (path.empty()) {
        BRISK_LOG_WARN("skeleton atlas: no file");
        return nullptr;
    }
    std::string text = Files::shared().readText(path);
    if (text.empty()) {
        BRISK_LOG_WARN("skeleton atlas: cannot read '%s'", path.c_str());
        return nullptr;
    }
    // The folder keeps its slash: "ui/hero.atlas" gives "ui/".
    std::size_t slash = path.find_last_of('/');
    return readText(text, slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
}

std::unique_ptr<SkeletonAtlas> SkeletonAtlas::readText(const std::string& text, const std::string& folder) {
    auto atlas = std::make_unique<SkeletonAtlas>();
    std::stringstream lines(text);
    std::string raw;
    // These two pointers are the parser's state: no page means that the next line must name one,
    // and no region means that entries describe the page.
    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    int lineNumber = 0;
    std::string key;
    std::vector<std::string> values;
    // The atlas under construction is a local, so returning null here discards what was read so
    // far.
    auto fail = [&](const char* what) {
        BRISK_LOG_WARN("skeleton atlas: %s on line %d", what, lineNumber);
        return std::unique_ptr<SkeletonAtlas>();
    };
    // Regions are finished only when closed because their entries may come in any order, with
    // rotate after size for instance. Without an open region this does nothing.
    auto closeRegion = [&]() {
        if (region != nullptr) finishRegion(*region);
        region = nullptr;
    };
    while (std::getline(lines, raw)) {
        ++lineNumber;
        std::string line = trim(raw);
        if (line.empty()) {
            closeRegion();
            page = nullptr;
            continue;
        }
        bool entry = splitEntry(line, key, values);
        if (page == nullptr) {
            if (entry) return fail("entry outside a page");
            auto made = std::make_unique<AtlasPage>();
            made->name = line;
            page = atlas->addPage(std::move(made));
            continue;
        }
        // A region name also ends the region before it, as regions of one page need no blank line
        // between them.
        if (!entry) {
            closeRegion();
            auto made = std::make_unique<AtlasRegion>();
            made->name = line;
            made->page = page;
            region = atlas->addRegion(std::move(made));
            continue;
        }
        int numbers[4] = {0, 0, 0, 0};
        // The same key means different things here and below: "size" is the page size until the
        // first region starts, then the region's size.
        if (region == nullptr) {
            if (key == "size") {
                if (!parseInts(values, 2, numbers)) return fail("bad page size");
                page->width = numbers[0];
                page->height = numbers[1];
            } else if (key == "format") {
                if (values.empty() || !parseFormat(values[0], page->format)) return fail("bad page format");
            } else if (key == "filter") {
                if (values.size() < 2 || !parseFilter(values[0], page->minFilter) || !parseFilter(values[1], page->magFilter)) {
                    return fail("bad page filter");
                }
            } else if (key == "repeat") {
                const std::string& r = values.empty() ? std::string() : values[0];
                // "x" repeats across only, "y" down only and "xy" both ways; a value with neither
                // letter, such as "none", clamps both.
                page->uWrap = r.find('x') != std::string::npos ? AtlasWrap::Repeat : AtlasWrap::ClampToEdge;
                page->vWrap = r.find('y') != std::string::npos ? AtlasWrap::Repeat : AtlasWrap::ClampToEdge;
            }
            // Keys not handled above are skipped without an error.
            continue;
        }
        if (key == "rotate") {
            // "true" in the older layout, the angle ("90") in the newer one.
            region->rotate = !values.empty() && (values[0] == "true" || values[0] == "90");
        } else if (key == "xy") {
            if (!parseInts(values, 2, numbers)) return fail("bad region xy");
            region->x = numbers[0];
            region->y = numbers[1];
        } else if (key == "size") {
            if (!parseInts(values, 2, numbers)) return fail("bad region size");
            region->width = numbers[0];
            region->height = numbers[1];
        } else if (key == "bounds") {
            // One entry for what "xy" and "size" give separately; if both forms appear, the later
            // line wins.
            if (!parseInts(values, 4, numbers)) return fail("bad region bounds");
            region->x = numbers[0];
            region->y = numbers[1];
            region->width = numbers[2];
            region->height = numbers[3];
        } else if (key == "offsets") {
            // Likewise joins "offset" and "orig", with the offset first.
            if (!parseInts(values, 4, numbers)) return fail("bad region offsets");
            region->offsetX = numbers[0];
            region->offsetY = numbers[1];
            region->originalWidth = numbers[2];
            region->originalHeight = numbers[3];
        } else if (key == "orig") {
            if (!parseInts(values, 2, numbers)) return fail("bad region orig");
            region->originalWidth = numbers[0];
            region->originalHeight = numbers[1];
        } else if (key == "offset") {
            if (!parseInts(values, 2, numbers)) return fail("bad region offset");
            region->offsetX = numbers[0];
            region->offsetY = numbers[1];
        } else if (key == "index") {
            if (!parseInts(values, 1, numbers)) return fail("bad region index");
            region->index = numbers[0];
        }
    }
    // The last region usually has no blank line or further name after it to close it.
    closeRegion();
    if (atlas->pages_.empty()) {
        BRISK_LOG_WARN("skeleton atlas: no pages");
        return nullptr;
    }
    for (auto& each : atlas->pages_) {
        const std::string picture = Files::shared().resolveBeside(folder, each->name);
        Texture* texture = picture.empty() ? nullptr : TextureStore::shared().addImage(picture);
        // The page and its regions stay in the atlas, so lookups by name still work without the
        // texture.
        if (texture == nullptr) {
            BRISK_LOG_WARN("skeleton atlas: picture '%s' did not load", each->name.c_str());
            continue;
        }
        each->texture.reset(texture);
        // One missing dimension is enough to take both from the picture. The page's regions were
        // closed without coordinates, so they are finished again here.
        if (each->width == 0 || each->height == 0) {
            each->width = texture->pixelsWide();
            each->height = texture->pixelsHigh();
            for (auto& r : atlas->regions_) if (r->page == each.get()) finishRegion(*r);
        }
    }
    return atlas;
}

// The returned pointer outlives later additions: when the vector grows it moves the owning
// pointers, not the pages. The parser and each region's page link depend on this.
AtlasPage* SkeletonAtlas::addPage(std::unique_ptr<AtlasPage> page) {
    pages_.push_back(std::move(page));
    return pages_.back().get();
}

AtlasRegion* SkeletonAtlas::addRegion(std::unique_ptr<AtlasRegion> region) {
    regions_.push_back(std::move(region));
    return regions_.back().get();
}

// Names are compared in file order, so among regions sharing a name the first is returned,
// whatever its index.
AtlasRegion* SkeletonAtlas::findRegion(const std::string& name) const {
    for (const auto& region : regions_) {
        if (region->name == name) return region.get();
    }
    return nullptr;
}

}  // namespace brisk
