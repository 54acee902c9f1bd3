#pragma once

#include <map>
#include <utility>

#include "engine/skeleton/SkeletonData.h"

namespace brisk {

// Crossfade times between pairs of animations of one skeleton; pairs not set use the default.
class MixTable {
public:
    explicit MixTable(const SkeletonData* data) : data_(data) {}
    const SkeletonData* skeletonData() const { return data_; }

    void setDefaultMix(float seconds) { defaultMix_ = seconds; }
    float defaultMix() const { return defaultMix_; }
    void setMix(const BoneAnimation* from, const BoneAnimation* to, float seconds);
    // False when either animation is not in the skeleton.
    bool setMix(const std::string& from, const std::string& to, float seconds);
    float mix(const BoneAnimation* from, const BoneAnimation* to) const;

private:
    const SkeletonData* data_;
    float defaultMix_ = 0;
    std::map<std::pair<const BoneAnimation*, const BoneAnimation*>, float> mixes_;
};

}  // namespace brisk
