#pragma once

#include <functional>

#include "core/MyLuaHandler.h"
#include "engine/input/TouchListener.h"
#include "engine/math/Vec2.h"
#include "engine/scene/Node.h"

// A node with a per-frame random shake, a touch blocker and flip animations. Base of the carousel cell.
class SmartNode : public brisk::Node {
public:
    using FlipCallback = std::function<void()>;
    // Larger amplitudes are shaken at this one, so the random draw stays within int.
    static constexpr unsigned kMaxShakeAmplitude = 1u << 20;

    static SmartNode* create();
    ~SmartNode() override;

    // Every frame from now on the node stands at centre plus a whole-point offset drawn from
    // [-amplitude, amplitude] on each axis. A running shake is replaced.
    void startShakeNode(unsigned amplitude, const brisk::Vec2& centre);
    // The node stays where the last step put it.
    void stopShakeNode();
    bool isShaking() const;
    unsigned getShakeAmplitude() const { return _shakeAmplitude; }
    const brisk::Vec2& getShakeCentre() const { return _shakeCentre; }

    // Claims and swallows every touch that reaches the node, so nothing drawn below it gets one.
    void setBlocker();
    brisk::TouchListener* getBlocker() const { return _touchBlocker.get(); }

    // Turn the node about x (up, down) or y (left, right) over `duration`, eased with a sine ease-in,
    // then call `done`. `turns` adds full turns to flipOutUp and flipOutLeft only.
    void flipOutUp(float duration, const FlipCallback& done, int turns);
    void flipInUp(float duration, const FlipCallback& done, int turns);
    void flipOutDown(float duration, const FlipCallback& done, int turns);
    void flipInDown(float duration, const FlipCallback& done, int turns);
    void flipOutLeft(float duration, const FlipCallback& done, int turns);
    void flipInLeft(float duration, const FlipCallback& done, int turns);
    void flipOutRight(float duration, const FlipCallback& done, int turns);
    void flipInRight(float duration, const FlipCallback& done, int turns);

    void shakeNodeStep(float dt);

    SmartNode() = default;

protected:
    MyLuaHandler _luaHandler;

private:
    void runFlip(const brisk::Vec3& from, const brisk::Vec3& amount, bool relative, float duration,
                 const FlipCallback& done);

    brisk::Retained<brisk::TouchListener> _touchBlocker;
    unsigned _shakeAmplitude = 0;
    brisk::Vec2 _shakeCentre;
};
