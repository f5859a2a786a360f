#pragma once
// The world's conventions, kept in one place: y up, ground at y = 0, +x right, +z forward
// (left-handed). A positive turn about y turns +z toward +x. Angles at the API are degrees
// unless a name says otherwise.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <cmath>

namespace gr {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Vector2Int = glm::ivec2;
using Vector3Int = glm::ivec3;
using Quaternion = glm::quat;  // glm stores (w, x, y, z); construct with Quaternion(w, x, y, z)
using Matrix4 = glm::mat4;

namespace Math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline constexpr float kEpsilon = 1e-5f;

inline constexpr Vector3 kRight{1, 0, 0};
inline constexpr Vector3 kUp{0, 1, 0};
inline constexpr Vector3 kForward{0, 0, 1};
inline const Quaternion kIdentity{1, 0, 0, 0};

inline float Clamp01(float t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Clamp01(t); }
inline Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
inline Vector2 Lerp(const Vector2& a, const Vector2& b, float t) { return a + (b - a) * Clamp01(t); }
// Where `v` lies between a and b, clamped to 0..1; 0 when a == b.
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
// Equality within a relative tolerance (and an absolute one near zero).
inline bool Approximately(float a, float b) {
    float d = std::fabs(a - b), m = std::fmax(std::fabs(a), std::fabs(b));
    return d <= std::fmax(1e-6f * m, 8 * 1.17549435e-38f);
}
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
// t wrapped into 0..length (length > 0).
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
// t bounced back and forth between 0 and length.
inline float PingPong(float t, float length) { t = Repeat(t, length * 2.0f); return length - std::fabs(t - length); }
// Shortest difference from angle `current` to `target`, degrees -180..180.
inline float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}
// Lerp between angles the short way round, t clamped to 0..1.
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
// 3t^2 - 2t^3 with t clamped to 0..1: the easing of every eased animation.
inline float SmoothStep01(float t) { t = Clamp01(t); return t * t * (3.0f - 2.0f * t); }

inline float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }
inline float Magnitude(const Vector3& v) { return std::sqrt(glm::dot(v, v)); }
inline float Distance(const Vector3& a, const Vector3& b) { return Magnitude(a - b); }

// Approximate zero: squared length below 1e-10 (a direction this short has no usable heading).
inline bool IsNearlyZero(const Vector3& v, float sqrEpsilon = 1e-10f) { return glm::dot(v, v) < sqrEpsilon; }
inline bool IsNearlyZero(const Vector2& v, float sqrEpsilon = 1e-10f) { return glm::dot(v, v) < sqrEpsilon; }
// Normalise that gives zero for a (nearly) zero vector instead of NaN.
inline Vector3 SafeNormalize(const Vector3& v) { return IsNearlyZero(v) ? Vector3(0) : v / std::sqrt(glm::dot(v, v)); }
inline Vector2 SafeNormalize(const Vector2& v) { return IsNearlyZero(v) ? Vector2(0) : v / std::sqrt(glm::dot(v, v)); }

// Rotation of `angleDeg` degrees about `axis` (positive about y turns +z toward +x).
inline Quaternion AngleAxis(float angleDeg, const Vector3& axis) {
    return glm::angleAxis(angleDeg * kDeg2Rad, SafeNormalize(axis));
}

// Rotation applying z (roll), then x (pitch), then y (yaw), angles in degrees.
inline Quaternion Euler(float x, float y, float z) {
    return AngleAxis(y, kUp) * AngleAxis(x, kRight) * AngleAxis(z, kForward);
}
inline Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }

// The Euler angles (degrees, each in 0..360) that Euler() turns back into `q`.
Vector3 EulerAngles(const Quaternion& q);

// Rotation whose +z looks along `forward` with +y as close to `up` as possible. A zero
// forward gives `fallback` (the caller's current rotation).
Quaternion LookRotation(const Vector3& forward, const Vector3& up = kUp, const Quaternion& fallback = Quaternion(1, 0, 0, 0));

// Rotation that turns direction `from` onto `to`.
Quaternion FromToRotation(const Vector3& from, const Vector3& to);

// Normalised linear and spherical interpolation, factor clamped to 0..1.
Quaternion Nlerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
// Turn from `from` toward `to` by at most `maxDegrees`.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
float Angle(const Quaternion& a, const Quaternion& b);

// Unsigned angle between two directions, degrees 0..180.
float Angle(const Vector3& from, const Vector3& to);
// Signed angle from `from` to `to` about `axis`, degrees -180..180.
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);
float MoveTowards(float current, float target, float maxDelta);
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& normal);

// Rounds halves to the nearest even integer (2.5 -> 2, 3.5 -> 4).
int RoundToInt(float v);
int FloorToInt(float v);
int CeilToInt(float v);

}  // namespace Math
}  // namespace gr
