// Feeds arbitrary text to the skeleton JSON reader over a small atlas. A skeleton that reads is posed
// in its setup pose and through every animation it has (every bone, slot and key index it holds must be
// in range: ASan sees any that is not).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzFolder.h"
#include "FuzzPictures.h"
#include "engine/base/DrainPool.h"
#include "engine/skeleton/AttachmentMaker.h"
#include "engine/skeleton/SkeletonAtlas.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonJsonReader.h"
#include "engine/skeleton/SkeletonPose.h"
#include "engine/skeleton/TrackPlayer.h"

namespace {
std::unique_ptr<brisk::SkeletonAtlas> atlas;
std::unique_ptr<brisk::AttachmentMaker> maker;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brisk::setLogToStderr(false);
    useFuzzFolderForFiles();
    makeFuzzGlCurrent();
    const std::string folder = fuzzSubfolder("package/skeleton");
    writeFuzzPng(folder + "page.png", 8, 4);
    atlas = brisk::SkeletonAtlas::readText("page.png\nsize: 8,4\nformat: RGBA8888\nfilter: Nearest,Nearest\n"
                                           "repeat: none\nupright\n  rotate: false\n  xy: 0, 0\n  size: 2, 3\n"
                                           "  orig: 2, 3\n  offset: 0, 0\n  index: -1\nturned\n  rotate: true\n"
                                           "  xy: 2, 0\n  size: 2, 3\n  orig: 2, 3\n  offset: 0, 0\n  index: -1\n",
                                           folder);
    if (atlas == nullptr) std::abort();
    maker = std::make_unique<brisk::AttachmentMaker>(atlas.get());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brisk::SkeletonJsonReader reader(*maker);
    std::unique_ptr<brisk::SkeletonData> skeleton = reader.readText(std::string(reinterpret_cast<const char*>(data), size));
    if (skeleton == nullptr) {
        if (reader.error().empty()) std::abort();
        return 0;
    }
    brisk::SkeletonPose pose(skeleton.get());
    pose.setToSetupPose();
    pose.updateWorld();
    for (const auto& animation : skeleton->animations) {
        brisk::TrackPlayer player(nullptr);
        player.setAnimation(0, animation.get(), true);
        for (int step = 0; step < 3; ++step) {
            player.update(0.4f);
            player.apply(pose);
            pose.updateWorld();
        }
    }
    brisk::DrainPool::current().drain();
    return 0;
}
