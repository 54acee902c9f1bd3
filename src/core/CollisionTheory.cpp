/*
 * Answers overlap questions with plain geometry and keeps no state. Circles and axis-aligned
 * rectangles are compared directly, while polygons are put in boundary order and projected on axes
 * until one shows a gap. nodeCollision rejects by bounding boxes first and builds corner polygons
 * for the polygon test only when a node is rotated.
 */
#include "core/CollisionTheory.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

using brisk::Vec2;

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr double kPi = 3.14159265358979323846;

// Interval distance; apart only when strictly positive.
bool intervalsApart(float minA, float maxA, float minB, float maxB) {
    // The gap runs from the end of the interval that starts first to the start of the other. [0,
    // 4] and [6, 9] give 6 - 4 = 2, so apart; [0, 4] and [4, 9] give 0, so touching and not apart.
    const float d = minA < minB ? minB - maxA : minA - maxB;
    return d > 0.0f;
}

// The edge axes of a polygon in boundary order: edge i runs from vertex i - 1 to vertex i.
template <typename Visit>
bool everyEdgeAxis(const CollisionTheory::Polygon& polygon, Visit visit) {
    const std::size_t n = polygon.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Adding n before subtracting keeps the unsigned index from wrapping: for i = 0 it gives n
        // - 1, the edge that closes the polygon.
        const Vec2 edge = polygon.points[i] - polygon.points[(i + n - 1) % n];
        // The edge turned by 90 degrees is its normal. Two equal neighbouring vertices give a zero
        // axis, on which everything projects to 0, so that edge cannot separate anything.
        if (!visit(Vec2(-edge.y, edge.x))) return false;
    }
    return true;
}

}  // namespace

bool CollisionTheory::nodeContainsPoint(brisk::Node* node, const Vec2& worldPoint) {
    if (node == nullptr) return false;
    // In the node's own space its rectangle starts at the origin and is not rotated, so the plain
    // content size is enough.
    const Vec2 local = node->worldToNodeSpace(worldPoint);
    const brisk::Size& size = node->contentSize();
    return brisk::Rect(0.0f, 0.0f, size.width, size.height).contains(local);
}

bool CollisionTheory::circleCollision(const Circle& a, const Circle& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float reach = a.radius + b.radius;
    // Comparing squares avoids a square root. Radii 2 and 3 with centres 3 and 4 apart in x and y
    // give 25 > 25, which is false, so the circles touch and collide.
    return !(dx * dx + dy * dy > reach * reach);
}

bool CollisionTheory::rectangleCircleCollision(const Rectangle& rect, const Circle& circle) {
    const float r = circle.radius;
    const float x = circle.x;
    const float y = circle.y;
    // Rejects by the rectangle grown by r on each side. Only a circle near a corner can still miss
    // after this, which the corner checks settle.
    if (x <= rect.left - r || x >= rect.right + r || y <= rect.bottom - r || y >= rect.top + r) return false;
    const auto beyond = [r, x, y](float cornerX, float cornerY) {
        return r * r < (cornerX - x) * (cornerX - x) + (cornerY - y) * (cornerY - y);
    };
    // With a rectangle from 0 to 10 both ways and a circle of radius 5 at (14, 14), the grown
    // rectangle lets it through, but the corner (10, 10) is 16 + 16 = 32 away squared, more than
    // 25, so they are apart.
    if (x < rect.left && y > rect.top && beyond(rect.left, rect.top)) return false;
    if (x > rect.right && y > rect.top && beyond(rect.right, rect.top)) return false;
    if (y < rect.bottom) {
        if (x < rect.left && beyond(rect.left, rect.bottom)) return false;
        if (x > rect.right && beyond(rect.right, rect.bottom)) return false;
    }
    return true;
}

CollisionTheory::Polygon CollisionTheory::getPolygon(const brisk::Rect& rect, const Vec2& anchor, float angle) {
    const float x = rect.origin.x;
    const float y = rect.origin.y;
    const float w = rect.size.width;
    const float h = rect.size.height;
    const Vec2 pivot(x + w * anchor.x, y + h * anchor.y);
    // Negated so that a positive angle turns the corners clockwise.
    const float radians = -angle * kDegreesToRadians;
    Polygon polygon;
    for (const Vec2& corner : {Vec2(x, y), Vec2(x + w, y), Vec2(x, y + h), Vec2(x + w, y + h)}) {
        polygon.points.push_back(corner.rotatedAround(pivot, radians));
    }
    return polygon;
}

void CollisionTheory::projectCircle(const Vec2& axis, Circle circle, float* min, float* max) {
    const float d = axis.x * circle.x + axis.y * circle.y;
    // A dot product with a raw axis is stretched by the axis length, so the radius must be too.
    // For axis (3, 4) and radius 2 at the origin the interval is -10 to 10.
    const float reach = circle.radius * axis.length();
    *min = d - reach;
    *max = d + reach;
}

void CollisionTheory::projectPolygon(const Vec2& axis, Polygon polygon, float* min, float* max) {
    if (polygon.points.empty()) {
        *min = *max = 0.0f;
        return;
    }
    *min = *max = axis.dot(polygon.points.front());
    for (const Vec2& point : polygon.points) {
        const float v = axis.dot(point);
        // Both bounds start at the same vertex, so min never exceeds max and one value cannot move
        // both.
        if (v < *min) {
            *min = v;
        } else if (v > *max) {
            *max = v;
        }
    }
}

CollisionTheory::Polygon CollisionTheory::inBoundaryOrder(const Polygon& polygon) {
    Polygon ordered = polygon;
    if (ordered.points.size() < 4) return ordered;  // up to three points are always in boundary order
    Vec2 centre;
    for (const Vec2& p : ordered.points) centre += p;
    // The average of a convex polygon's vertices lies inside it, so sorting by angle around it
    // walks the boundary. Strip corners (0,0), (2,0), (0,2), (2,2) have centre (1,1) and angles
    // -135, -45, 135 and 45 degrees, which sorts them to (0,0), (2,0), (2,2), (0,2).
    centre = centre / static_cast<float>(ordered.points.size());
    std::stable_sort(ordered.points.begin(), ordered.points.end(), [&centre](const Vec2& a, const Vec2& b) {
        return std::atan2(a.y - centre.y, a.x - centre.x) < std::atan2(b.y - centre.y, b.x - centre.x);
    });
    return ordered;
}

bool CollisionTheory::polygonCollision(const Polygon& a, const Polygon& b) {
    if (a.points.empty() && b.points.empty()) return true;
    if (a.points.empty() || b.points.empty()) return false;
    const Polygon first = inBoundaryOrder(a);
    const Polygon second = inBoundaryOrder(b);
    const auto overlapsOn = [&first, &second](const Vec2& axis) {
        float minA = 0.0f, maxA = 0.0f, minB = 0.0f, maxB = 0.0f;
        projectPolygon(axis, first, &minA, &maxA);
        projectPolygon(axis, second, &minB, &maxB);
        return !intervalsApart(minA, maxA, minB, maxB);
    };
    // The normals of both polygons are needed, since the gap may show only on an edge of the
    // second. The first separating axis ends the search.
    return everyEdgeAxis(first, overlapsOn) && everyEdgeAxis(second, overlapsOn);
}

bool CollisionTheory::polygonCircleCollision(const Polygon& polygon, const Circle& circle) {
    if (polygon.points.empty()) return true;
    const Polygon shape = inBoundaryOrder(polygon);
    const auto overlapsOn = [&shape, &circle](const Vec2& axis) {
        float minA = 0.0f, maxA = 0.0f, minB = 0.0f, maxB = 0.0f;
        projectPolygon(axis, shape, &minA, &maxA);
        projectCircle(axis, circle, &minB, &maxB);
        return !intervalsApart(minA, maxA, minB, maxB);
    };
    if (!everyEdgeAxis(shape, overlapsOn)) return false;
    // Edge normals alone miss a gap at a corner, so the axis from each vertex to the circle's
    // centre is tried too. For the square 0 to 10 and radius 5 at (14, 14), axis (4, 4) from (10,
    // 10) puts the square at 0 to 80 and the circle from about 83.7, so they are apart.
    for (const Vec2& vertex : shape.points) {
        if (!overlapsOn(Vec2(circle.x - vertex.x, circle.y - vertex.y))) return false;
    }
    return true;
}

bool CollisionTheory::nodeCollision(brisk::Node* a, brisk::Node* b) {
    if (a == nullptr || b == nullptr) return false;
    const brisk::Rect boxA = a->boundingBox();
    const brisk::Rect boxB = b->boundingBox();
    if (a->rotation() == 0.0f && b->rotation() == 0.0f) return boxA.intersects(boxB);
    // For a rotated node the box is larger than the shape, so overlap here is only a cheap first
    // test and the corners decide.
    if (!boxA.intersects(boxB)) return false;

    const auto corners = [](brisk::Node* node) {
        const float x = node->positionX();
        const float y = node->positionY();
        const Vec2 anchor = node->anchorPoint();
        // The scaled size is cut to a whole number: 50 * 0.75 = 37.5 becomes 37.
        const float w = std::trunc(node->contentSize().width * node->scaleX());
        const float h = std::trunc(node->contentSize().height * node->scaleY());
        const double t = static_cast<double>(static_cast<float>(node->rotation() * kPi / 180.0));
        const double c = std::cos(t);
        const double s = std::sin(t);
        Polygon polygon;
        for (const Vec2& p : {Vec2(x - anchor.x * w, y - anchor.y * h), Vec2(x + (1 - anchor.x) * w, y - anchor.y * h),
                              Vec2(x + (1 - anchor.x) * w, y + (1 - anchor.y) * h),
                              Vec2(x - anchor.x * w, y + (1 - anchor.y) * h)}) {
            const double dx = static_cast<double>(p.x) - x;
            const double dy = static_cast<double>(p.y) - y;
            // Turns the corner clockwise about the node's position. At 90 degrees c is 0 and s is
            // 1, so the offset (10, 0) becomes (0, -10).
            polygon.points.emplace_back(static_cast<float>(dx * c + dy * s + x), static_cast<float>(dy * c - dx * s + y));
        }
        return polygon;
    };
    return polygonCollision(corners(a), corners(b));
}
