#include "engine/core/Math.h"

#include <algorithm>

namespace gr::Math {

Vector3 EulerAngles(const Quaternion& qIn) {
    // Inverse of Euler(): q = Ry * Rx * Rz. With m[col][row], the forward column is
    // (cos x sin y, -sin x, cos x cos y) and the up-components of right and up are
    // (sin z cos x, cos z cos x).
    Quaternion q = glm::normalize(qIn);
    glm::mat3 m = glm::mat3_cast(q);
    const float cosX = std::sqrt(m[2][0] * m[2][0] + m[2][2] * m[2][2]);
    // atan2 keeps the pitch precise near +-90 degrees, where asin loses it.
    float x = std::atan2(-m[2][1], cosX);
    float y, z;
    if (cosX > 1e-4f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis, so the roll is
        // folded into the yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    auto wrap = [](float rad) {
        float d = rad * kRad2Deg;
        d = std::fmod(d, 360.0f);
        if (d < 0) d += 360.0f;
        if (d >= 360.0f) d -= 360.0f;
        return d;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up, const Quaternion& fallback) {
    if (IsNearlyZero(forward)) return fallback;
    Vector3 f = glm::normalize(forward);
    Vector3 r = glm::cross(up, f);
    if (IsNearlyZero(r)) {
        // forward parallel to up: pick any right vector perpendicular to forward
        r = glm::cross(std::fabs(f.y) < 0.9f ? kUp : kRight, f);
    }
    r = glm::normalize(r);
    Vector3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 a = SafeNormalize(from), b = SafeNormalize(to);
    if (IsNearlyZero(a) || IsNearlyZero(b)) return kIdentity;
    float d = glm::dot(a, b);
    if (d > 0.999999f) return kIdentity;
    if (d < -0.999999f) {
        Vector3 axis = glm::cross(kRight, a);
        if (IsNearlyZero(axis)) axis = glm::cross(kUp, a);
        return glm::angleAxis(kPi, glm::normalize(axis));
    }
    return glm::normalize(glm::rotation(a, b));
}

Quaternion Nlerp(const Quaternion& a, const Quaternion& b, float t) {
    t = Clamp01(t);
    Quaternion bb = glm::dot(a, b) < 0 ? -b : b;
    Quaternion r(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t);
    float len = std::sqrt(glm::dot(r, r));
    return len < 1e-12f ? a : r / len;
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::normalize(glm::slerp(a, b, Clamp01(t)));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle <= 0.0f) return to;
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

float Angle(const Vector3& from, const Vector3& to) {
    float denom = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
    if (denom < 1e-15f) return 0;
    float d = Clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(d) * kRad2Deg;
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    float a = Angle(from, to);
    Vector3 c = glm::cross(from, to);
    return glm::dot(axis, c) < 0 ? -a : a;
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
    Vector3 d = target - current;
    float len = Magnitude(d);
    if (len <= maxDelta || len == 0.0f) return target;
    return current + d / len * maxDelta;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& normal) {
    float sq = SqrMagnitude(normal);
    if (sq < 1e-15f) return v;
    return v - normal * (glm::dot(v, normal) / sq);
}

int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }  // default rounding: half to even
int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }

}  // namespace gr::Math
