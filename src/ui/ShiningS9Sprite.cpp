/*
 * Creates stretched sprites and connects them to the shared brightness behaviour. Each init path
 * ends in finishInit, which sets the size, builds the own shader state and shows it. After that
 * viewGrey switches between that state and the shared grey one, while a scheduled step drives the
 * pulse.
 */
#include "ui/ShiningS9Sprite.h"

#include "core/GLProgramStateFree.h"
#include "engine/base/Counted.h"
#include "ui/KitEngine.h"

ShiningS9Sprite* ShiningS9Sprite::create(brisk::ImageFrame* frame, const brisk::Size& size) {
    return brisk::createInitialised<ShiningS9Sprite>(frame, size);
}

ShiningS9Sprite* ShiningS9Sprite::create(const std::string& frameName, const brisk::Size& size) {
    return create(kit::frameByName(frameName), size);
}

ShiningS9Sprite* ShiningS9Sprite::createWithPicture(const std::string& fileName, const brisk::Size& size) {
    brisk::ImageFrame* frame = kit::frameOfPicture(fileName);
    return frame != nullptr ? create(frame, size) : nullptr;
}

ShiningS9Sprite* ShiningS9Sprite::create(brisk::ImageFrame* frame, const brisk::Size& size, const brisk::Rect& centre) {
    return brisk::createInitialised<ShiningS9Sprite>(frame, size, centre);
}

ShiningS9Sprite* ShiningS9Sprite::create(const std::string& frameName, const brisk::Size& size,
                                         const brisk::Rect& centre) {
    return create(kit::frameByName(frameName), size, centre);
}

ShiningS9Sprite::~ShiningS9Sprite() = default;

bool ShiningS9Sprite::init(brisk::ImageFrame* frame, const brisk::Size& size) {
    // Handled apart because the centre rectangle below is computed from the frame's size.
    if (frame == nullptr) {
        if (!brisk::NineSliceSprite::init()) return false;
        return finishInit(size);
    }
    const brisk::Size whole = frame->originalSize();
    // A 90 by 60 picture gives the rectangle (30, 20, 30, 20), leaving borders of a third on each
    // side.
    const brisk::Rect middle(whole.width / 3.0f, whole.height / 3.0f, whole.width / 3.0f, whole.height / 3.0f);
    if (!brisk::NineSliceSprite::initWithFrame(frame, middle)) return false;
    return finishInit(size);
}

bool ShiningS9Sprite::init(brisk::ImageFrame* frame, const brisk::Size& size, const brisk::Rect& centre) {
    if (!brisk::NineSliceSprite::initWithFrame(frame, centre)) return false;
    return finishInit(size);
}

bool ShiningS9Sprite::finishInit(const brisk::Size& size) {
    setContentSize(size);
    createGLProgram();
    showOwnState();
    return true;
}

void ShiningS9Sprite::showOwnState() { setShaderState(getOwnProgramState()); }

void ShiningS9Sprite::viewGrey(bool grey) {
    // _grey records which state is set, so repeated calls, such as the viewGrey(false) in each
    // pulse step, cost nothing.
    if (grey == _grey) return;
    setShaderState(lookProgramState(grey));
    _grey = grey;
}

void ShiningS9Sprite::startShining(float speed) {
    // Also stops a running pulse and leaves grey, through setLightMultiple.
    setLightMultiple(1.0f);
    // Dividing by the speed makes the starting phase a quarter turn back at any speed: speed 2
    // starts the clock at -0.785, the phase is -1.57, the sine -1 and the multiple 1. Speed 0
    // would divide by zero; its phase stays 0, which holds the middle brightness.
    beginShineClock(speed, speed != 0.0f ? -kQuarterTurn / speed : 0.0f);
    // Removing an earlier step first leaves one scheduled step, however often this is called.
    unschedule(&ShiningS9Sprite::shiningStep);
    schedule(&ShiningS9Sprite::shiningStep);
}

void ShiningS9Sprite::stopShining() { unschedule(&ShiningS9Sprite::shiningStep); }

bool ShiningS9Sprite::isShining() const { return isScheduled(&ShiningS9Sprite::shiningStep); }

void ShiningS9Sprite::shiningStep(float dt) { stepShineClock(dt, true); }
