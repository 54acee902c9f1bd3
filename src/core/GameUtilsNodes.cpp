// The utility service's input guards, event bus and node helpers.
#include "core/GameUtils.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/__GlobalEventHolder.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Tween.h"
#include "engine/input/Event.h"
#include "engine/input/InputRouter.h"
#include "engine/platform/Files.h"
#include "engine/scene/Node.h"
#include "engine/scene/Stage.h"

using brisk::Node;
using brisk::Rect;
using brisk::Vec2;

namespace {

// The factor of the auto-rotation's angle, kept as the game has always turned.
constexpr double kRadiansToDegrees = 180.0 / 3.14159;
constexpr float kFullTurn = 360.0f;

brisk::InputRouter& router() { return brisk::Stage::shared().inputRouter(); }

// Visits a node before its children and goes through the whole subtree; a null node ends the walk
// at once. The child list is copied first, so `apply` may change a node's children without
// upsetting the loop. The copy holds plain pointers, so `apply` must not destroy nodes still
// waiting to be visited.
template <typename Apply>
void depthFirst(Node* node, const Apply& apply) {
    if (node == nullptr) return;
    apply(node);
    const std::vector<Node*> children = node->children();
    for (Node* child : children) depthFirst(child, apply);
}

}  // namespace

// ---- Input guards ------------------------------------------------------------------------------

void GameUtils::setGlobalTouchEnabled(bool enabled) {
    // The guard is a listener that swallows input, so its state is the reverse of the flag:
    // touches disabled means guard enabled. A call that changes nothing returns here and doesn't
    // create a guard.
    if (enabled == m_globalTouchEnabled) return;
    // Set before the getter runs, because a guard created there takes its first state from this
    // flag.
    m_globalTouchEnabled = enabled;
    getGlobalTouchEventListener()->setEnabled(!enabled);
}

void GameUtils::setGlobalKeyboardEnabled(bool enabled) {
    if (enabled == m_globalKeyboardEnabled) return;
    m_globalKeyboardEnabled = enabled;
    getGlobalKeyboardEventListener()->setEnabled(!enabled);
}

void GameUtils::setGlobalTouchAndKeyEnabled(bool enabled) {
    setGlobalTouchEnabled(enabled);
    setGlobalKeyboardEnabled(enabled);
}

brisk::TouchListener* GameUtils::getGlobalTouchEventListener() {
    // Made on first use, and made anew when the router no longer has the old one registered. The
    // new guard starts in the state the flag asks for, so a lost guard doesn't lose the setting.
    if (!m_globalTouchListener || !m_globalTouchListener->isRegistered()) {
        brisk::TouchListener* listener = brisk::TouchListener::createBlocking();
        router().addListener(listener, kGuardPriority);
        listener->setEnabled(!m_globalTouchEnabled);
        m_globalTouchListener.reset(listener);
    }
    return m_globalTouchListener.get();
}

brisk::KeyboardListener* GameUtils::getGlobalKeyboardEventListener() {
    if (!m_globalKeyboardListener || !m_globalKeyboardListener->isRegistered()) {
        brisk::KeyboardListener* listener = brisk::KeyboardListener::create();
        // Both halves of a key stroke are stopped; with only the press blocked, listeners behind
        // the guard would still see releases.
        listener->onPressed = [](brisk::KeyCode, brisk::Event* event) { event->stopPropagation(); };
        listener->onReleased = [](brisk::KeyCode, brisk::Event* event) { event->stopPropagation(); };
        router().addListener(listener, kGuardPriority);
        listener->setEnabled(!m_globalKeyboardEnabled);
        m_globalKeyboardListener.reset(listener);
    }
    return m_globalKeyboardListener.get();
}

// ---- Event bus ---------------------------------------------------------------------------------

void GameUtils::dispatchGlobalEvent(int type, const std::string& text, void* data) {
    // Plain events carry the value 0, since their callback has no value parameter. Both event
    // kinds share one holder type and differ by event name.
    dispatchCustomEvent(kGlobalEventName, __GlobalEventHolder::create(text, type, 0, data));
}

void GameUtils::dispatchEnumEvent(int type, int value, const std::string& text, void* data) {
    dispatchCustomEvent(kEnumEventName, __GlobalEventHolder::create(text, type, value, data));
}

void GameUtils::dispatchCustomEvent(const std::string& name, void* data) { router().dispatchCustomEvent(name, data); }

brisk::CustomListener* GameUtils::bindGlobalListener(Node* node, const GlobalEventCallback& callback) {
    return bindCustomListener(node, kGlobalEventName,
                              [callback](brisk::CustomEvent* event) { _globalEventCallback(event, callback); });
}

brisk::CustomListener* GameUtils::bindEnumListener(Node* node, const EnumEventCallback& callback) {
    return bindCustomListener(node, kEnumEventName,
                              [callback](brisk::CustomEvent* event) { _enumEventCallback(event, callback); });
}

brisk::CustomListener* GameUtils::bindCustomListener(Node* node, const std::string& name,
                                                     const CustomEventCallback& callback) {
    brisk::CustomListener* listener = brisk::CustomListener::create(name, callback);
    // Without a node there is nothing to tie the listener to, so it is not registered and the
    // caller gets null.
    if (listener == nullptr || node == nullptr) return nullptr;
    router().addListener(listener, node);
    return listener;
}

brisk::CustomListener* GameUtils::bindCustomListenerForUseOnce(Node* node, const std::string& name,
                                                               const CustomEventCallback& callback) {
    if (node == nullptr) return nullptr;
    // The listener finds itself through this slot, filled once it exists; the router's dispatch keeps it
    // alive while it removes itself.
    auto self = std::make_shared<brisk::CustomListener*>(nullptr);
    brisk::CustomListener* listener = brisk::CustomListener::create(name, [node, self, callback](brisk::CustomEvent* event) {
        brisk::CustomListener* own = *self;
        // The slot is emptied before the callback runs, so a callback that sends the same event
        // again stops here and is not entered twice.
        if (own == nullptr) return;  // already used
        *self = nullptr;
        // The callback may remove the node and drop its last reference; this keeps it alive until
        // the listener has been removed.
        brisk::Retained<Node> keep(node);
        if (callback) callback(event);
        router().removeListener(own);
    });
    if (listener == nullptr) return nullptr;
    *self = listener;
    router().addListener(listener, node);
    return listener;
}

void GameUtils::_globalEventCallback(brisk::CustomEvent* event, const GlobalEventCallback& callback) {
    // The cast is unchecked: whatever is sent under the two bus names through dispatchCustomEvent
    // must carry a __GlobalEventHolder or null.
    auto* holder = event ? static_cast<__GlobalEventHolder*>(event->data()) : nullptr;
    if (holder == nullptr || !callback) return;
    callback(holder->type(), holder->text(), holder->data());
}

void GameUtils::_enumEventCallback(brisk::CustomEvent* event, const EnumEventCallback& callback) {
    auto* holder = event ? static_cast<__GlobalEventHolder*>(event->data()) : nullptr;
    if (holder == nullptr || !callback) return;
    callback(holder->type(), holder->value(), holder->text(), holder->data());
}

// ---- Auto-rotation and shake ---------------------------------------------------------------------

void GameUtils::startAutoRotation(Node* node, float angleOffset, float degreesPerSecond) {
    // The schedule key marks a node as already rotating, so a second start keeps the first call's
    // offset and speed.
    if (node == nullptr || node->isScheduled(kAutoRotationKey)) return;
    // Works in two steps: the repeated check notes the position, and a one-shot with no delay
    // compares it with the position found later. The difference gives the direction of travel.
    node->schedule(
        [node, angleOffset, degreesPerSecond](float) {
            const Vec2 start = node->position();
            // No new measurement begins while one is pending or a turn is running, so a turn
            // finishes before the next heading is taken.
            if (node->isScheduled(kAutoRotationEffectKey) || node->actionByTag(kAutoRotationActionTag) != nullptr) return;
            node->scheduleOnce(
                [node, start, angleOffset, degreesPerSecond](float) {
                    const Vec2 moved = node->position() - start;
                    // Moves under one unit on both axes count as standing still, so (0.9, -0.9)
                    // leaves the rotation alone.
                    if (std::trunc(moved.x) == 0.0f && std::trunc(moved.y) == 0.0f) return;
                    // The arguments are x then y, so the angle is measured from the y axis, and 90
                    // is taken off. A move of (10, 0) gives about 0, and (0, 10) gives -90.
                    const float heading = static_cast<float>(
                        std::atan2(static_cast<double>(moved.x), static_cast<double>(moved.y)) * kRadiansToDegrees - 90.0);
                    const float target = std::fmod(heading + angleOffset, kFullTurn);
                    float duration = 0.0f;
                    if (degreesPerSecond != 0.0f) {
                        // Whole degrees, with full turns dropped: from 0 to 90 at 45 degrees per
                        // second takes 2 seconds. A speed of 0 skips the division and leaves the
                        // duration at 0.
                        const long turn = std::labs(static_cast<long>(target - node->rotation())) % 360;
                        duration = static_cast<float>(turn) / degreesPerSecond;
                    }
                    brisk::Action* rotate = brisk::Tween::rotateTo(duration, target);
                    rotate->setTag(kAutoRotationActionTag);
                    node->runAction(rotate);
                },
                0.0f, kAutoRotationEffectKey);
        },
        kAutoRotationKey);
}

void GameUtils::stopAutoRotation(Node* node) {
    // Ends the repeated check only; a pending measurement or a running turn is not cancelled here.
    if (node != nullptr && node->isScheduled(kAutoRotationKey)) node->unschedule(kAutoRotationKey);
}

// Swings the scale above and below baseScale with a shrinking swing, two steps per count. With
// base 1, peak 1.2 and count 2 the scales are 1.2, 0.9, 1.1 and 1, so the shake ends at the base
// scale, rounding aside. It lasts 2 * count * stepDuration.
void GameUtils::shakeNode(Node* node, int tag, float baseScale, float peakScale, int count, float stepDuration,
                          bool stopPrevious) {
    if (node == nullptr) return;
    if (stopPrevious) node->stopActionByTag(tag);
    // Checked after the stop above, so a count of 0 with stopPrevious just ends the earlier shake.
    // It also keeps the division by count from meeting 0.
    if (count <= 0) return;
    const float amplitude = peakScale - baseScale;
    float e = amplitude;
    std::vector<brisk::TimedAction*> steps;
    for (int i = 0; i < count; ++i) {
        steps.push_back(brisk::Tween::scaleTo(stepDuration, baseScale + e));
        e -= amplitude / static_cast<float>(count);
        steps.push_back(brisk::Tween::scaleTo(stepDuration, baseScale - e));
    }
    brisk::Action* shake = brisk::Sequence::create(steps);
    shake->setTag(tag);
    node->runAction(shake);
}

// ---- Recursive settings --------------------------------------------------------------------------

void GameUtils::setGlobalZOrderRecursively(Node* node, float z) {
    depthFirst(node, [z](Node* each) { each->setGlobalZOrder(z); });
}

void GameUtils::pauseRecursively(Node* node) {
    depthFirst(node, [](Node* each) { each->pause(); });
}

void GameUtils::resumeRecursively(Node* node) {
    depthFirst(node, [](Node* each) { each->resume(); });
}

void GameUtils::setCascadeOpacityEnabledRecursively(Node* node, bool enabled) {
    depthFirst(node, [enabled](Node* each) { each->setCascadeOpacityEnabled(enabled); });
}

// ---- Coordinates and rectangles ------------------------------------------------------------------

Vec2 GameUtils::convertNodePosToOtherNodePosSystem(Node* node, Node* other) {
    if (node == nullptr) return Vec2();
    // A node's position is in its parent's space, so the parent does the conversion. Without a
    // parent the position is taken as a world position, and without `other` the world position is
    // the result.
    const Vec2 world = node->parent() ? node->parent()->nodeToWorldSpace(node->position()) : node->position();
    return other ? other->worldToNodeSpace(world) : world;
}

void GameUtils::changeNodeParent(Node* node, Node* newParent, bool keepWorldPosition, bool cleanup) {
    if (node == nullptr || newParent == nullptr) return;
    // Removal may drop the last reference to the node; this holds it until the new parent has it.
    brisk::Retained<Node> keep(node);
    if (node->parent() != nullptr) {
        // Must come before the removal, as the conversion needs the old parent. Rotation and scale
        // are not adjusted, and a node without a parent keeps its position as it is.
        if (keepWorldPosition) node->setPosition(convertNodePosToOtherNodePosSystem(node, newParent));
        node->removeFromParent(cleanup);
    }
    newParent->addChild(node);
}

Rect GameUtils::getWorldBoundingBox(Node* node, bool keepSize) {
    if (node == nullptr) return Rect();
    return convertToWorldBoundingBox(node, Rect(0, 0, node->contentSize().width, node->contentSize().height), keepSize);
}

Rect GameUtils::convertToWorldBoundingBox(Node* node, const Rect& rect, bool keepSize) {
    if (node == nullptr) return rect;
    const Vec2 origin = node->nodeToWorldSpace(rect.origin);
    // Only the origin is converted here; the size stays in the node's own units.
    if (keepSize) return Rect(origin.x, origin.y, rect.size.width, rect.size.height);
    // The size is the difference between two converted opposite corners: 100 by 50 in a node
    // scaled by 2 comes out as 200 by 100.
    const Vec2 far = node->nodeToWorldSpace(rect.origin + Vec2(rect.size.width, rect.size.height)) - origin;
    return Rect(origin.x, origin.y, far.x, far.y);
}

// The points may be any two opposite corners: (5, 1) and (2, 7) give origin (2, 1) and size 3 by
// 6.
Rect GameUtils::makeRectWithTwoPoints(const Vec2& a, const Vec2& b) {
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(a.x - b.x), std::fabs(a.y - b.y));
}

// Rects that don't overlap yield a negative width or height, not an empty rect: x ranges 0 to 10
// and 20 to 30 give x 20 and width -10. Callers must check the size before using the result.
Rect GameUtils::getIntersectionByTwoRects(const Rect& r, const Rect& s) {
    const float x = std::max(r.minX(), s.minX());
    const float y = std::max(r.minY(), s.minY());
    return Rect(x, y, std::min(r.maxX(), s.maxX()) - x, std::min(r.maxY(), s.maxY()) - y);
}

void GameUtils::insertSearchPathToTop(const std::string& path) {
    // Works on a copy and sets the whole list again. A path already in the list is not removed, so
    // it then stands there twice.
    std::vector<std::string> paths = brisk::Files::shared().searchPaths();
    paths.insert(paths.begin(), path);
    brisk::Files::shared().setSearchPaths(paths);
}
