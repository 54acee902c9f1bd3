#pragma once

#include <memory>
#include <string>

#include "engine/skeleton/SkeletonAtlas.h"
#include "engine/skeleton/SkeletonAttachment.h"

namespace brisk {

// Makes the attachments a skeleton file names, with their pictures from an atlas (which must outlive it).
class AttachmentMaker {
public:
    explicit AttachmentMaker(const SkeletonAtlas* atlas) : atlas_(atlas) {}

    // Null (and a log line) when the atlas has no region at `path`.
    std::unique_ptr<RegionPicture> makeRegion(const std::string& name, const std::string& path) const;
    std::unique_ptr<MeshPicture> makeMesh(const std::string& name, const std::string& path, bool linked) const;

    // Points an attachment at a region: its texture, coordinates and trim.
    static void applyRegion(RegionPicture& picture, const AtlasRegion& region);
    static void applyRegion(MeshPicture& mesh, const AtlasRegion& region);

    const SkeletonAtlas* atlas() const { return atlas_; }

private:
    const AtlasRegion* region(const std::string& path) const;
    const SkeletonAtlas* atlas_;
};

}  // namespace brisk
