#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/TempFolder.h"

namespace brisk::testing {

// Writes an RGBA PNG (straight alpha) of w x h colours, rows from the top; returns its full path.
inline std::string writeAtlasPng(const testsupport::TempFolder& folder, const std::string& name, int w, int h,
                                 const std::vector<std::uint32_t>& colors) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t c : colors) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(c >> shift));
    }
    Image image;
    image.setPixels(w, h, PixelFormat::RGBA8888, bytes, false);
    EXPECT_TRUE(image.savePng(folder.file(name), true)) << name;
    return folder.file(name);
}

// An XML property list around a "frames" dictionary body and a metadata block.
inline std::string atlasPlist(const std::string& framesBody, int format, const std::string& textureName) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict>\n<key>frames</key><dict>\n" +
           framesBody + "</dict>\n<key>metadata</key><dict><key>format</key><integer>" + std::to_string(format) +
           "</integer><key>textureFileName</key><string>" + textureName + "</string></dict>\n</dict></plist>\n";
}

}  // namespace brisk::testing
