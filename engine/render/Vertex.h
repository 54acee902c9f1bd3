#pragma once

#include <cstdint>

#include "engine/math/Color.h"
#include "engine/math/Vec2.h"

namespace brisk {

// The vertex layout of every batched draw: position, colour (straight 8-bit), texture coordinate.
struct Vertex {
    Vec3 position;
    Rgba8 color;
    Vec2 texCoord;
};
static_assert(sizeof(Vertex) == 24, "vertices are uploaded as they are");

// Four corners of a textured quad; drawn as the triangles (tl, bl, tr) and (tr, bl, br).
struct Quad {
    Vertex topLeft;
    Vertex bottomLeft;
    Vertex topRight;
    Vertex bottomRight;
};

}  // namespace brisk
