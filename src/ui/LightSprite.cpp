/*
 * Builds sprites that glow by additive blending. The create variants come down to createFree,
 * which allocates and initialises; create then hands the reference to the autorelease pool, while
 * direct callers of createFree must release it themselves.
 */
#include "ui/LightSprite.h"

#include <new>

#include "ui/KitEngine.h"

const brisk::BlendFunc LightSprite::_light_blend = brisk::BlendFunc::additive();

LightSprite* LightSprite::createFree(brisk::ImageFrame* frame) {
    LightSprite* sprite = new (std::nothrow) LightSprite();
    if (sprite == nullptr) return nullptr;
    if (!sprite->init(frame)) {
        sprite->release();
        return nullptr;
    }
    return sprite;
}

LightSprite* LightSprite::create(brisk::ImageFrame* frame) {
    LightSprite* sprite = createFree(frame);
    if (sprite != nullptr) sprite->autorelease();
    return sprite;
}

LightSprite* LightSprite::create(const std::string& frameName) { return create(kit::frameByName(frameName)); }

LightSprite* LightSprite::createWithPicture(const std::string& fileName) {
    brisk::ImageFrame* frame = kit::frameOfPicture(fileName);
    // A picture that did not load stops here, so no sprite is made around a null frame.
    return frame != nullptr ? create(frame) : nullptr;
}

LightSprite::~LightSprite() = default;

bool LightSprite::init(brisk::ImageFrame* frame) {
    if (!brisk::Sprite::initWithFrame(frame)) return false;
    setBlendFunc(_light_blend);
    return true;
}
