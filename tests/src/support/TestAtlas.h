#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/FrameCatalog.h"
#include "tests/engine/render/AtlasTestSupport.h"
#include "tests/support/TempFolder.h"

namespace testsupport {

// An atlas "<atlas>.png" / "<atlas>.plist" in a package folder (`atlas` may name subfolders), with one
// w x h frame per name side by side, frame i of colour i (the last colour for the rest), registered in
// the frame catalog. False when the catalog refused it.
inline bool addTestAtlas(TempFolder& package, const std::string& atlas, const std::vector<std::string>& names, int w,
                         int h, const std::vector<std::uint32_t>& colours) {
    const int width = w * static_cast<int>(names.size());
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * h));
    std::string body;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::uint32_t colour = colours.empty() ? 0u : colours[std::min(i, colours.size() - 1)];
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) pixels[static_cast<std::size_t>(y * width + static_cast<int>(i) * w + x)] = colour;
        }
        body += "<key>" + names[i] + "</key><dict><key>frame</key><string>{{" + std::to_string(static_cast<int>(i) * w) +
                ",0},{" + std::to_string(w) + "," + std::to_string(h) + "}}</string><key>offset</key><string>{0,0}" +
                "</string><key>sourceSize</key><string>{" + std::to_string(w) + "," + std::to_string(h) +
                "}</string></dict>";
    }
    std::filesystem::create_directories(std::filesystem::path(package.file(atlas)).parent_path());
    brisk::testing::writeAtlasPng(package, atlas + ".png", width, h, pixels);
    package.write(atlas + ".plist",
                  brisk::testing::atlasPlist(body, 2, std::filesystem::path(atlas).filename().string() + ".png"));
    return brisk::FrameCatalog::shared().addAtlas(package.file(atlas + ".plist"));
}

}  // namespace testsupport
