#pragma once

#include <box2d/b2_math.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_settings.h>

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ServiceInstance.h"
#include "engine/base/Value.h"
#include "level/PolygonOutlineSource.h"

// Reads body outlines from property-list files: a dictionary whose "polygons" member is an array of
// polygons, each an array of point strings "{x,y}" in scene points. Points are mirrored as asked and
// turned into metres (96 scene points each).
//
// Only outlines that make a sound physics polygon are kept: 3 to 8 points, every point readable and
// within kMaxCornerMetres, and a convex hull of at least three distinct corners with a real area. Any other outline is
// skipped with a log line, so a polygon shape is never made from points the physics engine would refuse.
//
// Each file is read once: what it held (or that it was missing or unreadable) is kept under its path
// for the builder's life, since the package and the outlines in the data root do not change while the
// game runs, and a level of many monsters of one kind would otherwise read the same file for each.
// The level records reach it through PolygonOutlineSource. GL thread.
class PhysicsPolygonBuilder {
public:
    static constexpr std::size_t kMinPoints = 3;
    static constexpr std::size_t kMaxPoints = b2_maxPolygonVertices;
    // Farthest a corner may lie from the body's origin, in metres: far beyond any level, and near enough
    // that the physics engine's float edge normals and areas stay finite.
    static constexpr float kMaxCornerMetres = 10000.0f;

    static PhysicsPolygonBuilder* getInstance();
    static void destroyInstance();

    // Empties `polygons`, then fills it from the file `path` (resolved against the data root, then the
    // package, on the first call for that path). A missing or unreadable file, or one without a
    // "polygons" array, leaves it empty.
    void createPolygon(const std::string& path, PhysicsPolygonList& polygons, bool flipX, bool flipY) const;
    // The same from a dictionary already read; `source` names it in log lines.
    void createPolygonFromMap(const brisk::ValueMap& root, PhysicsPolygonList& polygons, bool flipX, bool flipY,
                              const std::string& source) const;

    // "{x,y}" with optional blanks around the numbers; false for anything else or a non-finite number.
    [[nodiscard]] static bool parsePoint(const std::string& text, b2Vec2& out);
    // Whether the physics engine makes a proper convex polygon of these points (see above).
    static bool isUsablePolygon(const PhysicsPolygon& points);
    // Sets `shape` from the points; false (shape untouched) when they are not usable.
    static bool makeShape(const PhysicsPolygon& points, b2PolygonShape& shape);

private:
    static ServiceInstance<PhysicsPolygonBuilder, AtExit::Destroy> _instance;
    // The dictionary read from each path asked for; none for a file that is missing or unreadable.
    mutable std::unordered_map<std::string, std::optional<brisk::ValueMap>> files_;
};
