#pragma once

#include <string>

#include "engine/render/ImageFrame.h"
#include "engine/render/NineSliceSprite.h"
#include "ui/ShiningObject.h"

// The kit's scale-9 sprite: a picture stretched to a size by a centre rectangle (corners kept), drawn
// with its own brightness state or the shared grey one, with the sine shine pulse that starts from the
// normal look.
class ShiningS9Sprite : public brisk::NineSliceSprite, public ShiningObject {
public:
    // Without a centre rectangle the middle ninth of the frame's untrimmed picture is the centre.
    static ShiningS9Sprite* create(brisk::ImageFrame* frame, const brisk::Size& size);
    static ShiningS9Sprite* create(const std::string& frameName, const brisk::Size& size);
    static ShiningS9Sprite* createWithPicture(const std::string& fileName, const brisk::Size& size);
    // `centre` in points from the picture's top-left.
    static ShiningS9Sprite* create(brisk::ImageFrame* frame, const brisk::Size& size, const brisk::Rect& centre);
    static ShiningS9Sprite* create(const std::string& frameName, const brisk::Size& size, const brisk::Rect& centre);

    ~ShiningS9Sprite() override;

    void viewGrey(bool grey) override;
    // Shows the normal look first, then pulses m = (L + 1) / 2 + (L - 1) / 2 sin(speed t) with t starting
    // a quarter turn back, so the pulse rises from 1.
    void startShining(float speed) override;
    void stopShining() override;
    bool isShining() const;

    using brisk::NineSliceSprite::init;
    // A null frame gives a plain plate of the size (nothing drawn).
    virtual bool init(brisk::ImageFrame* frame, const brisk::Size& size);
    virtual bool init(brisk::ImageFrame* frame, const brisk::Size& size, const brisk::Rect& centre);

    void shiningStep(float dt);

    ShiningS9Sprite() = default;

protected:
    void showOwnState();

private:
    bool finishInit(const brisk::Size& size);
};
