#include "physics/ShapeDistance.h"

#include <cmath>

namespace brisk {

namespace {
// Direction used when the point sits exactly on a circle's centre or a segment.
const b2Vec2 kFallbackNormal{0.0f, 1.0f};
}  // namespace

void ShapeDistance::toSegment(const b2Vec2& a, const b2Vec2& b, const b2Vec2& point, float radius, float* distance,
                              b2Vec2* normal) {
    b2Vec2 edge = b - a;
    float lengthSquared = b2Dot(edge, edge);
    float t = lengthSquared > 0.0f ? b2Dot(point - a, edge) / lengthSquared : 0.0f;
    t = b2Clamp(t, 0.0f, 1.0f);
    b2Vec2 closest = a + t * edge;
    b2Vec2 away = point - closest;
    float length = away.Length();
    if (length > b2_epsilon) {
        *normal = (1.0f / length) * away;
    } else if (lengthSquared > 0.0f) {
        // On the segment itself: use its left-hand normal so the answer does not depend on rounding.
        b2Vec2 left{-edge.y, edge.x};
        *normal = (1.0f / std::sqrt(lengthSquared)) * left;
    } else {
        *normal = kFallbackNormal;
    }
    *distance = length - radius;
}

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
        // Outside: the nearest point lies on one of the edges.
        float best = b2_maxFloat;
        b2Vec2 bestNormal = polygon.m_normals[face];
        for (int i = 0; i < polygon.m_count; ++i) {
            int next = i + 1 < polygon.m_count ? i + 1 : 0;
            float d = 0.0f;
            b2Vec2 n;
            toSegment(polygon.m_vertices[i], polygon.m_vertices[next], local, 0.0f, &d, &n);
            if (d < best) {
                best = d;
                bestNormal = n;
            }
        }
        *distance = best - polygon.m_radius;
        *normal = b2Mul(transform.q, bestNormal);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace brisk
