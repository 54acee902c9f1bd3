#pragma once

#include <functional>
#include <string>

#include "ui/ItemControl.h"
#include "ui/ShiningSprite.h"

class AudioEffect;

namespace brisk {
class Touch;
class Event;
}

// An on-screen joystick: a base picture with a knob that follows the finger within a radius and reports
// a direction and a strength (0 to 1) through callbacks. The stick registers its one touch listener when
// it is initialised and drops it when it leaves the running scene (it stays deaf afterwards).
class ItemGameStick : public ItemControl, public ShiningSprite {
public:
    using PushCallback = std::function<void(const brisk::Vec2&, float)>;
    static constexpr float kDefaultDeadZone = 1.0f;
    static constexpr float kDirectionFloor = 0.0001f;
    static constexpr float kPushThreshold = 0.001f;

    // Null when either frame is missing or the picture files do not load.
    static ItemGameStick* create(brisk::ImageFrame* base, brisk::ImageFrame* knob, float radius, float touchRadius);
    static ItemGameStick* create(const std::string& base, const std::string& knob, float radius, float touchRadius);
    static ItemGameStick* createWithPicture(const std::string& baseFile, const std::string& knobFile, float radius,
                                            float touchRadius);
    ~ItemGameStick() override;

    virtual bool init(brisk::ImageFrame* base, brisk::ImageFrame* knob, float radius, float touchRadius);
    void setOpacity(std::uint8_t opacity) override;
    void onExit() override;
    void update(float dt) override;
    virtual bool onTouchBegan(brisk::Touch* touch, brisk::Event* event);
    virtual void onTouchMoved(brisk::Touch* touch, brisk::Event* event);
    virtual void onTouchEnded(brisk::Touch* touch, brisk::Event* event);
    // A push under way ends as if the finger were lifted; then the stick ignores touches.
    virtual void lockControl();
    virtual void unlockControl();

    // An empty callback is not called.
    void setOnTouchBegan(const std::function<void()>& callback) { _onTouchBegan = callback; }
    void setOnPushBegan(const PushCallback& callback) { _onPushBegan = callback; }
    void setOnPushMoved(const PushCallback& callback) { _onPushMoved = callback; }
    void setOnPushEnded(const std::function<void()>& callback) { _onPushEnded = callback; }
    void clearCallBacks();
    void setPressAudioEffect(const std::string& name);

    ShiningSprite* getKnob() const { return _knob; }
    const brisk::Vec2& getKnobPosition() const { return _knobPosition; }
    const brisk::Vec2& getDirection() const { return _direction; }
    const brisk::Vec2& getCentre() const { return _centre; }
    bool isHeld() const { return _capturedTouch != nullptr; }
    bool isWaiting() const { return _waiting; }
    void setRestPosition(const brisk::Vec2& position) { _restPosition = position; }

    ItemGameStick() = default;

protected:
    bool initStick(brisk::ImageFrame* base, brisk::ImageFrame* knob, float radius);
    // Direction, knob position and strength for the node-space point; the displacement is capped at the radius.
    float pushTowards(const brisk::Vec2& p, float* length = nullptr);
    void releasePressSound();
    void reportPushBegan(float strength);
    void reportPushMoved(float strength);
    // The first push of a touch past the dead zone begins, the later ones move.
    void reportPush(float strength);
    void reportPushEnded();
    // Lets the captured touch go: the push ends and the knob goes back to the centre. False (nothing
    // done) for any other touch. The caller holds the stick alive (the callback may remove it).
    bool endCapturedTouch(brisk::Touch* touch);

    brisk::Touch* _capturedTouch = nullptr;
    ShiningSprite* _knob = nullptr;
    float _radius = 0.0f;
    float _touchRadius = 0.0f;
    brisk::Vec2 _direction;
    brisk::Vec2 _centre;
    brisk::Vec2 _knobPosition;
    std::function<void()> _onTouchBegan;
    PushCallback _onPushBegan;
    PushCallback _onPushMoved;
    std::function<void()> _onPushEnded;
    bool _waiting = false;
    brisk::Vec2 _restPosition;
    float _deadZone = kDefaultDeadZone;
    float _followDistance = 0.0f;
    AudioEffect* _pressSound = nullptr;
};
