#pragma once

#include <vector>

#include "engine/render/BlendFunc.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace brisk {

// Flat-coloured shapes drawn in node space: points, segments with a width, filled polygons with an
// optional border, circles. Everything added stays until `clear`, and draws in one batch.
class ShapeNode : public Node {
public:
    // Segments of a full circle; more for larger radii.
    static constexpr int kCircleSegments = 32;

    static ShapeNode* create();
    bool init() override;

    // A square dot of `size` points centred on the point.
    void drawPoint(Vec2 point, float size, const RgbaF& color);
    void drawDot(Vec2 centre, float radius, const RgbaF& color);
    // A segment of the given width (1 = one point).
    void drawSegment(Vec2 from, Vec2 to, float width, const RgbaF& color);
    void drawLine(Vec2 from, Vec2 to, const RgbaF& color) { drawSegment(from, to, 1.0f, color); }
    // A convex or star-shaped polygon (fanned from its first point); border width 0 draws no border.
    void drawPolygon(const std::vector<Vec2>& points, const RgbaF& fill, float borderWidth, const RgbaF& borderColor);
    void drawRect(Vec2 lowerLeft, Vec2 upperRight, const RgbaF& color);
    void drawSolidRect(Vec2 lowerLeft, Vec2 upperRight, const RgbaF& color);
    // An outline circle; `lineToCentre` adds a radius at `angle` radians.
    void drawCircle(Vec2 centre, float radius, float angle, int segments, bool lineToCentre, const RgbaF& color);
    void drawSolidCircle(Vec2 centre, float radius, int segments, const RgbaF& color);
    void clear();

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    bool drawnBounds(Rect& bounds) override;

    std::size_t vertexCount() const { return vertices_.size(); }

    ShapeNode() = default;

private:
    void addTriangle(Vec2 a, Vec2 b, Vec2 c, const RgbaF& color);

    std::vector<Vertex> vertices_;
    std::vector<std::uint16_t> indices_;
    BlendFunc blend_ = BlendFunc::premultiplied();
};

}  // namespace brisk
