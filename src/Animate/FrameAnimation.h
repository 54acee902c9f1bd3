#pragma once

#include <string>

#include "Animate/FrameResource.h"
#include "ui/ShiningSprite.h"

// A shining sprite that plays the frames of one FrameResource once (then removes itself from its
// parent), in a loop, or backwards (ending on the first frame). Frame i is shown while the elapsed time
// lies in [i, i + 1) delays.
//
// A resource whose delay is 0 or negative has no meaningful frame time: such an animation holds the
// first frame of its play (frame 0 played forwards, the last frame played backwards) and never
// advances, so a once play of it never ends by itself.
class FrameAnimation : public ShiningSprite {
public:
    // Null when the resource has no frames; a null resource gives an animation with no picture.
    static FrameAnimation* create(FrameResource* resource);
    static FrameAnimation* create(const std::string& name);

    ~FrameAnimation() override;

    virtual bool init(FrameResource* resource);

    void playAnimationOnce(float start);
    void playAnimationLoop(float start);
    void playAnimationBack(float start);
    // Stops the once and loop plays and shows the frame.
    void setFrame(brisk::ImageFrame* frame) override;
    void setFrame(const std::string& frameName);
    // A null resource or one without frames is ignored.
    void resetRes(FrameResource* resource);
    void resetRes(const std::string& name);
    FrameResource* getResource() const { return _resource; }

    int getCurrentFrameIndex() const { return _currentFrame; }
    float getElapsedTime() const { return _elapsed; }
    bool isPlayingOnce() const;
    bool isPlayingLoop() const;
    bool isPlayingBack() const;

    void animationStepOnce(float dt);
    void animationStepLoop(float dt);
    void animationStepBack(float dt);

    FrameAnimation() = default;

private:
    using ShiningSprite::init;
    // Adds dt to the elapsed time and answers the frame index it reaches.
    int advance(float dt);
    void showFrame(int index);

    int _currentFrame = 0;
    float _elapsed = 0.0f;
    FrameResource* _resource = nullptr;
};
