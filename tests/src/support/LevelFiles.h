#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/GameIOTools.h"
#include "tests/support/TempFolder.h"

namespace testsupport {

// Writes a level file in the compressed form the game ships: "<root>Data/Res/<type><name><extension>".
// `root` is the package folder or the data root, both ending in "/".
inline void writePackedLevel(const std::string& root, const std::string& type, const std::string& name,
                             const std::string& extension, const std::string& text) {
    const std::string folder = root + "Data/Res/" + type;
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(GameIOTools::zipSecretToFullPath(text, folder + name + extension));
}

// A playable level (a start and a goal bucket) with more elements of each kind named ("foods", ...), all
// on one point: past the reader's limits, the pathological level the game must refuse.
inline std::string levelWithElements(const std::vector<std::pair<std::string, std::size_t>>& kinds) {
    const std::string element = R"({"name": "e", "position": {"x": 360.0, "y": 500.0}})";
    std::string buckets = R"([{"name": "start", "position": {"x": 360.0, "y": 200.0}, "progress": 0},
                  {"name": "goal", "position": {"x": 360.0, "y": 900.0}, "progress": 100})";
    std::string others;
    for (const auto& [kind, count] : kinds) {
        std::string list;
        for (std::size_t i = 0; i < count; ++i) list += "," + element;
        if (kind == "buckets") {
            buckets += list;
        } else {
            others += ", \"" + kind + "\": [" + list.substr(list.empty() ? 0 : 1) + "]";
        }
    }
    return R"({"name": "crowded", "starting": {"x": 360.0, "y": 200.0}, "buckets": )" + buckets + "]" + others + "}";
}

// A fixture file of the source tree.
inline std::string readSourceFile(const std::string& relative) {
    std::ifstream in(std::string(TEST_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace testsupport
