// Feeds arbitrary outlines to the polygon builder: each input line is one point string, an empty line
// ends a polygon. Every outline the builder keeps must make a physics polygon of the input's own
// corners; were a degenerate outline let through, the physics engine would put a stand-in box in its
// place (or divide by a zero area), which the checks below catch.
#include <box2d/b2_polygon_shape.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/Log.h"
#include "world/PhysicsPolygonBuilder.h"

namespace {

bool isInputCorner(const b2Vec2& vertex, const PhysicsPolygon& points) {
    for (const b2Vec2& point : points) {
        if (point.x == vertex.x && point.y == vertex.y) return true;
    }
    return false;
}

void checkShape(const PhysicsPolygon& polygon) {
    b2PolygonShape shape;
    if (!PhysicsPolygonBuilder::makeShape(polygon, shape)) std::abort();  // kept, so it must be usable
    if (shape.m_count < 3 || shape.m_count > static_cast<int32>(polygon.size())) std::abort();
    for (int32 i = 0; i < shape.m_count; ++i) {
        if (!isInputCorner(shape.m_vertices[i], polygon)) std::abort();
        const float length = shape.m_normals[i].Length();
        if (!std::isfinite(length) || std::fabs(length - 1.0f) > 1e-3f) std::abort();
    }
    b2MassData mass;
    shape.ComputeMass(&mass, 1.0f);
    if (!(mass.mass > 0.0f) || !mass.center.IsValid() || !std::isfinite(mass.I)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brisk::setLogToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brisk::ValueList outlines;
    brisk::ValueList current;
    std::string line;
    const auto endLine = [&]() {
        if (line.empty()) {
            if (!current.empty()) outlines.emplace_back(std::move(current));
            current = brisk::ValueList();
        } else {
            current.emplace_back(line);
        }
        line.clear();
    };
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            endLine();
        } else {
            line.push_back(static_cast<char>(data[i]));
        }
    }
    endLine();
    if (!current.empty()) outlines.emplace_back(std::move(current));

    brisk::ValueMap root;
    root["polygons"] = brisk::Value(std::move(outlines));
    for (int flips = 0; flips < 4; ++flips) {
        PhysicsPolygonList polygons;
        PhysicsPolygonBuilder::getInstance()->createPolygonFromMap(root, polygons, (flips & 1) != 0, (flips & 2) != 0,
                                                                   "fuzz");
        for (const PhysicsPolygon& polygon : polygons) checkShape(polygon);
    }
    return 0;
}
