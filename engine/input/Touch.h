#pragma once

#include "engine/base/Counted.h"
#include "engine/math/Vec2.h"

namespace brisk {

// One finger on the screen, from touch-down to lift-off: the same object (compare by identity) is
// passed to every callback of that finger. Locations are in scene points (y up) and in view
// coordinates (pixels, top-left origin).
class Touch : public Counted {
public:
    Touch() = default;
    static Touch* create(int id, const Vec2& viewPoint, const Vec2& scenePoint);
    bool init(int id, const Vec2& viewPoint, const Vec2& scenePoint);

    int id() const { return id_; }
    Vec2 location() const { return location_; }
    Vec2 previousLocation() const { return previousLocation_; }
    Vec2 startLocation() const { return startLocation_; }
    // Movement since the previous location, scene points.
    Vec2 delta() const { return location_ - previousLocation_; }
    Vec2 locationInView() const { return viewLocation_; }
    Vec2 previousLocationInView() const { return previousViewLocation_; }
    Vec2 startLocationInView() const { return startViewLocation_; }

    // The finger moved (the input router calls this).
    void moveTo(const Vec2& viewPoint, const Vec2& scenePoint);

private:
    int id_ = 0;
    Vec2 location_, previousLocation_, startLocation_;
    Vec2 viewLocation_, previousViewLocation_, startViewLocation_;
};

}  // namespace brisk
