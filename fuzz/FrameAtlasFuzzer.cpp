// Feeds arbitrary text to the frame catalog as an atlas description (an XML property list) in the
// package, once with the texture its metadata names (found next to the description, never outside the
// package) and once bound to a given texture. Every frame it adds must be found by name and go with
// the atlas.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFolder.h"
#include "FuzzPictures.h"
#include "engine/base/DrainPool.h"
#include "engine/platform/PropertyList.h"
#include "engine/render/FrameCatalog.h"
#include "engine/render/ImageFrame.h"
#include "engine/render/TextureStore.h"

namespace {
brisk::Texture* boundTexture = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brisk::setLogToStderr(false);
    useFuzzFolderForFiles();
    makeFuzzGlCurrent();
    writeFuzzPng(fuzzSubfolder("package") + "sheet.png", 64, 64);
    boundTexture = brisk::TextureStore::shared().addImage("sheet.png");
    if (boundTexture == nullptr) std::abort();
    boundTexture->retain();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    brisk::FrameCatalog& catalog = brisk::FrameCatalog::shared();
    writeFixture(fuzzSubfolder("package") + "fuzz.plist", text);
    if (catalog.addAtlas("fuzz.plist")) catalog.removeAtlas("fuzz.plist");
    if (catalog.size() != 0) std::abort();

    brisk::ValueMap description;
    if (brisk::PropertyList::parse(text, description) && catalog.addAtlas(description, boundTexture, "bound")) {
        const auto frames = description.find("frames");
        if (frames != description.end() && frames->second.type() == brisk::Value::Type::Map) {
            for (const auto& entry : frames->second.asMap()) {
                brisk::ImageFrame* frame = catalog.frame(entry.first);
                if (frame != nullptr && frame->texture() != boundTexture) std::abort();
            }
        }
    }
    catalog.removeAll();
    brisk::TextureStore::shared().removeUnusedTextures();
    brisk::DrainPool::current().drain();
    return 0;
}
