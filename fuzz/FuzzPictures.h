#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzFolder.h"
#include "engine/platform/OffscreenRenderView.h"
#include "engine/render/Image.h"

// The readers that make textures need a current GL context: the offscreen one of the test view.
inline void makeFuzzGlCurrent() {
    if (brisk::OffscreenRenderView::sharedForTests() == nullptr) std::abort();
}

// Writes an opaque w x h PNG at `path`, a picture for the readers' page and texture names to find.
inline void writeFuzzPng(const std::string& path, int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4), 0xff);
    brisk::Image image;
    std::vector<std::uint8_t> png;
    if (!image.setPixels(width, height, brisk::PixelFormat::RGBA8888, pixels, false) || !image.encodePng(png, true))
        std::abort();
    writeFixture(path, png.data(), png.size());
}
