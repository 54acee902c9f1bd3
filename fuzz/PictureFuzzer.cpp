// Feeds arbitrary bytes to the picture reader (PNG, PVR and either in the ".ccz" container; the content
// decides). A picture that loads must hold exactly its declared pixels; one that fails must be empty. The
// reader must never allocate far beyond what the bytes can hold (the RSS limit of the run catches that).
#include <cstdint>
#include <cstdlib>

#include "FuzzFolder.h"
#include "engine/render/Image.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brisk::setLogToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brisk::Image image;
    if (!image.loadBytes(data, size, "fuzz")) {
        if (!image.empty() || image.width() != 0 || image.height() != 0) std::abort();
        return 0;
    }
    if (image.width() <= 0 || image.height() <= 0) std::abort();
    const std::size_t expected = static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()) *
                                 brisk::bytesPerPixel(image.format());
    if (image.pixels().size() != expected) std::abort();
    (void)image.rgbaAt(image.width() - 1, image.height() - 1);
    if (image.convertTo(brisk::PixelFormat::RGBA8888)) {
        std::vector<std::uint8_t> png;
        if (!image.encodePng(png, true)) std::abort();
        brisk::Image back;
        if (!back.loadBytes(png.data(), png.size(), "again") || back.width() != image.width() ||
            back.height() != image.height())
            std::abort();
    }
    return 0;
}
