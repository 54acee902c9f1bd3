/*
 * Breaks points, lines, polygons and circles into coloured triangles and hands them to the
 * renderer as one indexed list. The shape methods build on one another and all end in addTriangle,
 * the one place that adds vertices and indices. Shapes pile up in call order, later ones over
 * earlier ones, and are submitted again at every draw until clear empties the lists.
 */
#include "engine/render/ShapeNode.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/QuadGeometry.h"

namespace brisk {

namespace {
// Scales the colour by its alpha before rounding to bytes: (1, 0.5, 0, 0.5) becomes (0.5, 0.25, 0,
// 0.5).
Rgba8 premultipliedColor(const RgbaF& c) { return RgbaF(c.r * c.a, c.g * c.a, c.b * c.a, c.a).toRgba8(); }
}  // namespace

ShapeNode* ShapeNode::create() { return createInitialised<ShapeNode>(); }

bool ShapeNode::init() { return Node::init(); }

void ShapeNode::addTriangle(Vec2 a, Vec2 b, Vec2 c, const RgbaF& color) {
    // Checked per triangle, so those already added stay. The limit must also keep every vertex
    // number within the 16 bits of an index.
    if (vertices_.size() + 3 > Renderer::kMaxBatchVertices) {
        BRISK_LOG_WARN("shape node: more than %zu vertices; shape dropped", Renderer::kMaxBatchVertices);
        return;
    }
    Rgba8 rgba = premultipliedColor(color);
    // With 6 vertices stored, the new triangle gets indices 6, 7 and 8.
    auto base = static_cast<std::uint16_t>(vertices_.size());
    for (Vec2 p : {a, b, c}) vertices_.push_back(Vertex{{p.x, p.y, 0}, rgba, {}});
    indices_.push_back(base);
    indices_.push_back(static_cast<std::uint16_t>(base + 1));
    indices_.push_back(static_cast<std::uint16_t>(base + 2));
}

void ShapeNode::drawPoint(Vec2 p, float size, const RgbaF& color) {
    float h = size * 0.5f;
    drawSolidRect({p.x - h, p.y - h}, {p.x + h, p.y + h}, color);
}

void ShapeNode::drawDot(Vec2 centre, float radius, const RgbaF& color) {
    drawSolidCircle(centre, radius, kCircleSegments, color);
}

void ShapeNode::drawSegment(Vec2 from, Vec2 to, float width, const RgbaF& color) {
    Vec2 along = (to - from).normalized();
    // Without a direction there is no side to widen towards, so nothing is drawn.
    if (along == Vec2()) return;
    // Half the width goes to each side: from (0, 0) to (10, 0) with width 2, side is (0, 1) and
    // the two triangles cover y from -1 to 1. The ends are flush with the end points.
    Vec2 side = Vec2(-along.y, along.x) * (width * 0.5f);
    addTriangle(from - side, from + side, to + side, color);
    addTriangle(from - side, to + side, to - side, color);
}

void ShapeNode::drawPolygon(const std::vector<Vec2>& points, const RgbaF& fill, float borderWidth, const RgbaF& borderColor) {
    if (points.size() < 3) {
        BRISK_LOG_WARN("shape node: a polygon needs 3 points, got %zu", points.size());
        return;
    }
    if (fill.a > 0.0f) {
        // A fan around the first point, n - 2 triangles for n points: a square gives 0, 1, 2 and
        // 0, 2, 3. It matches the outline only if the polygon is convex or every point is visible
        // from the first.
        for (std::size_t i = 1; i + 1 < points.size(); ++i) addTriangle(points[0], points[i], points[i + 1], fill);
    }
    if (borderWidth > 0.0f) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            // The modulo closes the outline: with 4 points the last edge runs from 3 to 0. Borders
            // are centred on the edges and come after the fill, so they lie on top.
            drawSegment(points[i], points[(i + 1) % points.size()], borderWidth, borderColor);
        }
    }
}

void ShapeNode::drawRect(Vec2 a, Vec2 b, const RgbaF& color) {
    drawPolygon({a, {b.x, a.y}, b, {a.x, b.y}}, RgbaF(0, 0, 0, 0), 1.0f, color);
}

void ShapeNode::drawSolidRect(Vec2 a, Vec2 b, const RgbaF& color) {
    drawPolygon({a, {b.x, a.y}, b, {a.x, b.y}}, color, 0.0f, color);
}

void ShapeNode::drawCircle(Vec2 centre, float radius, float angle, int segments, bool lineToCentre, const RgbaF& color) {
    if (segments < 3) segments = kCircleSegments;
    Vec2 previous = centre + Vec2::fromAngle(angle) * radius;
    for (int i = 1; i <= segments; ++i) {
        // The step is a fraction of a full turn, so 4 segments advance by 90 degrees and the last
        // ends where the first began. Each segment costs 6 vertices, against 3 in drawSolidCircle.
        Vec2 next = centre + Vec2::fromAngle(angle + 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments)) * radius;
        drawSegment(previous, next, 1.0f, color);
        previous = next;
    }
    if (lineToCentre) drawSegment(centre, centre + Vec2::fromAngle(angle) * radius, 1.0f, color);
}

void ShapeNode::drawSolidCircle(Vec2 centre, float radius, int segments, const RgbaF& color) {
    if (segments < 3) segments = kCircleSegments;
    Vec2 previous = centre + Vec2(radius, 0);
    for (int i = 1; i <= segments; ++i) {
        Vec2 next = centre + Vec2::fromAngle(2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments)) * radius;
        addTriangle(centre, previous, next, color);
        previous = next;
    }
}

void ShapeNode::clear() {
    vertices_.clear();
    indices_.clear();
}

bool ShapeNode::drawnBounds(Rect& bounds) {
    // With nothing drawn, bounds is left untouched. Otherwise it is in the node's own coordinates,
    // before the transform.
    if (vertices_.empty()) return false;
    bounds = vertexBounds(vertices_.data(), vertices_.size());
    return true;
}

void ShapeNode::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (renderer == nullptr || vertices_.empty()) return;
    // Node opacity fades the whole drawing; the renderer applies it as it copies the vertices.
    renderer->addTriangles(globalZOrder(), transform, vertices_.data(), vertices_.size(), indices_.data(), indices_.size(),
                           {nullptr, nullptr, blend_}, displayedOpacity());
}

}  // namespace brisk
