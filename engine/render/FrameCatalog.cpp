/*
 * Reads texture atlas descriptions from property lists and keeps the image frames they define
 * under their names. The file-based overloads find the description and its texture, then hand both
 * to the overload that takes a parsed description, which creates the frames. Two maps work
 * together: one holds a reference to each frame by name, the other lists the names added under
 * each atlas key, so an atlas can be removed without reading its file again. The key is the
 * resolved path where there is one, so adding and removing must resolve to the same path to meet.
 */
#include "engine/render/FrameCatalog.h"

#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/PropertyList.h"
#include "engine/render/TextureStore.h"

namespace brisk {

namespace {

// The numbers of "{{x,y},{w,h}}" or "{x,y}", in order; false unless exactly `count` are found.
bool parseNumbers(const std::string& text, float* out, int count) {
    // Braces, commas and spaces are only skipped, not matched, so nesting does not matter:
    // "{{1,2},{3,4}}" gives 1, 2, 3, 4. Any other character outside a number fails the whole text.
    const char* p = text.c_str();
    int found = 0;
    while (*p != '\0') {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            float v = std::strtof(p, &end);
            // A lone sign or dot is no number, and strtof does not advance past it.
            if (end == p) return false;
            // Checked before the write, so a surplus number cannot run past the end of out.
            if (found == count) return false;
            out[found++] = v;
            p = end;
        } else if (*p == '{' || *p == '}' || *p == ',' || *p == ' ') {
            ++p;
        } else {
            return false;
        }
    }
    return found == count;
}

// Null when the key is absent. The pointer leads into the map and is good only while that entry
// lives.
const Value* lookup(const ValueMap& map, const char* key) {
    auto found = map.find(key);
    return found != map.end() ? &found->second : nullptr;
}

bool readRect(const ValueMap& map, const char* key, Rect& out) {
    const Value* v = lookup(map, key);
    float n[4];
    // Parsed into a local array, so out keeps its value when the text is malformed.
    if (v == nullptr || !parseNumbers(v->asString(), n, 4)) return false;
    out = Rect(n[0], n[1], n[2], n[3]);
    return true;
}

bool readPair(const ValueMap& map, const char* key, float& a, float& b) {
    const Value* v = lookup(map, key);
    float n[2];
    if (v == nullptr || !parseNumbers(v->asString(), n, 2)) return false;
    a = n[0];
    b = n[1];
    return true;
}

// One frame as read from any of the formats, in pixels, before an ImageFrame is made of it.
struct FrameRecord {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size original;
    std::vector<std::string> aliases;
};

// Only the rectangle is required. A missing offset becomes zero, and a missing original size
// becomes the size of the rectangle, as for an image that was not trimmed.
bool readFrame(const ValueMap& entry, int format, FrameRecord& out) {
    switch (format) {
        case 0: {
            float x = 0, y = 0, w = 0, h = 0;
            const char* keys[] = {"x", "y", "width", "height"};
            float* targets[] = {&x, &y, &w, &h};
            // All four numbers must be present, or the frame is rejected.
            for (int i = 0; i < 4; ++i) {
                const Value* v = lookup(entry, keys[i]);
                if (v == nullptr) return false;
                *targets[i] = v->asFloat();
            }
            out.rect = Rect(x, y, w, h);
            const Value* ox = lookup(entry, "offsetX");
            const Value* oy = lookup(entry, "offsetY");
            out.offset = Vec2(ox ? ox->asFloat() : 0.0f, oy ? oy->asFloat() : 0.0f);
            const Value* ow = lookup(entry, "originalWidth");
            const Value* oh = lookup(entry, "originalHeight");
            // Older writers store the untrimmed size as a positive or negative number.
            out.original = Size(ow ? std::abs(ow->asFloat()) : w, oh ? std::abs(oh->asFloat()) : h);
            return true;
        }
        case 1:
        case 2: {
            if (!readRect(entry, "frame", out.rect)) return false;
            const Value* rotated = lookup(entry, "rotated");
            // Format 1 shares the keys of format 2 but has no rotation, so a "rotated" entry there
            // is ignored.
            out.rotated = format == 2 && rotated != nullptr && rotated->asBool();
            if (!readPair(entry, "offset", out.offset.x, out.offset.y)) out.offset = {};
            if (!readPair(entry, "sourceSize", out.original.width, out.original.height)) out.original = out.rect.size;
            return true;
        }
        // Same data as format 2 under other keys, with an optional list of further names for the
        // frame.
        case 3: {
            if (!readRect(entry, "textureRect", out.rect)) return false;
            const Value* rotated = lookup(entry, "textureRotated");
            out.rotated = rotated != nullptr && rotated->asBool();
            if (!readPair(entry, "spriteOffset", out.offset.x, out.offset.y)) out.offset = {};
            if (!readPair(entry, "spriteSourceSize", out.original.width, out.original.height)) out.original = out.rect.size;
            const Value* aliases = lookup(entry, "aliases");
            if (aliases != nullptr && aliases->type() == Value::Type::List) {
                for (const Value& alias : aliases->asList()) out.aliases.push_back(alias.asString());
            }
            return true;
        }
        default:
            return false;
    }
}

// Keeps the trailing slash: "ui/menu.plist" gives "ui/", and a path without a slash gives an empty
// folder.
std::string folderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

FrameCatalog& FrameCatalog::shared() {
    static FrameCatalog catalog;
    return catalog;
}

// Falls back to the name as given when no file is found, so the key stays usable in maps and log
// lines.
std::string FrameCatalog::keyFor(const std::string& plistNameOrPath) const {
    std::string full = Files::shared().fullPathFor(plistNameOrPath);
    return full.empty() ? plistNameOrPath : full;
}

bool FrameCatalog::addAtlas(const std::string& plistNameOrPath) {
    std::string key = keyFor(plistNameOrPath);
    ValueMap description;
    if (!PropertyList::readFile(key, description)) {
        BRISK_LOG_ERROR("frame catalog: cannot read atlas '%s'", plistNameOrPath.c_str());
        return false;
    }
    const Value* frames = lookup(description, "frames");
    // Checked here as well as in the final overload, so that a description without frames does not
    // load a texture first.
    if (frames == nullptr || frames->type() != Value::Type::Map) {
        BRISK_LOG_ERROR("frame catalog: atlas '%s' has no frames dictionary", key.c_str());
        return false;
    }
    std::string textureName;
    const Value* metadata = lookup(description, "metadata");
    if (metadata != nullptr && metadata->type() == Value::Type::Map) {
        const Value* real = lookup(metadata->asMap(), "realTextureFileName");
        const Value* named = lookup(metadata->asMap(), "textureFileName");
        // The real name wins when both are present. An empty result leads to the name derived
        // below.
        textureName = real != nullptr ? real->asString() : (named != nullptr ? named->asString() : std::string());
    }
    if (textureName.empty()) {
        // No metadata: the texture is the description's own name with ".png".
        std::size_t dot = key.rfind(".plist");
        // "ui/menu.plist" becomes "ui/menu.png"; a key without that ending just gets ".png"
        // appended.
        textureName = (dot == std::string::npos ? key : key.substr(0, dot)) + ".png";
    } else {
        // The name comes from the file's contents, so it is resolved relative to the description's
        // folder; an empty answer means it was refused.
        textureName = Files::shared().resolveBeside(folderOf(key), textureName);
        if (textureName.empty()) {
            BRISK_LOG_ERROR("frame catalog: atlas '%s' names a texture outside its package", plistNameOrPath.c_str());
            return false;
        }
    }
    Texture* texture = TextureStore::shared().addImage(textureName);
    if (texture == nullptr) {
        BRISK_LOG_ERROR("frame catalog: atlas '%s' names a texture that does not load: '%s'", plistNameOrPath.c_str(),
                        textureName.c_str());
        return false;
    }
    // The parsed description is passed on, which spares a second read of the file.
    return addAtlas(description, texture, key);
}

// For a texture chosen by the caller; the texture named in the metadata is not looked at.
bool FrameCatalog::addAtlas(const std::string& plistNameOrPath, const std::string& textureNameOrPath) {
    Texture* texture = TextureStore::shared().addImage(textureNameOrPath);
    if (texture == nullptr) {
        BRISK_LOG_ERROR("frame catalog: texture '%s' for atlas '%s' does not load", textureNameOrPath.c_str(),
                        plistNameOrPath.c_str());
        return false;
    }
    return addAtlas(plistNameOrPath, texture);
}

bool FrameCatalog::addAtlas(const std::string& plistNameOrPath, Texture* texture) {
    std::string key = keyFor(plistNameOrPath);
    ValueMap description;
    if (!PropertyList::readFile(key, description)) {
        BRISK_LOG_ERROR("frame catalog: cannot read atlas '%s'", plistNameOrPath.c_str());
        return false;
    }
    return addAtlas(description, texture, key);
}

// The other overloads end here. Every check comes before the first change to the maps, so a null
// texture, a missing frames dictionary or an unknown format leaves the catalog as it was.
bool FrameCatalog::addAtlas(const ValueMap& description, Texture* texture, const std::string& sourceKey) {
    if (texture == nullptr) {
        BRISK_LOG_ERROR("frame catalog: atlas '%s' has no texture", sourceKey.c_str());
        return false;
    }
    const Value* frames = lookup(description, "frames");
    if (frames == nullptr || frames->type() != Value::Type::Map) {
        BRISK_LOG_ERROR("frame catalog: atlas '%s' has no frames dictionary", sourceKey.c_str());
        return false;
    }
    // A description without metadata, or without a format in it, is read as format 0.
    int format = 0;
    const Value* metadata = lookup(description, "metadata");
    if (metadata != nullptr && metadata->type() == Value::Type::Map) {
        const Value* f = lookup(metadata->asMap(), "format");
        if (f != nullptr) format = f->asInt();
    }
    if (format < 0 || format > 3) {
        BRISK_LOG_ERROR("frame catalog: atlas '%s' has unknown format %d", sourceKey.c_str(), format);
        return false;
    }
    // Names are appended when the same key is added again. The repeats do no harm, since erasing a
    // name that is already gone does nothing.
    std::vector<std::string>& names = atlasFrames_[sourceKey];
    std::size_t added = 0;
    for (const auto& [name, entry] : frames->asMap()) {
        FrameRecord record;
        // One malformed frame is skipped and does not stop the rest of the atlas.
        if (entry.type() != Value::Type::Map || !readFrame(entry.asMap(), format, record)) {
            BRISK_LOG_WARN("frame catalog: atlas '%s' frame '%s' is malformed; skipped", sourceKey.c_str(), name.c_str());
            continue;
        }
        ImageFrame* frame = ImageFrame::createInPixels(texture, record.rect, record.rotated,
                                                       Vec2(record.offset.x, record.offset.y), record.original);
        if (frame == nullptr) continue;
        // A frame already under this name is replaced here; whoever retains the old one keeps it.
        frames_[name].reset(frame);
        names.push_back(name);
        // Aliases share the one frame object, and they are listed with the atlas so that
        // removeAtlas takes them away too.
        for (const std::string& alias : record.aliases) {
            frames_[alias].reset(frame);
            names.push_back(alias);
        }
        ++added;
    }
    // Partial success counts: 7 good frames out of 10 give true, and none out of 10 gives false.
    // An atlas that lists no frames is valid.
    return added > 0 || frames->asMap().empty();
}

// Takes the names out of the catalog; frames retained elsewhere live on.
void FrameCatalog::removeAtlas(const std::string& plistNameOrPath) {
    std::string key = keyFor(plistNameOrPath);
    auto found = atlasFrames_.find(key);
    if (found != atlasFrames_.end()) {
        for (const std::string& name : found->second) frames_.erase(name);
        // Erased only after the loop, which walks the list inside this entry.
        atlasFrames_.erase(found);
        return;
    }
    // Not added through this key: remove what the description lists.
    ValueMap description;
    // Nothing is known under this key and the file cannot be read, so there is nothing to remove.
    if (!PropertyList::readFile(key, description)) return;
    const Value* frames = lookup(description, "frames");
    if (frames == nullptr || frames->type() != Value::Type::Map) return;
    for (const auto& entry : frames->asMap()) frames_.erase(entry.first);
}

// Adds or replaces a single frame. The name is not tied to an atlas key, so it is not listed for
// removeAtlas.
void FrameCatalog::addFrame(ImageFrame* frame, const std::string& name) {
    if (frame == nullptr) {
        BRISK_LOG_WARN("frame catalog: refusing a null frame for '%s'", name.c_str());
        return;
    }
    frames_[name].reset(frame);
}

void FrameCatalog::removeFrame(const std::string& name) { frames_.erase(name); }

std::size_t FrameCatalog::removeUnusedFrames() {
    std::size_t removed = 0;
    for (auto it = frames_.begin(); it != frames_.end();) {
        // A count of 1 means this entry holds the last reference, so erasing it destroys the
        // frame. Names listed for the atlas stay behind, which removeAtlas tolerates.
        if (it->second->referenceCount() == 1) {
            it = frames_.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

// Both maps are cleared together so that no atlas lists names that are gone.
void FrameCatalog::removeAll() {
    frames_.clear();
    atlasFrames_.clear();
}

// Null for an unknown name; nothing is loaded on demand. The pointer carries no reference, so a
// caller that keeps the frame past its removal here must retain it.
ImageFrame* FrameCatalog::frame(const std::string& name) const {
    auto found = frames_.find(name);
    return found != frames_.end() ? found->second.get() : nullptr;
}

}  // namespace brisk
