/*
 * Holds the posable bones and slots of one skeleton and turns the bones' local values into
 * transforms in skeleton space. Both lists keep the order of the data, so an index found in the
 * data serves here too. Changes to local values, root position or flips reach the world values
 * only at the next updateWorld call.
 */
#include "engine/skeleton/SkeletonPose.h"

#include <cmath>

namespace brisk {

namespace {
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;
}

SkeletonPose::SkeletonPose(const SkeletonData* data) : data_(data) {
    for (const BoneData& bone : data_->bones) {
        PoseBone pose;
        // Points into the data's own list, whose elements must stay in place while the pose lives.
        pose.data = &bone;
        pose.parent = bone.parent;
        bones_.push_back(pose);
    }
    for (const SlotData& slot : data_->slots) {
        PoseSlot pose;
        pose.data = &slot;
        pose.bone = slot.bone;
        slots_.push_back(pose);
    }
    setToSetupPose();
    updateWorld();
}

PoseBone* SkeletonPose::findBone(const std::string& name) {
    int index = data_->findBone(name);
    return index < 0 ? nullptr : &bones_[static_cast<std::size_t>(index)];
}

PoseSlot* SkeletonPose::findSlot(const std::string& name) {
    int index = data_->findSlot(name);
    return index < 0 ? nullptr : &slots_[static_cast<std::size_t>(index)];
}

void SkeletonPose::setToSetupPose() {
    for (PoseBone& bone : bones_) {
        bone.x = bone.data->x;
        bone.y = bone.data->y;
        bone.rotation = bone.data->rotation;
        bone.scaleX = bone.data->scaleX;
        bone.scaleY = bone.data->scaleY;
    }
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        PoseSlot& slot = slots_[i];
        slot.attachment = nullptr;
        // Without a name or a default skin the slot stays empty.
        if (slot.data->attachmentName.empty() || data_->defaultSkin == nullptr) continue;
        slot.attachment = data_->defaultSkin->find(static_cast<int>(i), slot.data->attachmentName);
    }
}

void SkeletonPose::updateWorld() {
    // Parents come before their children in the data, so one pass suffices.
    for (PoseBone& bone : bones_) {
        float r = bone.rotation * kDegreesToRadians;
        float la = std::cos(r) * bone.scaleX, lb = -std::sin(r) * bone.scaleY;
        float lc = std::sin(r) * bone.scaleX, ld = std::cos(r) * bone.scaleY;
        if (bone.parent < 0) {
            // Only root bones are mirrored here; children inherit it through the parent's matrix.
            // With x 10, bone.x 3 and flipX set, worldX is -13.
            float fx = flipX ? -1.0f : 1.0f, fy = flipY ? -1.0f : 1.0f;
            bone.a = la * fx;
            bone.b = lb * fx;
            bone.c = lc * fy;
            bone.d = ld * fy;
            bone.worldX = (bone.x + x) * fx;
            bone.worldY = (bone.y + y) * fy;
            continue;
        }
        const PoseBone& p = bones_[static_cast<std::size_t>(bone.parent)];
        bone.a = p.a * la + p.b * lc;
        bone.b = p.a * lb + p.b * ld;
        bone.c = p.c * la + p.d * lc;
        bone.d = p.c * lb + p.d * ld;
        // An unflipped root turned 90 degrees at scale 1 has a 0, b -1, c 1, d 0, so a child at
        // (5, 0) adds (0, 5) to the root's world position.
        bone.worldX = p.a * bone.x + p.b * bone.y + p.worldX;
        bone.worldY = p.c * bone.x + p.d * bone.y + p.worldY;
    }
}

}  // namespace brisk
