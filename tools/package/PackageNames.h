#pragma once

#include <set>
#include <string>

// What a built package holds, by the names the game asks for: sprite frames (from every atlas's frame
// list), frame animations ("Animation/Frame/<name>" without its extension), sound effects and music (the
// stem under "Audio/Effect/" and "Audio/Music/") and every file by its path relative to the package.
struct PackageNames {
    std::set<std::string> frames;
    std::set<std::string> animations;
    std::set<std::string> sounds;
    std::set<std::string> music;
    std::set<std::string> files;

    // Reads a package folder; false when the folder cannot be listed.
    bool scan(const std::string& packageDir);
    bool hasFile(const std::string& relativePath) const { return files.count(relativePath) != 0; }
};
