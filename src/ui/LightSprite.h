#pragma once

#include <string>

#include "engine/render/BlendFunc.h"
#include "engine/render/Sprite.h"

// A sprite drawn with additive blending (source weighted by its alpha, added to what is behind), for
// glows.
class LightSprite : public brisk::Sprite {
public:
    static const brisk::BlendFunc _light_blend;

    static LightSprite* create(brisk::ImageFrame* frame);
    // The caller receives the only reference.
    static LightSprite* createFree(brisk::ImageFrame* frame);
    static LightSprite* create(const std::string& frameName);
    // Null when the picture cannot be loaded.
    static LightSprite* createWithPicture(const std::string& fileName);
    ~LightSprite() override;

    virtual bool init(brisk::ImageFrame* frame);

    LightSprite() = default;

private:
    using brisk::Sprite::init;
};
