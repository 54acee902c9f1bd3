/*
 * Computes corner positions and texture coordinates for region and mesh pictures. The region
 * fields and placement must be filled in before updateOffsets or updateUVs runs, and either has to
 * run again after a change to them.
 */
#include "engine/skeleton/SkeletonAttachment.h"

#include <cmath>

namespace brisk {

namespace {
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;
}

void RegionPicture::setUVs(float u, float v, float u2, float v2, bool rotate) {
    if (rotate) {
        // The region lies turned on the page: its lower-left corner is the page rectangle's top-left.
        float turned[8] = {u, v, u2, v, u2, v2, u, v2};
        for (int i = 0; i < 8; ++i) uvs[i] = turned[i];
    } else {
        // v grows down the page, so the lower corners take v2 and the upper ones v.
        float plain[8] = {u, v2, u, v, u2, v, u2, v2};
        for (int i = 0; i < 8; ++i) uvs[i] = plain[i];
    }
}

void RegionPicture::updateOffsets() {
    // Scales region pixels to the drawn size. With width 100, original width 50, offset 5, region
    // width 40 and scale 1, the fit is 2, so left is -50 + 10 = -40 and right is 40.
    float fitX = regionOriginalWidth > 0 ? width / regionOriginalWidth * scaleX : scaleX;
    float fitY = regionOriginalHeight > 0 ? height / regionOriginalHeight * scaleY : scaleY;
    float left = -width / 2 * scaleX + regionOffsetX * fitX;
    float bottom = -height / 2 * scaleY + regionOffsetY * fitY;
    float right = left + regionWidth * fitX;
    float top = bottom + regionHeight * fitY;
    float c = std::cos(rotation * kDegreesToRadians), s = std::sin(rotation * kDegreesToRadians);
    const float corners[8] = {left, bottom, left, top, right, top, right, bottom};
    for (int i = 0; i < 8; i += 2) {
        offsets[i] = corners[i] * c - corners[i + 1] * s + x;
        offsets[i + 1] = corners[i] * s + corners[i + 1] * c + y;
    }
}

void MeshPicture::updateUVs() {
    uvs.resize(regionUVs.size());
    float w = regionU2 - regionU, h = regionV2 - regionV;
    // Testing i + 1 keeps an odd trailing value from being read as a pair.
    for (std::size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        if (regionRotate) {
            uvs[i] = regionU + regionUVs[i + 1] * w;
            uvs[i + 1] = regionV + h - regionUVs[i] * h;
        } else {
            uvs[i] = regionU + regionUVs[i] * w;
            uvs[i + 1] = regionV + regionUVs[i + 1] * h;
        }
    }
}

}  // namespace brisk
