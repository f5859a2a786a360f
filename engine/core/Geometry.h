#pragma once
// Rays, planes and axis-aligned boxes in world or local space, shared by rendering, physics and
// the game, and the few queries run on them.
#include "engine/core/Math.h"

#include <array>
#include <cmath>

namespace gr {

struct Ray {
    Vector3 origin{0};
    Vector3 direction{0, 0, 1};  // unit length (a zero direction stays zero)

    Ray() = default;
    Ray(const Vector3& o, const Vector3& d) : origin(o), direction(Math::SafeNormalize(d)) {}
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// The points p with dot(normal, p) + distance = 0; the side `normal` points to is the positive
// side. `normal` has unit length (Plane(n, d) takes both as given).
struct Plane {
    Vector3 normal{0, 1, 0};
    float distance = 0;

    Plane() = default;
    Plane(const Vector3& n, float d) : normal(n), distance(d) {}
    Plane(const Vector3& n, const Vector3& point) : normal(Math::SafeNormalize(n)), distance(-glm::dot(normal, point)) {}
    // Through three points, facing where (b - a) x (c - a) points.
    static Plane FromPoints(const Vector3& a, const Vector3& b, const Vector3& c) { return Plane(glm::cross(b - a, c - a), a); }

    float GetDistanceToPoint(const Vector3& p) const { return glm::dot(normal, p) + distance; }
    bool GetSide(const Vector3& p) const { return GetDistanceToPoint(p) > 0; }
    Vector3 ClosestPointOnPlane(const Vector3& p) const { return p - normal * GetDistanceToPoint(p); }
    Plane Flipped() const { return Plane(-normal, -distance); }

    // Where `r` meets the plane. Returns true when it meets it ahead of the origin; `enter` is
    // then the distance along the ray. A ray meeting the plane behind its origin returns false
    // with a negative `enter`; a ray parallel to the plane returns false with `enter` 0.
    bool Raycast(const Ray& r, float& enter) const {
        const float vd = glm::dot(r.direction, normal);
        const float num = -glm::dot(r.origin, normal) - distance;
        if (std::abs(vd) < 1e-8f) {
            enter = 0;
            return false;
        }
        enter = num / vd;
        return enter > 0;
    }
};

// An axis-aligned box. Contains and Intersects count the boundary as inside.
struct Bounds {
    Vector3 center{0};
    Vector3 extents{0};  // half the size on each axis

    Bounds() = default;
    Bounds(const Vector3& c, const Vector3& size) : center(c), extents(size * 0.5f) {}
    static Bounds FromMinMax(const Vector3& mn, const Vector3& mx) { return Bounds((mn + mx) * 0.5f, mx - mn); }

    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
    Vector3 Size() const { return extents * 2.0f; }
    void SetMinMax(const Vector3& mn, const Vector3& mx) { *this = FromMinMax(mn, mx); }
    // Grows the box to hold `p` (or `b`).
    void Encapsulate(const Vector3& p) { SetMinMax(glm::min(Min(), p), glm::max(Max(), p)); }
    void Encapsulate(const Bounds& b) { SetMinMax(glm::min(Min(), b.Min()), glm::max(Max(), b.Max())); }
    // Grows the size by `amount` on every axis.
    void Expand(float amount) { extents += Vector3(amount * 0.5f); }
    bool Contains(const Vector3& p) const {
        const Vector3 d = glm::abs(p - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    bool Intersects(const Bounds& b) const {
        const Vector3 d = glm::abs(b.center - center), e = extents + b.extents;
        return d.x <= e.x && d.y <= e.y && d.z <= e.z;
    }
    // The point of the box nearest to `p` (`p` itself when inside).
    Vector3 ClosestPoint(const Vector3& p) const { return glm::clamp(p, Min(), Max()); }
    float SqrDistance(const Vector3& p) const { return Math::SqrMagnitude(ClosestPoint(p) - p); }
    // Distance along `ray` to where it enters the box (0 when it starts inside).
    bool IntersectRay(const Ray& ray, float& distance) const;
    // The box around this box after an affine transform (the box of its eight corners).
    Bounds Transformed(const Matrix4& m) const {
        const Vector3 c = Vector3(m * Vector4(center, 1.0f));
        Vector3 e(0);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) e[i] += std::abs(m[j][i]) * extents[j];
        Bounds b;
        b.center = c;
        b.extents = e;
        return b;
    }

    friend bool operator==(const Bounds&, const Bounds&) = default;
};

// True when the box is at least partly on the positive side of every plane (frustum culling;
// conservative: a box near a corner of the volume may pass without touching it).
inline bool TestPlanesAABB(const Plane* planes, int count, const Bounds& b) {
    for (int i = 0; i < count; ++i) {
        const Plane& p = planes[i];
        const float r = glm::dot(b.extents, glm::abs(p.normal));
        if (p.GetDistanceToPoint(b.center) < -r) return false;
    }
    return true;
}

namespace Geometry {

// The point of an oriented box (centre, half extents, rotation) nearest to `p`.
Vector3 ClosestPointOnBox(const Vector3& p, const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation = Math::kIdentity);

// The six planes of the view volume of a view-projection matrix whose clip space runs -w..w on
// every axis, in the order left, right, bottom, top, near, far, normals pointing inward.
std::array<Plane, 6> FrustumPlanes(const Matrix4& viewProjection);
inline bool TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& b) { return gr::TestPlanesAABB(planes.data(), 6, b); }

}  // namespace Geometry
}  // namespace gr
