#pragma once

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/render/Vertex.h"

namespace brisk {

class Texture;

// Texture coordinates of a rectangle of a texture (pixels from its top-left). A rotated rectangle is
// stored turned 90 degrees clockwise and keeps its upright width and height. Flips mirror the picture.
void setQuadTexCoords(Quad& quad, const Texture& texture, const Rect& rectInPixels, bool rotated, bool flipX, bool flipY);
// Corners (x0, y0) lower-left to (x1, y1) upper-right.
void setQuadPositions(Quad& quad, float x0, float y0, float x1, float y1);
void setQuadColor(Quad& quad, Rgba8 color);
// The vertex colour for a tint and opacity, premultiplied when the texture is.
Rgba8 tintColor(Rgb8 color, std::uint8_t opacity, bool premultiplied);
// The smallest rectangle (x, y) holding every vertex or every corner; count must be above 0.
Rect vertexBounds(const Vertex* vertices, std::size_t count);
Rect quadBounds(const Quad* quads, std::size_t count);

}  // namespace brisk
