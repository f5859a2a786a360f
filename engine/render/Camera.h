#pragma once
// Camera: draws the renderers whose layer is in its culling mask, into the screen or a target
// texture, in depth order (lower first). It looks along its node's +z with +y up. Screen points
// are pixels with the origin bottom-left; viewport points run 0..1. The z of a screen or
// viewport point is the distance in front of the camera along its forward axis.
#include "engine/core/Geometry.h"
#include "engine/core/Rect.h"
#include "engine/render/Color.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"

#include <array>
#include <cstdint>
#include <functional>

namespace gr {

enum class CameraClearFlags { SolidColor, Depth, Nothing };

class Camera final : public Component {
public:
    bool orthographic = false;
    float fieldOfView = 60.0f;     // vertical, degrees
    float orthographicSize = 5.0f; // half the view height, world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;
    std::uint32_t cullingMask = 0xFFFFFFFFu;  // bit n: layer n
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.49f, 0.73f, 0.93f, 1.0f};
    RenderTexturePtr targetTexture;  // nullptr: the screen
    Rect rect{0, 0, 1, 1};           // viewport on the screen, normalised
    // Runs right after this camera drew (blits on its target, for example).
    std::function<void(Camera&)> onPostRender;
    // When set on a camera with a target texture, runs after the camera drew: `source` holds
    // what it drew (a temporary copy) and the hook writes the final image to `destination` (the
    // target), e.g. through a fading material. Ignored for cameras drawing to the screen.
    std::function<void(RenderTexture& source, RenderTexture* destination)> onRenderImage;

    // The first active, enabled camera tagged "MainCamera", or nullptr.
    static Camera* Main();
    // Every active and enabled camera, lowest depth first (equal depths keep creation order).
    static std::vector<Camera*> AllCameras();

    int PixelWidth() const;
    int PixelHeight() const;
    // Where the camera's viewport starts, in screen pixels (0, 0 for a target texture).
    Vector2 ScreenOrigin() const;
    float Aspect() const;
    Matrix4 ViewMatrix() const;        // world to camera space (+z forward)
    Matrix4 ProjectionMatrix() const;  // camera space to clip space (-1..1 in x, y, z)
    Matrix4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    // The same two for many points while the camera and the screen stay as they are: the
    // matrices and the viewport are worked out once (the points come out exactly the same).
    struct ScreenMapping {
        Matrix4 view{1}, projection{1};
        float originX = 0, originY = 0, width = 1, height = 1;
        Vector3 WorldToViewportPoint(const Vector3& world) const;
        Vector3 WorldToScreenPoint(const Vector3& world) const;
    };
    ScreenMapping GetScreenMapping() const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // A ray from the near plane through the screen point.
    Ray ScreenPointToRay(const Vector2& screen) const;
    Ray ViewportPointToRay(const Vector2& viewport) const;
    // Left, right, bottom, top, near, far; normals point into the frustum.
    std::array<Plane, 6> FrustumPlanes() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace gr
