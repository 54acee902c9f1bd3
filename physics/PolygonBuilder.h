#pragma once

#include <box2d/box2d.h>

#include <vector>

namespace brisk {

// Makes Box2D polygons from untrusted points. b2PolygonShape::Set aborts the process (its assertions
// are on in the system library) for fewer than 3 or more than 8 points and for hulls that collapse, so
// every polygon the game builds from level data goes through here: the points are checked, welded and
// wrapped into a strictly convex hull first, and a polygon that would not survive is refused with a
// log line.
class PolygonBuilder {
public:
    // Closer points count as one (twice the distance the library welds at, so it never welds ours).
    static constexpr float kWeldDistance = b2_linearSlop;
    // Smallest area accepted, in square metres.
    static constexpr float kMinArea = b2_linearSlop * b2_linearSlop;

    // True and `out` set on success; false, a log line and `out` untouched otherwise.
    static bool build(const b2Vec2* points, int count, b2PolygonShape* out);
    static bool build(const std::vector<b2Vec2>& points, b2PolygonShape* out);
    // Whether a polygon already made can go into a fixture (3 to 8 finite vertices).
    static bool usable(const b2PolygonShape& polygon);
};

}  // namespace brisk
