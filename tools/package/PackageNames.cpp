/*
 * Walks a package folder once and sorts regular files into name sets by their relative paths. A
 * path goes into the file set first; then at most one branch adds an animation, effect or music
 * name, or opens a property list and collects its frame names. The sets are added to and not
 * cleared, so scanning a second folder merges both.
 */
#include "tools/package/PackageNames.h"

#include <filesystem>
#include <system_error>

#include "engine/base/Value.h"
#include "engine/platform/PropertyList.h"

namespace {

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Drops only the last extension and ignores a dot before the last slash: "a/b.json" gives "a/b",
// while "a.b/c" stays whole.
std::string stem(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path : path.substr(0, dot);
}

}  // namespace

bool PackageNames::scan(const std::string& packageDir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Absolute paths: the property-list reader looks relative names up in the engine's search paths.
    const fs::path root = fs::absolute(fs::path(packageDir), ec);
    if (!fs::is_directory(root, ec)) return false;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string relative = fs::relative(it->path(), root, ec).generic_string();
        files.insert(relative);
        if (relative.rfind("Animation/Frame/", 0) == 0 && (endsWith(relative, ".json") || endsWith(relative, ".xson"))) {
            animations.insert(stem(relative.substr(16)));
        } else if (relative.rfind("Audio/Effect/", 0) == 0) {
            sounds.insert(stem(relative.substr(13)));
        } else if (relative.rfind("Audio/Music/", 0) == 0) {
            music.insert(stem(relative.substr(12)));
        } else if (endsWith(relative, ".plist") && relative.rfind("Physics/", 0) != 0) {
            brisk::ValueMap atlas;
            // An unreadable list is skipped without failing the scan; its path is already in the
            // file set.
            if (!brisk::PropertyList::readFile(it->path().string(), atlas)) continue;
            auto found = atlas.find("frames");
            if (found == atlas.end() || found->second.type() != brisk::Value::Type::Map) continue;
            for (const auto& frame : found->second.asMap()) frames.insert(frame.first);
        }
    }
    // A failed step ends the walk early, so false can come with partly filled sets.
    return !ec;
}
