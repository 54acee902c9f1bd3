/*
 * Creates sprites with their own brightness state and animates that brightness in two ways: an
 * endless cosine pulse and a single flash that fades out. Both run as scheduled steps that end in
 * viewLightMultiple, so followers see them too. The flash goes through setLightMultiple, which
 * stops the pulse, so the two do not run side by side for long.
 */
#include "ui/ShiningSprite.h"

#include <new>

#include "core/GLProgramStateFree.h"
#include "ui/KitEngine.h"

ShiningSprite* ShiningSprite::createWithoutAutoRelease(brisk::ImageFrame* frame) {
    ShiningSprite* sprite = new (std::nothrow) ShiningSprite();
    if (sprite == nullptr) return nullptr;
    if (!sprite->init(frame)) {
        sprite->release();
        return nullptr;
    }
    return sprite;
}

ShiningSprite* ShiningSprite::create(brisk::ImageFrame* frame) {
    ShiningSprite* sprite = createWithoutAutoRelease(frame);
    if (sprite != nullptr) sprite->autorelease();
    return sprite;
}

ShiningSprite* ShiningSprite::create(const std::string& frameName) { return create(kit::frameByName(frameName)); }

ShiningSprite* ShiningSprite::createWithPicture(const std::string& fileName) {
    brisk::ImageFrame* frame = kit::frameOfPicture(fileName);
    return frame != nullptr ? create(frame) : nullptr;
}

ShiningSprite::~ShiningSprite() = default;

bool ShiningSprite::init() {
    if (!brisk::Sprite::init()) return false;
    createGLProgram();
    showOwnState();
    return true;
}

bool ShiningSprite::init(brisk::ImageFrame* frame) {
    // The qualified name calls this class's version directly, without virtual dispatch.
    if (frame == nullptr) return ShiningSprite::init();
    // The engine's frame initialisation runs the argument-free one (ours) first.
    if (!brisk::Sprite::initWithFrame(frame)) return false;
    // The state may already exist from the argument-free init; building again would throw it away
    // for an identical one.
    if (getOwnProgramState() == nullptr) createGLProgram();
    showOwnState();
    return true;
}

void ShiningSprite::showOwnState() { setShaderState(getOwnProgramState()); }

void ShiningSprite::viewGrey(bool grey) {
    if (grey == _grey) return;
    setShaderState(lookProgramState(grey));
    _grey = grey;
}

void ShiningSprite::startShining(float speed) {
    // Clock 0 puts the cosine at 1, so the pulse sets out from its brightest point, 1.6 by
    // default, and falls towards 1.
    beginShineClock(speed, 0.0f);
    unschedule(&ShiningSprite::shiningStep);
    schedule(&ShiningSprite::shiningStep);
}

// Ends the pulse only; a flash runs on its own step and carries on.
void ShiningSprite::stopShining() { unschedule(&ShiningSprite::shiningStep); }

bool ShiningSprite::isShining() const { return isScheduled(&ShiningSprite::shiningStep); }

void ShiningSprite::shiningStep(float dt) { stepShineClock(dt, false); }

void ShiningSprite::sharkOnce(float duration, float peak) {
    setLightMultiple(peak);
    unschedule(&ShiningSprite::sharkStep);
    if (duration > 0.0f) {
        _flashLeft = duration;
        // Brightness lost per second. With duration 0.5 and peak 2 the slope is 2, so at 0.25
        // seconds left sharkStep shows 0.25 * 2 + 1 = 1.5.
        _flashSlope = (peak - 1.0f) / duration;
        schedule(&ShiningSprite::sharkStep);
    } else {
        // A flash without time is over at once.
        _flashLeft = 0.0f;
        setLightMultiple(1.0f);
    }
    showOwnState();
}

bool ShiningSprite::isFlashing() const { return isScheduled(&ShiningSprite::sharkStep); }

void ShiningSprite::sharkStep(float dt) {
    _flashLeft -= dt;
    if (_flashLeft > 0.0f) {
        // Computed from the time left rather than by subtracting from the last value, so uneven
        // frames do not build up an error. Each call also stops a pulse started during the flash.
        setLightMultiple(_flashLeft * _flashSlope + 1.0f);
    } else {
        // The last frame can overshoot the end, so exactly 1 is set instead of a value below it.
        setLightMultiple(1.0f);
        unschedule(&ShiningSprite::sharkStep);
    }
}

void ShiningSprite::viewPicture(const std::string& fileName, brisk::PixelFormat format) {
    brisk::Texture* texture = nullptr;
    {
        // The format matters when the picture is first loaded.
        kit::PixelFormatScope scope(format);
        // The inner block ends right after loading, which puts the previous default format back
        // before the frame is made.
        texture = kit::textureOfPicture(fileName);
    }
    viewPicture(texture, format);
}

void ShiningSprite::viewPicture(brisk::Texture* texture, brisk::PixelFormat format) {
    // A failed load keeps the picture already shown.
    if (texture == nullptr) return;
    brisk::ImageFrame* frame = nullptr;
    {
        kit::PixelFormatScope scope(format);
        frame = kit::frameOfTexture(texture);
    }
    setFrame(frame);
}
