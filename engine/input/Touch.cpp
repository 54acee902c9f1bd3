/*
 * Keeps a finger's start, previous and current points in both coordinate systems. All three begin
 * equal, so `delta()` is zero until the first move.
 */
#include "engine/input/Touch.h"

namespace brisk {

Touch* Touch::create(int id, const Vec2& viewPoint, const Vec2& scenePoint) {
    return createInitialised<Touch>(id, viewPoint, scenePoint);
}

bool Touch::init(int id, const Vec2& viewPoint, const Vec2& scenePoint) {
    id_ = id;
    location_ = previousLocation_ = startLocation_ = scenePoint;
    viewLocation_ = previousViewLocation_ = startViewLocation_ = viewPoint;
    return true;
}

// The old points are saved before being overwritten: going from (10, 10) to (14, 9) makes
// `delta()` (4, -1).
void Touch::moveTo(const Vec2& viewPoint, const Vec2& scenePoint) {
    previousLocation_ = location_;
    previousViewLocation_ = viewLocation_;
    location_ = scenePoint;
    viewLocation_ = viewPoint;
}

}  // namespace brisk
