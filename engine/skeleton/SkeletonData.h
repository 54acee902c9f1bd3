#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/skeleton/SkeletonAttachment.h"

namespace brisk {

struct BoneData {
    std::string name;
    int parent = -1;  // index of the parent bone, -1 for a root
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, length = 0;
};

struct SlotData {
    std::string name;
    int bone = 0;
    std::string attachmentName;  // shown in the setup pose; empty for none
    Rgba8 color;
};

// One attachment of a skin, for one slot.
struct SkinEntry {
    int slot = 0;
    std::string name;
    std::unique_ptr<SkeletonAttachment> attachment;
};

struct SkeletonSkin {
    std::string name;
    std::vector<SkinEntry> entries;  // in file order

    SkeletonAttachment* find(int slot, const std::string& name) const;
};

// Keys of one bone channel; values are 1 (rotate) or 2 (translate, scale) floats per key, linearly
// interpolated between keys and held after the last one.
struct BoneTimeline {
    enum class Channel { Rotate, Translate, Scale };
    Channel channel = Channel::Rotate;
    int bone = 0;
    std::vector<float> times;
    std::vector<float> values;
};

class BoneAnimation {
public:
    std::string name;
    float duration = 0;
    std::vector<BoneTimeline> timelines;
};

class SkeletonData {
public:
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::unique_ptr<SkeletonSkin>> skins;
    SkeletonSkin* defaultSkin = nullptr;
    std::vector<std::unique_ptr<BoneAnimation>> animations;
    float width = 0, height = 0;

    int findBone(const std::string& name) const;
    int findSlot(const std::string& name) const;
    BoneAnimation* findAnimation(const std::string& name) const;
};

}  // namespace brisk
