/*
 * Holds a width and a height with scaling, exact comparison and conversion to a vector; negative
 * values are stored unchanged.
 */
#pragma once

#include "engine/math/Vec2.h"

namespace brisk {

struct Size {
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}

    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    constexpr bool operator==(Size o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(Size o) const { return !(*this == o); }
    constexpr Vec2 asVec2() const { return {width, height}; }
    // One side at or below zero is enough, so 5 by 0 is empty.
    constexpr bool empty() const { return width <= 0.0f || height <= 0.0f; }
};

}  // namespace brisk
