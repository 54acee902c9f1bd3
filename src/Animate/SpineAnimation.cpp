/*
 * Builds a skeleton node on a skeleton resource and holds one reference to that resource. The
 * reference is taken in init and given back in onExit or, if the node never leaves a scene, in the
 * destructor. Atlas replacements are passed on to the resource, so they also change attachments
 * that other nodes of the same resource show.
 */
#include "Animate/SpineAnimation.h"

SpineAnimation* SpineAnimation::create(SpineResource* resource) {
    return brisk::createInitialised<SpineAnimation>(resource);
}

SpineAnimation* SpineAnimation::create(const std::string& name) {
    return create(SpineResource::getSpineResourceByName(name));
}

bool SpineAnimation::init(SpineResource* resource) {
    if (resource == nullptr) return false;
    resource->retain();
    _resource = resource;
    // If this fails, the reference stays in _resource and the destructor gives it back.
    return brisk::SkeletonNode::init(resource->getSkeletonData(), resource->getStateData());
}

SpineAnimation::~SpineAnimation() {
    if (_resource != nullptr) _resource->release();
}

brisk::TrackEntry* SpineAnimation::setAnimation(int track, brisk::BoneAnimation* animation, bool loop) {
    if (animation == nullptr) return nullptr;
    return brisk::SkeletonNode::setAnimation(track, animation, loop);
}

brisk::TrackEntry* SpineAnimation::addAnimation(int track, brisk::BoneAnimation* animation, bool loop, float delay) {
    if (animation == nullptr) return nullptr;
    return brisk::SkeletonNode::addAnimation(track, animation, loop, delay);
}

void SpineAnimation::setBonePosition(const std::string& bone, const brisk::Vec2& position) {
    brisk::PoseBone* found = findBone(bone);
    if (found == nullptr) return;
    found->x = position.x;
    found->y = position.y;
}

void SpineAnimation::replaceAtlas(const std::string& name) {
    if (_resource != nullptr) _resource->replaceAtlas(name);
}

void SpineAnimation::replaceAtlas(AtlasResource* atlas) {
    if (_resource != nullptr) _resource->replaceTexture(atlas);
}

void SpineAnimation::onExit() {
    if (_resource != nullptr) {
        // The skeleton may go with the resource: stop posing it first.
        dropSkeleton();
        _resource->release();
        // Null keeps the destructor from releasing a second time and makes later replaceAtlas
        // calls do nothing.
        _resource = nullptr;
    }
    brisk::SkeletonNode::onExit();
}
