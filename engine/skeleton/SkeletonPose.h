#pragma once

#include <string>
#include <vector>

#include "engine/skeleton/SkeletonData.h"

namespace brisk {

// A bone's current local values and, after `updateWorld`, its transform into skeleton space:
// world = (a b; c d) * local + (worldX, worldY).
struct PoseBone {
    const BoneData* data = nullptr;
    int parent = -1;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
};

struct PoseSlot {
    const SlotData* data = nullptr;
    int bone = 0;
    SkeletonAttachment* attachment = nullptr;
};

// One posable instance of skeleton data (which must outlive it). Angles are degrees counter-clockwise.
class SkeletonPose {
public:
    explicit SkeletonPose(const SkeletonData* data);

    const SkeletonData* data() const { return data_; }
    std::vector<PoseBone>& bones() { return bones_; }
    std::vector<PoseSlot>& slots() { return slots_; }
    PoseBone* findBone(const std::string& name);
    PoseSlot* findSlot(const std::string& name);

    void setToSetupPose();
    void updateWorld();

    bool flipX = false;
    bool flipY = false;
    float x = 0, y = 0;  // position of the root bones

private:
    const SkeletonData* data_;
    std::vector<PoseBone> bones_;
    std::vector<PoseSlot> slots_;
};

}  // namespace brisk
