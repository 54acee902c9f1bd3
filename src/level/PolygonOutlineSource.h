#pragma once

#include <box2d/b2_math.h>
#include <box2d/b2_polygon_shape.h>

#include <string>
#include <vector>

// One convex outline in metres, in file order.
using PhysicsPolygon = std::vector<b2Vec2>;
using PhysicsPolygonList = std::vector<PhysicsPolygon>;

// What the level records need of the gameplay world's polygon builder: the body outlines read from a
// property-list file, and the physics shape of one outline. The level definitions sit below the world,
// so the builder's side is entered as the holder when the library is loaded (PhysicsPolygonBuilder.cpp);
// until it has been, no outline is read and no shape is made.
class PolygonOutlineSource {
public:
    virtual ~PolygonOutlineSource() = default;

    using Holder = PolygonOutlineSource* (*)();

    static PolygonOutlineSource& source();
    static void enterHolder(Holder holder);

    // Empties `polygons`, then fills it from the file `path`, mirrored as asked.
    virtual void createPolygon(const std::string& /*path*/, PhysicsPolygonList& polygons, bool /*flipX*/,
                               bool /*flipY*/) const {
        polygons.clear();
    }
    // Sets `shape` from the outline; false (shape untouched) when it makes no sound polygon.
    virtual bool makeShape(const PhysicsPolygon& /*points*/, b2PolygonShape& /*shape*/) const { return false; }
};
