#pragma once
// Easing shared by the user interface: a × (1 − s) + b × s with s the smooth step of t clamped
// to 0..1. Fades count a remaining time r from the duration d down and use t = r / d, so the
// first frame shows t = 1; the loop ends on the first frame with r no longer above 0, and the
// caller then sets the end value exactly.
#include "engine/core/Math.h"

namespace gr::UIEasing {

inline float SmoothStep(float a, float b, float t) {
    const float s = Math::SmoothStep01(t);
    return a * (1 - s) + b * s;
}
inline Vector2 SmoothStep(const Vector2& a, const Vector2& b, float t) {
    const float s = Math::SmoothStep01(t);
    return a * (1 - s) + b * s;
}
inline Vector3 SmoothStep(const Vector3& a, const Vector3& b, float t) {
    const float s = Math::SmoothStep01(t);
    return a * (1 - s) + b * s;
}

}  // namespace gr::UIEasing
