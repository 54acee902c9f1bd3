#pragma once

#include <string>

#include "engine/render/ImageFrame.h"
#include "engine/render/PixelFormat.h"
#include "engine/render/Sprite.h"
#include "ui/ShiningObject.h"

// The kit's standard sprite: an engine sprite drawn with its own brightness state (or the shared grey
// one), with the cosine shine pulse, a one-shot flash and a picture swap.
class ShiningSprite : public brisk::Sprite, public ShiningObject {
public:
    // A null frame gives an empty sprite that still shines and greys.
    static ShiningSprite* create(brisk::ImageFrame* frame);
    // A name missing from the frame catalog gives an empty sprite, not a failure.
    static ShiningSprite* create(const std::string& frameName);
    // Null when the picture cannot be loaded.
    static ShiningSprite* createWithPicture(const std::string& fileName);
    // As create(frame), but the caller receives the only reference.
    static ShiningSprite* createWithoutAutoRelease(brisk::ImageFrame* frame);

    ~ShiningSprite() override;

    bool init() override;
    virtual bool init(brisk::ImageFrame* frame);

    void viewGrey(bool grey) override;
    // The pulse starts at its brightest: m = (L + 1) / 2 + (L - 1) / 2 cos(speed t), t from 0.
    void startShining(float speed) override;
    void stopShining() override;
    bool isShining() const;

    // Shows `peak` at once and lowers the multiple linearly back to 1 over `duration` seconds.
    void sharkOnce(float duration, float peak);
    bool isFlashing() const;

    // Loads the picture in the given pixel format and shows the whole of it; a picture that does not
    // load leaves the sprite as it is.
    virtual void viewPicture(const std::string& fileName, brisk::PixelFormat format);
    virtual void viewPicture(brisk::Texture* texture, brisk::PixelFormat format);

    void shiningStep(float dt);
    void sharkStep(float dt);

    ShiningSprite() = default;

protected:
    // Makes the own brightness state the node's program state (the plain program when there is none).
    void showOwnState();

private:
    float _flashSlope = 0.0f;
    float _flashLeft = 0.0f;
};
