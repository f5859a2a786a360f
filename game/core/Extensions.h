#pragma once
// Small numeric and screen-space helpers used across the game.
#include "engine/core/Math.h"

#include <array>


namespace gr {

class Camera;
class Renderer;
class RectTransform;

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
    static Vector3 GetScreenPosition(const RectTransform& rect);
    static Vector3 GetScreenPosition(const std::array<Vector3, 4>& corners) { return (corners[0] + corners[2]) * 0.5f; }

    // True when the renderer's world bounds touch the camera's view frustum (the six frustum
    // planes against the axis-aligned box).
    static bool IsObjectVisible(const Camera& camera, const Renderer& renderer);
};

}  // namespace gr
