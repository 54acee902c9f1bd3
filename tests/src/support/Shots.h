#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/Files.h"
#include "engine/render/Image.h"

namespace testsupport {

// The one folder of the game tests' pictures for a look by eye: $GAME_SCENE_SHOTS, else "screenshots/"
// under the test's working folder (the build tree). `shotPath` makes the folder, lets the file layer
// write there and returns the path of "<name>.png" in it.
inline std::string shotPath(const std::string& name) {
    const char* folder = std::getenv("GAME_SCENE_SHOTS");
    const std::filesystem::path dir =
        std::filesystem::absolute(folder != nullptr && *folder != '\0' ? folder : "screenshots").lexically_normal();
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    const std::string path = (dir / (name + ".png")).string();
    // A folder the tests write into besides the game's own.
    if (!brisk::Files::shared().insideWritableRoot(path)) brisk::Files::shared().addOutputRoot(dir.string() + "/");
    return path;
}

// Saves a picture as "<name>.png" in the shots folder; its path, or "" when it failed.
inline std::string saveShot(const brisk::Image& image, const std::string& name) {
    const std::string path = shotPath(name);
    return image.savePng(path, false) ? path : std::string();
}

}  // namespace testsupport
