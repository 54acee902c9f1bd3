#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "tools/package/PackageNames.h"

// Checks a level file against what the game will do with it: the level reader silently keeps defaults
// for unknown or mistyped keys, so a typo there plays as a different level; values out of range, broken
// paths and polygons crash or stall play; names the package does not hold show nothing. Every fault
// names the file and the element ("buckets[2] 'goal' motions[0] 'up'").
class LevelChecker {
public:
    struct Fault {
        std::string file;
        std::string element;  // "" for the file or the level itself
        std::string message;
    };

    static constexpr int kMaxTimer = 9;
    static constexpr int kMaxPolygonPoints = 8;
    static constexpr int kRotationSteps = 16;
    static constexpr int kWindFrames = 8;
    static constexpr int kLastMonsterType = 8;
    static constexpr int kFirstPolygonMonster = 5;

    // `languages`: the text folders every guide tag must exist in ("eng", ...).
    LevelChecker(const PackageNames& names, std::vector<std::string> languages);

    // A level file as the game reads it (GameIOTools' compressed read, then the level loader's parse):
    // ".res" and any other name alike.
    // `packageDir` is where the polygon files of the monsters are read from.
    std::vector<Fault> checkFile(const std::string& path, const std::string& packageDir) const;
    // The plain JSON text of a level; `file` names it in the faults.
    std::vector<Fault> checkText(const std::string& file, const std::string& text, const std::string& packageDir) const;

    static std::string describe(const Fault& fault);

private:
    const PackageNames& names_;
    std::vector<std::string> languages_;
};
