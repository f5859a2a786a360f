/*
 * Works out where a ray enters a box, which point of a rotated box is nearest, and which planes
 * bound a view volume.
 */
#include "engine/core/Geometry.h"

#include <algorithm>
#include <limits>

namespace gr {

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
    // Slabs: the ray is inside the box between the latest entry and the earliest exit.
    float tMin = 0.0f, tMax = std::numeric_limits<float>::infinity();
    const Vector3 lo = Min(), hi = Max();
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to these two faces never crosses them, so only its origin decides;
        // dividing by a near-zero direction could give NaN.
        if (std::fabs(ray.direction[i]) < 1e-12f) {
            if (ray.origin[i] < lo[i] || ray.origin[i] > hi[i]) return false;
            continue;
        }
        float t0 = (lo[i] - ray.origin[i]) / ray.direction[i];
        float t1 = (hi[i] - ray.origin[i]) / ray.direction[i];
        if (t0 > t1) std::swap(t0, t1);
        tMin = std::max(tMin, t0);
        tMax = std::min(tMax, t1);
        // With x faces at -1 and 1, origin x -3 and direction +x, entry is 2 and exit 4. A box
        // behind the origin has a negative exit and fails here, since tMin starts at 0.
        if (tMin > tMax) return false;
    }
    distance = tMin;
    return true;
}

namespace Geometry {

Vector3 ClosestPointOnBox(const Vector3& p, const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation) {
    const Vector3 local = glm::inverse(rotation) * (p - center);
    return center + rotation * glm::clamp(local, -halfExtents, halfExtents);
}

std::array<Plane, 6> FrustumPlanes(const Matrix4& m) {
    // Rows of the matrix (glm is column-major: m[col][row]).
    auto row = [&](int r) { return Vector4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const Vector4 eq[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    std::array<Plane, 6> planes;
    for (int i = 0; i < 6; ++i) {
        const Vector3 n(eq[i]);
        const float len = Math::Magnitude(n);
        // Scaling w along with the normal leaves the plane where it was: (0, 0, 2, 4) becomes
        // normal (0, 0, 1), distance 2.
        planes[i] = len > 0 ? Plane(n / len, eq[i].w / len) : Plane(n, eq[i].w);
    }
    return planes;
}

}  // namespace Geometry
}  // namespace gr
