#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Counted.h"
#include "engine/math/Color.h"
#include "engine/render/Texture.h"

namespace brisk {

enum class AttachmentKind { Region, Mesh, LinkedMesh, Other };

// What a slot shows. Owned by its skin.
class SkeletonAttachment {
public:
    SkeletonAttachment(std::string name, AttachmentKind kind) : name_(std::move(name)), kind_(kind) {}
    virtual ~SkeletonAttachment() = default;
    const std::string& name() const { return name_; }
    AttachmentKind kind() const { return kind_; }

    // The texture its vertices are drawn with (may be null).
    Texture* texture() const { return texture_.get(); }
    void setTexture(Texture* texture) { texture_.reset(texture); }

private:
    std::string name_;
    AttachmentKind kind_;
    Retained<Texture> texture_;
};

// A textured rectangle placed on its bone. Corners are kept in the order lower-left, upper-left,
// upper-right, lower-right; `offsets` are the corners in bone space, `uvs` their texture coordinates.
class RegionPicture : public SkeletonAttachment {
public:
    explicit RegionPicture(std::string name) : SkeletonAttachment(std::move(name), AttachmentKind::Region) {}

    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    float regionOffsetX = 0, regionOffsetY = 0, regionWidth = 0, regionHeight = 0;
    float regionOriginalWidth = 0, regionOriginalHeight = 0;
    float uvs[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    float offsets[8] = {0, 0, 0, 0, 0, 0, 0, 0};

    // Texture coordinates of a region (rotated regions are stored turned by 90 degrees).
    void setUVs(float u, float v, float u2, float v2, bool rotate);
    // Recomputes the corners from the placement and the region's trim.
    void updateOffsets();
};

// A textured triangle mesh with unweighted vertices in bone space. A linked mesh shares its parent's
// geometry and has a picture of its own.
class MeshPicture : public SkeletonAttachment {
public:
    MeshPicture(std::string name, bool linked)
        : SkeletonAttachment(std::move(name), linked ? AttachmentKind::LinkedMesh : AttachmentKind::Mesh) {}

    std::vector<float> vertices;   // x, y pairs
    std::vector<float> regionUVs;  // 0..1 across the region
    std::vector<float> uvs;        // in the texture
    std::vector<std::uint16_t> triangles;
    float regionU = 0, regionV = 0, regionU2 = 1, regionV2 = 1;
    bool regionRotate = false;
    float regionOffsetX = 0, regionOffsetY = 0, regionWidth = 0, regionHeight = 0;
    float regionOriginalWidth = 0, regionOriginalHeight = 0;

    // Maps the region coordinates into the texture.
    void updateUVs();
};

}  // namespace brisk
