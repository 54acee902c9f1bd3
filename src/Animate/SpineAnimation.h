/*
 * Declares a skeleton node that keeps its skeleton resource alive and can change bones and
 * pictures by name. Its life starts in init, which takes the resource, and onExit ends it, after
 * which the node has no resource.
 */
#pragma once

#include <string>

#include "Animate/SpineResource.h"
#include "engine/math/Vec2.h"
#include "engine/skeleton/SkeletonNode.h"

// An animated skeleton bound to a skeleton resource, which it holds until it leaves the running scene.
class SpineAnimation : public brisk::SkeletonNode {
public:
    static SpineAnimation* create(SpineResource* resource);
    static SpineAnimation* create(const std::string& name);
    using brisk::SkeletonNode::init;
    // The using line above keeps the base init overloads visible, which this one would otherwise
    // hide.
    bool init(SpineResource* resource);
    ~SpineAnimation() override;

    brisk::TrackEntry* setAnimation(int track, brisk::BoneAnimation* animation, bool loop);
    brisk::TrackEntry* addAnimation(int track, brisk::BoneAnimation* animation, bool loop, float delay);
    void setFlipX(bool flip) { brisk::SkeletonNode::setFlipX(flip); }
    void setFlipY(bool flip) { brisk::SkeletonNode::setFlipY(flip); }
    void setBonePosition(const std::string& bone, const brisk::Vec2& position);
    brisk::PoseSlot* getSlotByName(const std::string& name) const { return findSlot(name); }

    // Null before init and again after onExit.
    SpineResource* getResource() const { return _resource; }
    void replaceAtlas(const std::string& name);
    void replaceAtlas(AtlasResource* atlas);

    void onExit() override;

    SpineAnimation() = default;

private:
    SpineResource* _resource = nullptr;  // one reference
};
