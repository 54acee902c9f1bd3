#pragma once

#include <box2d/box2d.h>

namespace brisk {

// Signed distance from a point to the surface of one child of a fixture's shape (negative inside),
// with the unit normal pointing out of the shape at the nearest surface point. Circles, polygons and
// edges (two-sided, with their skin radius); chains by their child edge.
class ShapeDistance {
public:
    // False for a shape type it cannot measure.
    static bool compute(const b2Shape& shape, const b2Transform& transform, int childIndex, const b2Vec2& point,
                        float* distance, b2Vec2* normal);
};

}  // namespace brisk
