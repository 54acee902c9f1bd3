/*
 * Turns elapsed time into a frame index of a shared, retained FrameResource. A play method sets
 * the start time and schedules its step method; each step asks advance for the index and swaps the
 * picture only when that index changed. The steps use the resource without a null check, relying
 * on the play methods to schedule nothing when there is none.
 */
#include "Animate/FrameAnimation.h"

#include <cmath>
#include <limits>
#include <new>

#include "ui/KitEngine.h"

FrameAnimation* FrameAnimation::create(FrameResource* resource) {
    FrameAnimation* animation = new (std::nothrow) FrameAnimation();
    if (animation == nullptr) return nullptr;
    if (!animation->init(resource)) {
        animation->release();
        return nullptr;
    }
    animation->autorelease();
    return animation;
}

FrameAnimation* FrameAnimation::create(const std::string& name) {
    return create(FrameResource::getAnimationByName(name));
}

FrameAnimation::~FrameAnimation() {
    if (_resource != nullptr) _resource->release();
}

bool FrameAnimation::init(FrameResource* resource) {
    if (resource == nullptr) {
        ShiningSprite::init(static_cast<brisk::ImageFrame*>(nullptr));
        return true;
    }
    if (resource->getFrameCount() == 0) return false;
    if (!ShiningSprite::init(resource->frameAt(0))) return false;
    // Retained only after the sprite's init succeeded, so the destructor releases exactly what was
    // taken.
    resource->retain();
    _resource = resource;
    return true;
}

int FrameAnimation::advance(float dt) {
    _elapsed += dt;
    const float delay = _resource->getDelay();
    if (!(delay > 0.0f)) return 0;
    const double ratio = static_cast<double>(_elapsed) / static_cast<double>(delay);
    if (ratio < 0.0) return 0;
    // Casting a double beyond the int range is undefined, so a huge or NaN ratio becomes the
    // largest int. With a delay of 0.25, an elapsed 0.6 gives 2.4 and so index 2.
    if (!(ratio < static_cast<double>(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
    return static_cast<int>(ratio);  // truncates toward zero
}

// Calls the base class directly: this class's own setFrame would zero the elapsed time and
// unschedule the once and loop steps.
void FrameAnimation::showFrame(int index) { ShiningSprite::setFrame(_resource->frameAt(index)); }

void FrameAnimation::playAnimationOnce(float start) {
    if (_resource == nullptr) return;
    _elapsed = start;
    _currentFrame = 0;
    unschedule(&FrameAnimation::animationStepBack);
    schedule(&FrameAnimation::animationStepOnce);
}

void FrameAnimation::playAnimationLoop(float start) {
    if (_resource == nullptr) return;
    _elapsed = start;
    schedule(&FrameAnimation::animationStepLoop);
}

void FrameAnimation::playAnimationBack(float start) {
    if (_resource == nullptr) return;
    _elapsed = start;
    schedule(&FrameAnimation::animationStepBack);
    showFrame(_resource->getFrameCount() - 1);
}

void FrameAnimation::setFrame(brisk::ImageFrame* frame) {
    _currentFrame = 0;
    _elapsed = 0.0f;
    unschedule(&FrameAnimation::animationStepOnce);
    unschedule(&FrameAnimation::animationStepLoop);
    ShiningSprite::setFrame(frame);
}

void FrameAnimation::setFrame(const std::string& frameName) { setFrame(kit::frameByName(frameName)); }

void FrameAnimation::resetRes(FrameResource* resource) {
    if (resource == nullptr || resource->getFrameCount() == 0) return;
    // Retain before release, so passing the resource already held cannot destroy it in between.
    resource->retain();
    if (_resource != nullptr) _resource->release();
    _resource = resource;
}

void FrameAnimation::resetRes(const std::string& name) { resetRes(FrameResource::getAnimationByName(name)); }

bool FrameAnimation::isPlayingOnce() const { return isScheduled(&FrameAnimation::animationStepOnce); }
bool FrameAnimation::isPlayingLoop() const { return isScheduled(&FrameAnimation::animationStepLoop); }
bool FrameAnimation::isPlayingBack() const { return isScheduled(&FrameAnimation::animationStepBack); }

void FrameAnimation::animationStepOnce(float dt) {
    const int index = advance(dt);
    if (index >= _resource->getFrameCount()) {
        removeFromParent(true);
        return;
    }
    if (index != _currentFrame) {
        _currentFrame = index;
        showFrame(index);
    }
}

void FrameAnimation::animationStepLoop(float dt) {
    // The count is never 0 here, since init and resetRes refuse a resource without frames. With 5
    // frames, index 7 wraps to 2.
    const int index = advance(dt) % _resource->getFrameCount();
    if (index != _currentFrame) {
        _currentFrame = index;
        showFrame(index);
    }
}

void FrameAnimation::animationStepBack(float dt) {
    const int count = _resource->getFrameCount();
    const int index = advance(dt);
    if (index >= count) {
        unschedule(&FrameAnimation::animationStepBack);
        // A long dt can jump past the last steps, so the first frame is shown explicitly.
        showFrame(0);
        return;
    }
    if (index != _currentFrame) {
        // Backwards, this counts steps from the end, not the frame shown: with 5 frames, index 1
        // shows frame 3.
        _currentFrame = index;
        showFrame(count - 1 - index);
    }
}
