#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "tests/support/TempFolder.h"

namespace brisk::testing {

// Picture files for the texture store's requests: PNGs of flat colour, a file that starts like a PNG and
// then is not one, and a name no file has. They go with the folder when the object goes.
class PictureFiles {
public:
    std::string png(const std::string& name, int w, int h) {
        Image image;
        EXPECT_TRUE(image.setPixels(w, h, PixelFormat::RGBA8888,
                                    std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4, 128), false));
        EXPECT_TRUE(image.savePng(folder_.file(name), true));
        return folder_.file(name);
    }
    std::string badPng() { return folder_.write("bad.png", std::string("\x89PNG\r\n\x1a\n", 8) + "no chunks at all"); }
    std::string missing() const { return folder_.file("missing.png"); }

private:
    testsupport::TempFolder folder_;
};

}  // namespace brisk::testing
