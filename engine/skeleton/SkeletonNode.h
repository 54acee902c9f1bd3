#pragma once

#include <memory>
#include <string>

#include "engine/render/Vertex.h"
#include "engine/scene/Node.h"
#include "engine/skeleton/SkeletonPose.h"
#include "engine/skeleton/TrackPlayer.h"

namespace brisk {

// A posed, animated skeleton in the scene. Skeleton space is the node's space (the root bones sit at
// the node's origin). The data and mix table are not owned and must outlive the node. Each frame the
// tracks advance, the pose is applied, and region and mesh attachments are drawn in slot order.
class SkeletonNode : public Node {
public:
    static SkeletonNode* create(const SkeletonData* data, const MixTable* mixes = nullptr);
    using Node::init;
    // False (and a log line) for null data.
    bool init(const SkeletonData* data, const MixTable* mixes);

    // A new player over the mix table (tracks start empty).
    void setMixTable(const MixTable* mixes);
    const MixTable* mixTable() const { return mixes_; }

    // Null for a null animation (or a name the skeleton lacks).
    TrackEntry* setAnimation(int track, const BoneAnimation* animation, bool loop);
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    TrackEntry* addAnimation(int track, const BoneAnimation* animation, bool loop, float delay);
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay);
    TrackEntry* currentEntry(int track) const;
    void clearTracks();
    // Speed of every track (1 = real time).
    void setTimeScale(float scale) { timeScale_ = scale; }

    void setFlipX(bool flip) { if (pose_) pose_->flipX = flip; }
    void setFlipY(bool flip) { if (pose_) pose_->flipY = flip; }
    bool flipX() const { return pose_ && pose_->flipX; }
    bool flipY() const { return pose_ && pose_->flipY; }

    SkeletonPose* skeleton() const { return pose_.get(); }
    const SkeletonData* skeletonData() const { return data_; }
    PoseBone* findBone(const std::string& name) const { return pose_ ? pose_->findBone(name) : nullptr; }
    PoseSlot* findSlot(const std::string& name) const { return pose_ ? pose_->findSlot(name) : nullptr; }

    // Forgets the data and mix table (before they go away): the node then poses and draws nothing.
    void dropSkeleton();

    void update(float dt) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

    SkeletonNode() = default;

private:
    const SkeletonData* data_ = nullptr;
    const MixTable* mixes_ = nullptr;
    std::unique_ptr<SkeletonPose> pose_;
    std::unique_ptr<TrackPlayer> player_;
    float timeScale_ = 1.0f;
    std::vector<Vertex> meshVertices_;
};

}  // namespace brisk
