/*
 * Turns loose points into a strictly convex, counter-clockwise polygon, or refuses them before
 * Box2D can assert. Points pass through three stages: near duplicates are merged, a monotone chain
 * builds the hull and drops corners that hardly stick out, and the area is measured. The output is
 * written only after the last test.
 */
#include "physics/PolygonBuilder.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace brisk {

namespace {

float cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) { return b2Cross(a - o, b - o); }

// Whether b lies left of o->a by more than the weld distance (so the hull turns strictly).
bool turnsLeft(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) {
    // The cross product equals the length of o-b times the distance of a from that line, so a
    // stays a corner only if it stands out by more than half the weld distance, 0.0025 m with
    // Box2D's usual slop of 0.005.
    float length = b2Distance(o, b);
    return cross(o, a, b) > 0.5f * PolygonBuilder::kWeldDistance * length;
}

}  // namespace

bool PolygonBuilder::build(const std::vector<b2Vec2>& points, b2PolygonShape* out) {
    return build(points.data(), static_cast<int>(points.size()), out);
}

bool PolygonBuilder::build(const b2Vec2* points, int count, b2PolygonShape* out) {
    if (out == nullptr || (points == nullptr && count > 0)) {
        BRISK_LOG_ERROR("Polygon refused: no points or no output");
        return false;
    }
    if (count < 3 || count > b2_maxPolygonVertices) {
        BRISK_LOG_WARN("Polygon refused: %d points (a polygon needs 3 to %d)", count, b2_maxPolygonVertices);
        return false;
    }
    std::vector<b2Vec2> unique;
    for (int i = 0; i < count; ++i) {
        const b2Vec2& p = points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            BRISK_LOG_WARN("Polygon refused: point %d is not finite", i);
            return false;
        }
        bool welded = std::any_of(unique.begin(), unique.end(), [&](const b2Vec2& q) {
            return b2DistanceSquared(p, q) < kWeldDistance * kWeldDistance;
        });
        if (!welded) unique.push_back(p);
    }
    // Monotone chain: lower and upper hulls of the points sorted by x then y, counter-clockwise,
    // dropping points that are (nearly) on a line with their neighbours.
    std::sort(unique.begin(), unique.end(),
              [](const b2Vec2& a, const b2Vec2& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    std::vector<b2Vec2> hull;
    if (unique.size() >= 3) {
        for (const b2Vec2& p : unique) {
            while (hull.size() >= 2 && !turnsLeft(hull[hull.size() - 2], hull.back(), p)) hull.pop_back();
            hull.push_back(p);
        }
        // Keeps the upper pass from eating into the lower hull: with 3 points in the lower hull
        // this is 4, so its last point is never popped.
        const std::size_t lowerSize = hull.size() + 1;
        for (auto it = unique.rbegin() + 1; it != unique.rend(); ++it) {
            while (hull.size() >= lowerSize && !turnsLeft(hull[hull.size() - 2], hull.back(), *it)) hull.pop_back();
            hull.push_back(*it);
        }
        hull.pop_back();  // the first point came round again
    }
    if (hull.size() < 3) {
        BRISK_LOG_WARN("Polygon refused: its %d points are degenerate (fewer than 3 on a convex hull)", count);
        return false;
    }
    // Shoelace sum, positive because the hull runs counter-clockwise; a 1 x 1 square gives 2,
    // halved to 1.
    float area = 0.0f;
    for (std::size_t i = 0; i < hull.size(); ++i) area += b2Cross(hull[i], hull[(i + 1) % hull.size()]);
    area *= 0.5f;
    if (!(area > kMinArea)) {
        BRISK_LOG_WARN("Polygon refused: area %g m^2 is too small", static_cast<double>(area));
        return false;
    }
    out->Set(hull.data(), static_cast<int32>(hull.size()));
    return true;
}

// A freshly made polygon that build() refused to fill still has a count of 0 and is refused here.
bool PolygonBuilder::usable(const b2PolygonShape& polygon) {
    if (polygon.m_count < 3 || polygon.m_count > b2_maxPolygonVertices) return false;
    for (int i = 0; i < polygon.m_count; ++i) {
        if (!std::isfinite(polygon.m_vertices[i].x) || !std::isfinite(polygon.m_vertices[i].y)) return false;
    }
    return std::isfinite(polygon.m_radius);
}

}  // namespace brisk
