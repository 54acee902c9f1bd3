/*
 * Builds region and mesh pictures by looking up an atlas region by path and copying its page
 * coordinates, trim and texture into the new object. A failed lookup yields null before anything
 * is made. The two applyRegion overloads are static, so a picture that already exists can be
 * pointed at another region too.
 */
#include "engine/skeleton/AttachmentMaker.h"

#include "engine/base/Log.h"

namespace brisk {

const AtlasRegion* AttachmentMaker::region(const std::string& path) const {
    // A maker without an atlas behaves like one whose atlas lacks the region: a log line and null.
    const AtlasRegion* found = atlas_ != nullptr ? atlas_->findRegion(path) : nullptr;
    if (found == nullptr) BRISK_LOG_WARN("skeleton: no atlas region '%s'", path.c_str());
    return found;
}

std::unique_ptr<RegionPicture> AttachmentMaker::makeRegion(const std::string& name, const std::string& path) const {
    const AtlasRegion* found = region(path);
    if (found == nullptr) return nullptr;
    auto picture = std::make_unique<RegionPicture>(name);
    applyRegion(*picture, *found);
    return picture;
}

std::unique_ptr<MeshPicture> AttachmentMaker::makeMesh(const std::string& name, const std::string& path, bool linked) const {
    const AtlasRegion* found = region(path);
    if (found == nullptr) return nullptr;
    auto mesh = std::make_unique<MeshPicture>(name, linked);
    applyRegion(*mesh, *found);
    return mesh;
}

// The updateOffsets call stays last, after the region fields are written.
void AttachmentMaker::applyRegion(RegionPicture& picture, const AtlasRegion& region) {
    picture.setUVs(region.u, region.v, region.u2, region.v2, region.rotate);
    picture.regionOffsetX = static_cast<float>(region.offsetX);
    picture.regionOffsetY = static_cast<float>(region.offsetY);
    picture.regionWidth = static_cast<float>(region.width);
    picture.regionHeight = static_cast<float>(region.height);
    picture.regionOriginalWidth = static_cast<float>(region.originalWidth);
    picture.regionOriginalHeight = static_cast<float>(region.originalHeight);
    // The atlas loader keeps a page whose image did not load, so a region can be found and still
    // have no texture to give.
    picture.setTexture(region.page != nullptr ? region.page->texture.get() : nullptr);
    picture.updateOffsets();
}

// Unlike the region overload, this one stores the raw corners and the rotate flag on the mesh and
// leaves the texture coordinates to updateUVs, called once the fields are set.
void AttachmentMaker::applyRegion(MeshPicture& mesh, const AtlasRegion& region) {
    mesh.regionU = region.u;
    mesh.regionV = region.v;
    mesh.regionU2 = region.u2;
    mesh.regionV2 = region.v2;
    mesh.regionRotate = region.rotate;
    mesh.regionOffsetX = static_cast<float>(region.offsetX);
    mesh.regionOffsetY = static_cast<float>(region.offsetY);
    mesh.regionWidth = static_cast<float>(region.width);
    mesh.regionHeight = static_cast<float>(region.height);
    mesh.regionOriginalWidth = static_cast<float>(region.originalWidth);
    mesh.regionOriginalHeight = static_cast<float>(region.originalHeight);
    mesh.setTexture(region.page != nullptr ? region.page->texture.get() : nullptr);
    mesh.updateUVs();
}

}  // namespace brisk
