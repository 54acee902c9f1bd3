/*
 * Moves and turns a node by scheduled steps and actions, and can put a touch listener on it. The
 * shake redraws the position each frame around a stored centre, and all eight flips go through one
 * routine that sets a starting rotation and runs an eased turn followed by the callback.
 */
#include "ui/SmartNode.h"

#include <algorithm>

#include "engine/actions/Ease.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Tween.h"
#include "engine/base/Random.h"
#include "engine/input/InputRouter.h"
#include "engine/scene/Stage.h"

SmartNode* SmartNode::create() { return brisk::createInitialised<SmartNode>(); }

SmartNode::~SmartNode() {
    // A listener still registered is taken out of the router, which would otherwise go on holding
    // one for a node that is gone.
    if (_touchBlocker && _touchBlocker->isRegistered()) {
        brisk::Stage::shared().inputRouter().removeListener(_touchBlocker.get());
    }
}

void SmartNode::startShakeNode(unsigned amplitude, const brisk::Vec2& centre) {
    stopShakeNode();
    schedule(&SmartNode::shakeNodeStep);
    _shakeAmplitude = amplitude;
    _shakeCentre = centre;
}

void SmartNode::stopShakeNode() { unschedule(&SmartNode::shakeNodeStep); }

bool SmartNode::isShaking() const { return isScheduled(&SmartNode::shakeNodeStep); }

// Offsets are added to the stored centre, not to the current position, so the shake never drifts.
void SmartNode::shakeNodeStep(float) {
    // Limited before the cast: a larger unsigned value could turn negative as an int and reverse
    // the range.
    const int reach = static_cast<int>(std::min(_shakeAmplitude, kMaxShakeAmplitude));
    const int dx = brisk::Random::integer(-reach, reach);
    const int dy = brisk::Random::integer(-reach, reach);
    setPosition(_shakeCentre.x + static_cast<float>(dx), _shakeCentre.y + static_cast<float>(dy));
}

void SmartNode::setBlocker() {
    // A second call keeps the existing listener, so the node is never registered twice.
    if (_touchBlocker) return;
    brisk::TouchListener* blocker = brisk::TouchListener::createBlocking();
    if (blocker == nullptr) return;
    _touchBlocker.reset(blocker);
    brisk::Stage::shared().inputRouter().addListener(blocker, this);
}

void SmartNode::runFlip(const brisk::Vec3& from, const brisk::Vec3& amount, bool relative, float duration,
                        const FlipCallback& done) {
    // Stops every action on the node, not just flips. A flip cut short here does not reach its
    // callback.
    stopAllActions();
    setRotation3D(from);
    brisk::Tween* turn = relative ? brisk::Tween::rotateBy(duration, amount) : brisk::Tween::rotateTo(duration, amount);
    // An empty function would throw when called, so a missing callback becomes one that does
    // nothing.
    FlipCallback call = done ? done : FlipCallback([] {});
    runAction(brisk::Sequence::create({brisk::Ease::sineIn(turn), brisk::Instant::call(call)}));
}

// A relative turn, so that full turns are really travelled: 2 turns give -720 - 90 = -810 degrees.
// The node ends edge-on.
void SmartNode::flipOutUp(float duration, const FlipCallback& done, int turns) {
    runFlip({0, 0, 0}, {-360.0f * static_cast<float>(turns) - 90.0f, 0, 0}, true, duration, done);
}
// Starts edge-on and turns to the flat position, so it can follow a flip out.
void SmartNode::flipInUp(float duration, const FlipCallback& done, int) {
    runFlip({90, 0, 0}, {0, 0, 0}, false, duration, done);
}
void SmartNode::flipOutDown(float duration, const FlipCallback& done, int) {
    runFlip({0, 0, 0}, {90, 0, 0}, false, duration, done);
}
void SmartNode::flipInDown(float duration, const FlipCallback& done, int) {
    runFlip({-90, 0, 0}, {0, 0, 0}, false, duration, done);
}
void SmartNode::flipOutLeft(float duration, const FlipCallback& done, int turns) {
    runFlip({0, 0, 0}, {0, -360.0f * static_cast<float>(turns) - 90.0f, 0}, true, duration, done);
}
void SmartNode::flipInLeft(float duration, const FlipCallback& done, int) {
    runFlip({0, 90, 0}, {0, 0, 0}, false, duration, done);
}
void SmartNode::flipOutRight(float duration, const FlipCallback& done, int) {
    runFlip({0, 0, 0}, {0, 90, 0}, false, duration, done);
}
void SmartNode::flipInRight(float duration, const FlipCallback& done, int) {
    runFlip({0, -90, 0}, {0, 0, 0}, false, duration, done);
}
