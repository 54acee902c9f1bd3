/*
 * Looks up parts of a skeleton by name with linear scans in which the first match wins. Bones and
 * slots answer with an index or -1, attachments and animations with a pointer the skeleton still
 * owns, or null.
 */
#include "engine/skeleton/SkeletonData.h"

namespace brisk {

SkeletonAttachment* SkeletonSkin::find(int slot, const std::string& attachmentName) const {
    // Slot and name must both match, since different slots may use the same attachment name.
    for (const SkinEntry& entry : entries) {
        if (entry.slot == slot && entry.name == attachmentName) return entry.attachment.get();
    }
    return nullptr;
}

int SkeletonData::findBone(const std::string& name) const {
    for (std::size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int SkeletonData::findSlot(const std::string& name) const {
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

BoneAnimation* SkeletonData::findAnimation(const std::string& name) const {
    for (const auto& animation : animations) {
        if (animation->name == name) return animation.get();
    }
    return nullptr;
}

}  // namespace brisk
