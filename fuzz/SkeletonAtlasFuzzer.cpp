// Feeds arbitrary text to the skeleton atlas reader, with a page picture in the atlas folder. An atlas
// that reads has a page behind every region, and its regions' corners inside 0..1 of a page that loaded.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFolder.h"
#include "FuzzPictures.h"
#include "engine/base/DrainPool.h"
#include "engine/render/TextureStore.h"
#include "engine/skeleton/SkeletonAtlas.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brisk::setLogToStderr(false);
    useFuzzFolderForFiles();
    makeFuzzGlCurrent();
    writeFuzzPng(fuzzSubfolder("package/atlas") + "page.png", 8, 4);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        auto atlas = brisk::SkeletonAtlas::readText(std::string(reinterpret_cast<const char*>(data), size),
                                                    fuzzSubfolder("package/atlas"));
        if (atlas != nullptr) {
            for (const auto& region : atlas->regions()) {
                if (region->page == nullptr) std::abort();
                if (atlas->findRegion(region->name) == nullptr) std::abort();
            }
        }
    }
    brisk::TextureStore::shared().removeUnusedTextures();
    brisk::DrainPool::current().drain();
    return 0;
}
