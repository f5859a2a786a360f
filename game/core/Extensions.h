#pragma once
// Small numeric and screen-space helpers used across the game.
#include "engine/core/Math.h"
#include "game/core/UIElementRegistry.h"

#include <array>

namespace gr {

class Extensions {
public:
    // (1 - t)·a + b·t; t is not clamped.
    static float Lerp(float a, float b, float t) { return (1 - t) * a + b * t; }
    // (v - a) / (b - a); not clamped, and a == b divides by zero.
    static float InverseLerp(float a, float b, float v) { return (v - a) / (b - a); }
    // value taken from [inputMin, inputMax] to [outputMin, outputMax], not clamped.
    static float Remap(float value, float inputMin, float inputMax, float outputMin, float outputMax) {
        float t = (value - inputMin) / (inputMax - inputMin);
        return (1 - t) * outputMin + t * outputMax;
    }

    // The world-space centre of a user-interface rectangle: the midpoint of its bottom-left and
    // top-right corners. Flying pickups aim at it.
    static Vector3 GetScreenPosition(const UIRect& rect);
    static Vector3 GetScreenPosition(const UIRect::Corners& corners) { return (corners[0] + corners[2]) * 0.5f; }

    // Frustum planes as (normal, d), a point p inside when dot(normal, p) + d >= 0, in the order
    // left, right, bottom, top, near, far, taken from a view-projection matrix.
    using FrustumPlanes = std::array<Vector4, 6>;
    static FrustumPlanes PlanesFromViewProjection(const Matrix4& viewProjection);
    // True when the axis-aligned box touches the frustum (the box is tested against each plane
    // with its corner farthest along the plane's normal). The renderer-level visibility test
    // feeds a camera's planes and a renderer's world bounds into this.
    static bool IsObjectVisible(const FrustumPlanes& planes, const Vector3& boundsMin, const Vector3& boundsMax);
};

}  // namespace gr
