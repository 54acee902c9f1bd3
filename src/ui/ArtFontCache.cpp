/*
 * Keeps fonts by name behind one shared instance and fills itself from a JSON list file.
 * preloadFontsByFile builds the listed fonts with ArtFont::create and passes them to insertFont,
 * which takes the cache's own reference. getFont lends the pointer without adding a reference, so
 * a caller that keeps a font beyond its removal here must retain it, as ArtLabel::init does.
 */
#include "ui/ArtFontCache.h"

#include <rapidjson/document.h>

#include <new>

#include "engine/base/JsonReader.h"
#include "engine/platform/Files.h"
#include "ui/ArtFont.h"

ServiceInstance<ArtFontCache> ArtFontCache::_instance;

ArtFontCache* ArtFontCache::getInstance() {
    return _instance.get([] { return new (std::nothrow) ArtFontCache(); });
}

void ArtFontCache::destroyInstance() { _instance.destroy(); }

ArtFontCache::~ArtFontCache() {
    clearAllCachedFonts();
}

ArtFont* ArtFontCache::getFont(const std::string& name) const {
    auto found = fonts_.find(name);
    return found == fonts_.end() ? nullptr : found->second;
}

void ArtFontCache::insertFont(const std::string& name, ArtFont* font) {
    if (font == nullptr) return;
    auto found = fonts_.find(name);
    if (found != fonts_.end()) {
        if (found->second == font) return;
        font->retain();
        found->second->release();
        found->second = font;
        return;
    }
    font->retain();
    fonts_.emplace(name, font);
}

void ArtFontCache::removeFont(const std::string& name) {
    auto found = fonts_.find(name);
    if (found == fonts_.end()) return;
    // The entry leaves the map before the reference is given up, so nothing run by the release can
    // find a dead font under this name.
    ArtFont* font = found->second;
    fonts_.erase(found);
    font->release();
}

void ArtFontCache::clearAllCachedFonts() {
    std::map<std::string, ArtFont*> held;
    // Swapping empties the cache before the first release, so a lookup made during the loop finds
    // no font that is already gone.
    held.swap(fonts_);
    for (auto& entry : held) entry.second->release();
}

void ArtFontCache::preloadFontsByFile(const std::string& fileName) {
    if (!brisk::Files::shared().exists(fileName)) return;
    const std::size_t slash = fileName.find_last_of("/\\");
    // The slash stays part of the folder: for "ui/list.json" the entry "a.json" becomes
    // "ui/a.json". A list name without a slash gives no folder, and entries are used as written.
    const std::string folder = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
    const std::string text = brisk::Files::shared().readText(fileName);
    rapidjson::Document document;
    if (!brisk::JsonReader::parse(document, text) || !document.IsObject()) return;
    for (const auto& member : document.GetObject()) {
        if (member.name.GetStringLength() == 0 || !member.value.IsString() || member.value.GetStringLength() == 0) {
            continue;
        }
        // create returns an autoreleased font, so the reference taken by insertFont is what keeps
        // it alive. When a name occurs twice, the later font replaces the earlier one.
        if (ArtFont* font = ArtFont::create(folder + member.value.GetString())) insertFont(member.name.GetString(), font);
    }
}
