/*
 * Builds a sprite from one picture and drives it by a touch listener whose callbacks share
 * restScale_, the scale saved at touch down and put back at the end. The callbacks hold a bare
 * `this`, so the listener is removed from the router when the button leaves the stage.
 */
#include "engine/render/ImageButton.h"

#include "engine/base/KeepAlive.h"

#include "engine/input/InputRouter.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Stage.h"

namespace brisk {

ImageButton* ImageButton::create(const std::string& fileName) { return createInitialised<ImageButton>(fileName); }

bool ImageButton::init(const std::string& fileName) {
    Sprite* picture = Sprite::createWithFile(fileName);
    if (picture == nullptr || picture->texture() == nullptr) return false;
    if (!initWithTexture(picture->texture(), picture->textureRect(), false)) return false;
    listener_ = TouchListener::create();
    if (listener_ == nullptr) return false;
    listener_->setSwallowTouches(true);
    listener_->onBegan = [this](Touch* touch, Event*) {
        if (!isVisible() || !contains(touch->location())) return false;
        // Saved before shrinking: a button at scale 2 goes to 1.9 and returns to 2.
        restScale_ = scaleX();
        setScale(restScale_ * kPressedScale);
        return true;
    };
    listener_->onEnded = [this](Touch* touch, Event*) {
        // Restored before the hit test, so a release counts over the full area, not the shrunk
        // one.
        setScale(restScale_);
        if (!contains(touch->location()) || !action_) return;
        // The action may remove the button; keep it until the call is over.
        const KeepAlive keep(this);
        // Copied because the action may call setAction and replace the function being run.
        const std::function<void()> action = action_;
        action();
    };
    listener_->onCancelled = [this](Touch*, Event*) { setScale(restScale_); };
    Stage::shared().inputRouter().addListener(listener_, this);
    return true;
}

void ImageButton::onExit() {
    dropListener();
    Sprite::onExit();
}

void ImageButton::dropListener() {
    if (listener_ == nullptr) return;
    Stage::shared().inputRouter().removeListener(listener_);
    listener_ = nullptr;
}

// Tested in the button's own space, edges included.
bool ImageButton::contains(const Vec2& scenePoint) const {
    const Vec2 local = worldToNodeSpace(scenePoint);
    const Size size = contentSize();
    return local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height;
}

}  // namespace brisk
