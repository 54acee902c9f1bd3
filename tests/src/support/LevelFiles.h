#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

// A fixture file of the source tree.
inline std::string readSourceFile(const std::string& relative) {
    std::ifstream in(std::string(TEST_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace testsupport
