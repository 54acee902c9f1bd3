/*
 * Stores a rectangle as a corner and a size, and computes the far edges and the centre from them
 * on each call. The edge tests and the union work on those computed edges, so they expect sizes
 * that are not negative.
 */
#pragma once

#include <algorithm>

#include "engine/math/Size.h"

namespace brisk {

// An axis-aligned rectangle: origin is the lower-left corner (y grows upwards in scene space).
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}

    constexpr float minX() const { return origin.x; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float maxY() const { return origin.y + size.height; }
    constexpr float midX() const { return origin.x + size.width * 0.5f; }
    constexpr float midY() const { return origin.y + size.height * 0.5f; }
    constexpr Vec2 center() const { return {midX(), midY()}; }

    // Edges count as inside.
    constexpr bool contains(Vec2 p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    constexpr bool intersects(const Rect& o) const {
        // Two rectangles are apart only if one ends strictly before the other begins on some axis,
        // so touching edges intersect: {0,0,2,2} meets {2,0,1,1}.
        return !(maxX() < o.minX() || o.maxX() < minX() || maxY() < o.minY() || o.maxY() < minY());
    }
    Rect united(const Rect& o) const {
        float x0 = std::min(minX(), o.minX()), y0 = std::min(minY(), o.minY());
        float x1 = std::max(maxX(), o.maxX()), y1 = std::max(maxY(), o.maxY());
        // Far edges turn back into a size: {0,0,2,2} with {3,1,1,4} gives {0,0,4,5}. A zero-sized
        // rectangle still stretches the result to its origin.
        return {x0, y0, x1 - x0, y1 - y0};
    }
    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    constexpr bool operator!=(const Rect& o) const { return !(*this == o); }
};

}  // namespace brisk
