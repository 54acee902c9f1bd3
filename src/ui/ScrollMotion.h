#pragma once

#include "engine/math/Vec2.h"

namespace brisk {
class Node;
}  // namespace brisk

class ItemScrollUnit;

// The motion shared by the scroll family, written once for either scroll axis: reading and writing a
// node's position along the axis, spreading a strip of cells out from the focused one, one settle
// frame of the focused cell, and the little shake that greets new contents.
namespace scroll_motion {

enum class Axis { X, Y };

float along(const brisk::Node* node, Axis axis);
void setAlong(brisk::Node* node, Axis axis, float value);
// The part of `v` along the axis.
float along(const brisk::Vec2& v, Axis axis);
// A vector that is `value` on the axis and zero across it.
brisk::Vec2 onAxis(Axis axis, float value);

// Scales the focused cell (and the neighbour taking over from it) by how far it sits from the focus
// position, then lines up every other cell one scaled spacing from its inner neighbour.
void spreadFromFocus(ItemScrollUnit* focus, Axis axis, float spacing, float halfStep, float focusScale);

// Moves the focused cell one frame closer to the focus position; true once it has arrived.
bool settleFocus(ItemScrollUnit* focus, Axis axis, float factor);

// Nudges the strip node back, then past, then home to `origin` along the axis.
void shake(brisk::Node* content, const brisk::Vec2& origin, Axis axis);

}  // namespace scroll_motion
