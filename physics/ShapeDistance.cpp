#include "physics/ShapeDistance.h"

#include <cmath>

namespace brisk {

namespace {
// Direction used when the point sits exactly on a circle's centre or a segment.
const b2Vec2 kFallbackNormal{0.0f, 1.0f};

// The nearest point of a segment to a point, as the offset from it and its length.
struct SegmentNearest {
    b2Vec2 edge;
    float lengthSquared;  // of the edge
    b2Vec2 away;          // from the nearest point to the point
    float length;         // of away
};

inline SegmentNearest nearestOnSegment(const b2Vec2& a, const b2Vec2& b, const b2Vec2& point) {
    SegmentNearest nearest;
    nearest.edge = b - a;
    nearest.lengthSquared = b2Dot(nearest.edge, nearest.edge);
    float t = nearest.lengthSquared > 0.0f ? b2Dot(point - a, nearest.edge) / nearest.lengthSquared : 0.0f;
    t = b2Clamp(t, 0.0f, 1.0f);
    const b2Vec2 closest = a + t * nearest.edge;
    nearest.away = point - closest;
    nearest.length = nearest.away.Length();
    return nearest;
}

inline b2Vec2 normalOf(const SegmentNearest& nearest) {
    if (nearest.length > b2_epsilon) return (1.0f / nearest.length) * nearest.away;
    // On the segment itself: use its left-hand normal so the answer does not depend on rounding.
    if (nearest.lengthSquared > 0.0f) return (1.0f / std::sqrt(nearest.lengthSquared)) * b2Vec2(-nearest.edge.y, nearest.edge.x);
    return kFallbackNormal;
}

void toSegment(const b2Vec2& a, const b2Vec2& b, const b2Vec2& point, float radius, float* distance, b2Vec2* normal) {
    const SegmentNearest nearest = nearestOnSegment(a, b, point);
    *normal = normalOf(nearest);
    *distance = nearest.length - radius;
}
}  // namespace

bool ShapeDistance::compute(const b2Shape& shape, const b2Transform& transform, int childIndex, const b2Vec2& point,
                            float* distance, b2Vec2* normal) {
    switch (shape.GetType()) {
    case b2Shape::e_circle: {
        const auto& circle = static_cast<const b2CircleShape&>(shape);
        b2Vec2 centre = b2Mul(transform, circle.m_p);
        b2Vec2 away = point - centre;
        float length = away.Length();
        *normal = length > b2_epsilon ? (1.0f / length) * away : kFallbackNormal;
        *distance = length - circle.m_radius;
        return true;
    }
    case b2Shape::e_edge: {
        const auto& edge = static_cast<const b2EdgeShape&>(shape);
        toSegment(b2Mul(transform, edge.m_vertex1), b2Mul(transform, edge.m_vertex2), point, edge.m_radius, distance,
                  normal);
        return true;
    }
    case b2Shape::e_chain: {
        const auto& chain = static_cast<const b2ChainShape&>(shape);
        b2EdgeShape edge;
        chain.GetChildEdge(&edge, childIndex);
        toSegment(b2Mul(transform, edge.m_vertex1), b2Mul(transform, edge.m_vertex2), point, chain.m_radius, distance,
                  normal);
        return true;
    }
    case b2Shape::e_polygon: {
        const auto& polygon = static_cast<const b2PolygonShape&>(shape);
        b2Vec2 local = b2MulT(transform, point);
        // Deepest face separation: negative for every face means the point is inside.
        float maxSeparation = -b2_maxFloat;
        int face = 0;
        for (int i = 0; i < polygon.m_count; ++i) {
            float separation = b2Dot(polygon.m_normals[i], local - polygon.m_vertices[i]);
            if (separation > maxSeparation) {
                maxSeparation = separation;
                face = i;
            }
        }
        if (maxSeparation <= 0.0f) {
            *distance = maxSeparation - polygon.m_radius;
            *normal = b2Mul(transform.q, polygon.m_normals[face]);
            return true;
        }
        // Outside: the nearest point lies on one of the edges (the first of equally near ones); only its
        // normal is worked out.
        float best = b2_maxFloat;
        SegmentNearest nearest{};
        bool found = false;
        for (int i = 0; i < polygon.m_count; ++i) {
            int next = i + 1 < polygon.m_count ? i + 1 : 0;
            const SegmentNearest candidate = nearestOnSegment(polygon.m_vertices[i], polygon.m_vertices[next], local);
            if (candidate.length < best) {
                best = candidate.length;
                nearest = candidate;
                found = true;
            }
        }
        *distance = best - polygon.m_radius;
        *normal = b2Mul(transform.q, found ? normalOf(nearest) : polygon.m_normals[face]);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace brisk
