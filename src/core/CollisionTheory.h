#pragma once

#include <vector>

#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"

namespace brisk {
class Node;
}

// Overlap tests between circles, axis-aligned rectangles, convex polygons and nodes; the polygon tests
// use separating axes. Axes are not normalised: both shapes are projected on the same raw axis, and a
// circle's radius is scaled by the axis length. Touching shapes count as overlapping.
class CollisionTheory {
public:
    struct Circle {
        float x = 0.0f;
        float y = 0.0f;
        float radius = 0.0f;
    };
    struct Rectangle {
        float left = 0.0f;
        float right = 0.0f;
        float top = 0.0f;     // largest y
        float bottom = 0.0f;  // smallest y
    };
    // The vertices of a convex polygon. The tests accept them in any order: they put them in boundary
    // order first, so the corners of getPolygon (which come in strip order) are tested on all four sides.
    struct Polygon {
        std::vector<brisk::Vec2> points;
    };

    CollisionTheory() = delete;

    // The world point inside the node's content rectangle (edges included).
    static bool nodeContainsPoint(brisk::Node* node, const brisk::Vec2& worldPoint);
    static bool circleCollision(const Circle& a, const Circle& b);
    static bool rectangleCircleCollision(const Rectangle& rect, const Circle& circle);
    // The rectangle's corners (x, y), (x + w, y), (x, y + h), (x + w, y + h), in that (strip) order, each
    // turned clockwise by `angle` degrees about the anchor's point of the rectangle.
    static Polygon getPolygon(const brisk::Rect& rect, const brisk::Vec2& anchor, float angle);
    static void projectCircle(const brisk::Vec2& axis, Circle circle, float* min, float* max);
    static void projectPolygon(const brisk::Vec2& axis, Polygon polygon, float* min, float* max);
    // Two empty polygons collide; an empty polygon against one with vertices does not.
    static bool polygonCollision(const Polygon& a, const Polygon& b);
    static bool polygonCircleCollision(const Polygon& polygon, const Circle& circle);
    // Compares nodes in their parents' space, so they should share a parent.
    static bool nodeCollision(brisk::Node* a, brisk::Node* b);

    // The same vertices in boundary order (counter-clockwise about their centre).
    static Polygon inBoundaryOrder(const Polygon& polygon);
};
