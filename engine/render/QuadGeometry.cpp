/*
 * Fills the vertices of a quad and measures vertices. Positions have y pointing up while texture
 * coordinates count from the texture's top, so a quad's top corners take the larger y but the
 * smaller v. The setters each write one attribute and leave the others alone, so they can be
 * called in whatever order suits the caller.
 */
#include "engine/render/QuadGeometry.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "engine/render/Texture.h"

namespace brisk {

void setQuadTexCoords(Quad& quad, const Texture& texture, const Rect& r, bool rotated, bool flipX, bool flipY) {
    float w = static_cast<float>(texture.pixelsWide());
    float h = static_cast<float>(texture.pixelsHigh());
    if (!rotated) {
        float left = r.minX() / w, right = r.maxX() / w;
        float top = r.minY() / h, bottom = r.maxY() / h;
        if (flipX) std::swap(left, right);
        if (flipY) std::swap(top, bottom);
        quad.topLeft.texCoord = {left, top};
        quad.bottomLeft.texCoord = {left, bottom};
        quad.topRight.texCoord = {right, top};
        quad.bottomRight.texCoord = {right, bottom};
        return;
    }
    // Stored turned clockwise: the picture's top row is the stored region's right column.
    float left = r.minX() / w, right = (r.minX() + r.size.height) / w;
    // The stored region is as wide as the picture is high. A 20x5 slice stored at (15, 10) in a
    // 100x100 texture spans u 0.15 to 0.20 and v 0.10 to 0.30.
    float top = r.minY() / h, bottom = (r.minY() + r.size.width) / h;
    // The picture's x axis runs down the stored rows, so a horizontal flip swaps v here and a
    // vertical one swaps u.
    if (flipX) std::swap(top, bottom);
    if (flipY) std::swap(left, right);
    quad.topLeft.texCoord = {right, top};
    quad.topRight.texCoord = {right, bottom};
    quad.bottomLeft.texCoord = {left, top};
    quad.bottomRight.texCoord = {left, bottom};
}

void setQuadPositions(Quad& quad, float x0, float y0, float x1, float y1) {
    quad.topLeft.position = {x0, y1, 0};
    quad.bottomLeft.position = {x0, y0, 0};
    quad.topRight.position = {x1, y1, 0};
    quad.bottomRight.position = {x1, y0, 0};
}

void setQuadColor(Quad& quad, Rgba8 color) {
    quad.topLeft.color = quad.bottomLeft.color = quad.topRight.color = quad.bottomRight.color = color;
}

Rgba8 tintColor(Rgb8 color, std::uint8_t opacity, bool premultiplied) {
    if (!premultiplied) return {color, opacity};
    // Multiplies and rounds in int, which cannot overflow: 200 at opacity 128 gives (25600 + 127)
    // / 255 = 100.
    auto mul = [opacity](std::uint8_t c) { return static_cast<std::uint8_t>((c * opacity + 127) / 255); };
    return {mul(color.r), mul(color.g), mul(color.b), opacity};
}

namespace {
// A growing box kept as two corners; z is ignored.
struct Extent {
    float x0, y0, x1, y1;
    explicit Extent(const Vertex& v) : x0(v.position.x), y0(v.position.y), x1(v.position.x), y1(v.position.y) {}
    void add(const Vertex& v) {
        x0 = std::min(x0, v.position.x);
        y0 = std::min(y0, v.position.y);
        x1 = std::max(x1, v.position.x);
        y1 = std::max(y1, v.position.y);
    }
    Rect rect() const { return {x0, y0, x1 - x0, y1 - y0}; }
};
}  // namespace

Rect vertexBounds(const Vertex* vertices, std::size_t count) {
    assert(count > 0);
    Extent extent(vertices[0]);
    for (std::size_t i = 1; i < count; ++i) extent.add(vertices[i]);
    return extent.rect();
}

Rect quadBounds(const Quad* quads, std::size_t count) {
    assert(count > 0);
    // Starting from a real corner instead of zero keeps the origin out of the bounds of quads that
    // lie away from it.
    Extent extent(quads[0].topLeft);
    for (std::size_t i = 0; i < count; ++i) {
        extent.add(quads[i].topLeft);
        extent.add(quads[i].bottomLeft);
        extent.add(quads[i].topRight);
        extent.add(quads[i].bottomRight);
    }
    return extent.rect();
}

}  // namespace brisk
