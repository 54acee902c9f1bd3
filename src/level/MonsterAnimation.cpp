/*
 * Forwards animation lookups and reference counting to FrameResource, skipping null so that
 * callers can pass on a failed lookup unchecked.
 */
#include "level/MonsterAnimation.h"

#include "Animate/FrameResource.h"

FrameResource* MonsterAnimation::find(const std::string& name) { return FrameResource::getAnimationByName(name); }

void MonsterAnimation::retain(FrameResource* animation) {
    if (animation != nullptr) animation->retain();
}

void MonsterAnimation::release(FrameResource* animation) {
    if (animation != nullptr) animation->release();
}
