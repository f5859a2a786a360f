#pragma once
// Axis-aligned boxes, rays and planes in world or local space, shared by rendering and physics.
#include "engine/core/Math.h"

#include <algorithm>
#include <limits>

namespace gr {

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
    void Encapsulate(const Vector3& p) { SetMinMax(glm::min(Min(), p), glm::max(Max(), p)); }
    void Encapsulate(const Bounds& b) { SetMinMax(glm::min(Min(), b.Min()), glm::max(Max(), b.Max())); }
    void Expand(float amount) { extents += Vector3(amount * 0.5f); }
    bool Contains(const Vector3& p) const {
        const Vector3 d = glm::abs(p - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    bool Intersects(const Bounds& b) const {
        const Vector3 d = glm::abs(b.center - center), e = extents + b.extents;
        return d.x <= e.x && d.y <= e.y && d.z <= e.z;
    }
    Vector3 ClosestPoint(const Vector3& p) const { return glm::clamp(p, Min(), Max()); }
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
};

struct Ray {
    Vector3 origin{0};
    Vector3 direction{0, 0, 1};  // unit length
    Ray() = default;
    Ray(const Vector3& o, const Vector3& d) : origin(o), direction(Math::SafeNormalize(d)) {}
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// Points p with dot(normal, p) + distance = 0; the normal side is the positive side.
struct Plane {
    Vector3 normal{0, 1, 0};
    float distance = 0;
    Plane() = default;
    Plane(const Vector3& n, float d) : normal(n), distance(d) {}
    Plane(const Vector3& n, const Vector3& point) : normal(Math::SafeNormalize(n)), distance(-glm::dot(normal, point)) {}
    float GetDistanceToPoint(const Vector3& p) const { return glm::dot(normal, p) + distance; }
    bool GetSide(const Vector3& p) const { return GetDistanceToPoint(p) > 0; }
    // Distance along the ray to the plane; false when parallel or behind the origin.
    bool Raycast(const Ray& r, float& enter) const {
        const float vd = glm::dot(r.direction, normal);
        const float num = -glm::dot(r.origin, normal) - distance;
        if (std::abs(vd) < 1e-8f) { enter = 0; return false; }
        enter = num / vd;
        return enter > 0;
    }
};

// True when the box is at least partly on the positive side of every plane (frustum culling).
inline bool TestPlanesAABB(const Plane* planes, int count, const Bounds& b) {
    for (int i = 0; i < count; ++i) {
        const Plane& p = planes[i];
        const float r = glm::dot(b.extents, glm::abs(p.normal));
        if (p.GetDistanceToPoint(b.center) < -r) return false;
    }
    return true;
}

}  // namespace gr
