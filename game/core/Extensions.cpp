#include "game/core/Extensions.h"

namespace gr {

Vector3 Extensions::GetScreenPosition(const UIRect& rect) { return GetScreenPosition(rect.WorldCorners()); }

Extensions::FrustumPlanes Extensions::PlanesFromViewProjection(const Matrix4& m) {
    auto row = [&](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    FrustumPlanes p{r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (Vector4& plane : p) {
        float len = glm::length(Vector3(plane));
        if (len > 0) plane /= len;
    }
    return p;
}

bool Extensions::IsObjectVisible(const FrustumPlanes& planes, const Vector3& mn, const Vector3& mx) {
    for (const Vector4& plane : planes) {
        Vector3 positive(plane.x >= 0 ? mx.x : mn.x, plane.y >= 0 ? mx.y : mn.y, plane.z >= 0 ? mx.z : mn.z);
        if (glm::dot(Vector3(plane), positive) + plane.w < 0) return false;
    }
    return true;
}

}  // namespace gr
