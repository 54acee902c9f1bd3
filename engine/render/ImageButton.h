#pragma once

#include <functional>
#include <string>

#include "engine/render/Sprite.h"

namespace brisk {

class TouchListener;

// A button made of one picture file: a touch down on it shrinks it to 0.95, a release on it restores the
// scale and runs the action, any other end only restores the scale. It swallows the touches it takes.
class ImageButton : public Sprite {
public:
    static constexpr float kPressedScale = 0.95f;

    // Null when the picture does not load.
    static ImageButton* create(const std::string& fileName);
    bool init(const std::string& fileName);
    void onExit() override;

    void setAction(std::function<void()> action) { action_ = std::move(action); }
    TouchListener* touchListener() const { return listener_; }

private:
    using Sprite::init;
    bool contains(const Vec2& scenePoint) const;
    void dropListener();

    std::function<void()> action_;
    TouchListener* listener_ = nullptr;  // held by the input router while registered
    float restScale_ = 1.0f;
};

}  // namespace brisk
