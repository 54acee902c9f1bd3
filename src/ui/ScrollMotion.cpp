/*
 * Computes the positions and scales of a linked strip of cells around the focused one, for either
 * axis. The focused cell's offset drives the rest: settleFocus shrinks it, and spreadFromFocus
 * derives scales and neighbour positions from it.
 */
#include "ui/ScrollMotion.h"

#include <cmath>

#include "engine/actions/Ease.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Tween.h"
#include "ui/ItemScrollUnit.h"

namespace scroll_motion {

float along(const brisk::Node* node, Axis axis) { return axis == Axis::X ? node->positionX() : node->positionY(); }

void setAlong(brisk::Node* node, Axis axis, float value) {
    if (axis == Axis::X) {
        node->setPositionX(value);
    } else {
        node->setPositionY(value);
    }
}

float along(const brisk::Vec2& v, Axis axis) { return axis == Axis::X ? v.x : v.y; }

brisk::Vec2 onAxis(Axis axis, float value) {
    return axis == Axis::X ? brisk::Vec2(value, 0.0f) : brisk::Vec2(0.0f, value);
}

void spreadFromFocus(ItemScrollUnit* focus, Axis axis, float spacing, float halfStep, float focusScale) {
    if (focus == nullptr) return;
    const float x = along(focus, axis);
    const float h = halfStep;
    const float s = focusScale;
    // Falls linearly from s at the centre to 1 at distance h. With h 50, s 1.2 and x 25 the focus
    // gets 1.1 and the taker 2.2 - 1.1 = 1.1, so the two scales always add up to s + 1.
    const float a = h > 0.0f ? 1.0f + (s - 1.0f) * (h - std::fabs(x)) / h : s;
    focus->setScale(a);
    ItemScrollUnit* taker = x > 0.0f ? focus->_prevUnit : focus->_nextUnit;
    if (taker != nullptr) taker->setScale(s + 1.0f - a);
    // Works outwards, because each cell is placed from its inner neighbour's new position, and
    // after the scales are set. Spacing 100 with scales 1.1 and 1.0 gives a gap of 105.
    for (ItemScrollUnit* cell = focus->_nextUnit; cell != nullptr; cell = cell->_nextUnit) {
        ItemScrollUnit* inner = cell->_prevUnit;
        setAlong(cell, axis, along(inner, axis) + spacing * (cell->scale() + inner->scale()) * 0.5f);
    }
    for (ItemScrollUnit* cell = focus->_prevUnit; cell != nullptr; cell = cell->_prevUnit) {
        ItemScrollUnit* inner = cell->_nextUnit;
        setAlong(cell, axis, along(inner, axis) - spacing * (cell->scale() + inner->scale()) * 0.5f);
    }
}

bool settleFocus(ItemScrollUnit* focus, Axis axis, float factor) {
    float x = along(focus, axis) * factor;
    // Squaring covers both sides of the centre. With factor 0.5 an offset of 1.5 becomes 0.75 and
    // snaps to 0.
    const bool arrived = x * x < 1.0f;
    if (arrived) x = 0.0f;
    setAlong(focus, axis, x);
    return arrived;
}

void shake(brisk::Node* content, const brisk::Vec2& origin, Axis axis) {
    content->stopAllActions();
    content->runAction(brisk::Sequence::create({
        brisk::Ease::sineOut(brisk::Tween::moveTo(0.1f, origin + onAxis(axis, -2.0f))),
        brisk::Ease::sineIn(brisk::Tween::moveTo(0.2f, origin + onAxis(axis, 4.0f))),
        brisk::Ease::sineOut(brisk::Tween::moveTo(0.2f, origin)),
    }));
}

}  // namespace scroll_motion
