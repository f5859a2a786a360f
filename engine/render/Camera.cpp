/*
 * Registers cameras with the render system while they are enabled and converts points between
 * world, viewport and screen space. World points go through the view and projection matrices to
 * viewport coordinates, then are scaled by the pixel size and shifted by the viewport's corner.
 * The way back undoes that scaling and rebuilds the point from the field of view or orthographic
 * size, without inverting a matrix. Nothing is cached, so results follow the node's pose, the
 * camera's fields and the screen size at the time of the call.
 */
#include "engine/render/Camera.h"

#include "engine/render/RenderSystem.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

#include <glm/gtc/matrix_transform.hpp>

namespace gr {

Camera* Camera::Main() {
    World* w = World::Current();
    if (!w) return nullptr;
    auto* rs = w->GetSystem<RenderSystem>();
    if (!rs) return nullptr;
    for (Camera* c : rs->Cameras())
        if (c->GetNode()->tag == "MainCamera") return c;
    return nullptr;
}

std::vector<Camera*> Camera::AllCameras() {
    World* w = World::Current();
    auto* rs = w ? w->GetSystem<RenderSystem>() : nullptr;
    return rs ? rs->Cameras() : std::vector<Camera*>{};
}

void Camera::OnEnable() { GetWorld().System<RenderSystem>().Add(this); }
void Camera::OnDisable() {
    // The render system may be absent here, so it is looked up by pointer, unlike in OnEnable.
    if (auto* rs = GetWorld().GetSystem<RenderSystem>()) rs->Remove(this);
}

int Camera::PixelWidth() const {
    if (targetTexture) return targetTexture->Width();
    // Rounds to the nearest pixel: 1281 * 0.5 gives 641. The minimum of 1 keeps Aspect and
    // ScreenToViewportPoint from dividing by zero on an empty screen or rect.
    return std::max(1, static_cast<int>(GetWorld().GetInput().screenSize.x * rect.width + 0.5f));
}

int Camera::PixelHeight() const {
    if (targetTexture) return targetTexture->Height();
    return std::max(1, static_cast<int>(GetWorld().GetInput().screenSize.y * rect.height + 0.5f));
}

Vector2 Camera::ScreenOrigin() const {
    // A target texture is drawn whole; on the screen the viewport starts at rect's corner.
    if (targetTexture) return Vector2(0.0f);
    const auto screen = GetWorld().GetInput().screenSize;
    return Vector2(rect.x * screen.x, rect.y * screen.y);
}

float Camera::Aspect() const { return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight()); }

Matrix4 Camera::ViewMatrix() const {
    const Node* n = GetNode();
    // The node's scale is left out, so distances in camera space stay in world units.
    Matrix4 m = glm::translate(Matrix4(1.0f), n->Position()) * glm::mat4_cast(n->Rotation());
    return glm::inverse(m);
}

Matrix4 Camera::ProjectionMatrix() const {
    const float n = std::max(1e-4f, nearClipPlane);
    // Keeps the depth range from collapsing: near 0 and far 0 become 0.0001 and 0.0011.
    const float f = std::max(n + 1e-3f, farClipPlane);
    if (orthographic) {
        const float h = orthographicSize, w = h * Aspect();
        return glm::orthoLH_NO(-w, w, -h, h, n, f);
    }
    return glm::perspectiveLH_NO(fieldOfView * Math::kDeg2Rad, Aspect(), n, f);
}

Vector3 Camera::ScreenMapping::WorldToViewportPoint(const Vector3& world) const {
    const Vector4 viewPos = view * Vector4(world, 1.0f);
    const Vector4 clip = projection * viewPos;
    // Avoids dividing by zero for points in the camera's plane. Behind a perspective camera w is
    // negative, which mirrors x and y, so callers must check that z is positive.
    const float w = std::abs(clip.w) < 1e-12f ? 1e-12f : clip.w;
    return Vector3(clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, viewPos.z);
}

Vector3 Camera::ScreenMapping::WorldToScreenPoint(const Vector3& world) const {
    const Vector3 v = WorldToViewportPoint(world);
    return Vector3(originX + v.x * width, originY + v.y * height, v.z);
}

Camera::ScreenMapping Camera::GetScreenMapping() const {
    ScreenMapping m;
    m.view = ViewMatrix();
    m.projection = ProjectionMatrix();
    const Vector2 origin = ScreenOrigin();
    m.originX = origin.x;
    m.originY = origin.y;
    m.width = static_cast<float>(PixelWidth());
    m.height = static_cast<float>(PixelHeight());
    return m;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    ScreenMapping m;
    m.view = ViewMatrix();
    m.projection = ProjectionMatrix();
    return m.WorldToViewportPoint(world);
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
    const Vector2 origin = ScreenOrigin();
    return Vector3(origin.x + v.x * PixelWidth(), origin.y + v.y * PixelHeight(), v.z);
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
    const Vector2 origin = ScreenOrigin();
    return Vector3((s.x - origin.x) / PixelWidth(), (s.y - origin.y) / PixelHeight(), s.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
    // For example, with a 60 degree field of view, aspect 2 and v = (1, 0.5, 10), ndc is (1, 0), t
    // is about 0.577 and local is about (11.55, 0, 10). In perspective, z = 0 gives the camera's
    // position whatever x and y are.
    const float ndcX = v.x * 2.0f - 1.0f, ndcY = v.y * 2.0f - 1.0f;
    Vector3 local;
    if (orthographic) {
        local = Vector3(ndcX * orthographicSize * Aspect(), ndcY * orthographicSize, v.z);
    } else {
        const float t = std::tan(fieldOfView * 0.5f * Math::kDeg2Rad);
        local = Vector3(ndcX * t * Aspect() * v.z, ndcY * t * v.z, v.z);
    }
    return GetNode()->Position() + GetNode()->Rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

Ray Camera::ViewportPointToRay(const Vector2& v) const {
    const Vector3 a = ViewportToWorldPoint(Vector3(v, nearClipPlane));
    // A second point one unit deeper gives the direction in both projections: parallel to forward
    // when orthographic, spreading from the camera in perspective.
    const Vector3 b = ViewportToWorldPoint(Vector3(v, nearClipPlane + 1.0f));
    return Ray(a, b - a);
}

Ray Camera::ScreenPointToRay(const Vector2& s) const {
    const Vector3 v = ScreenToViewportPoint(Vector3(s, 0));
    return ViewportPointToRay(Vector2(v));
}

std::array<Plane, 6> Camera::FrustumPlanes() const {
    const Matrix4 m = ViewProjection();
    // glm matrices are indexed column first, so a row takes one element from each column.
    auto row = [&](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // A point is inside when -w <= x, y, z <= w in clip space; each bound, such as w + x >= 0, is
    // a plane in world space.
    const Vector4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    std::array<Plane, 6> out;
    for (int i = 0; i < 6; ++i) {
        const Vector3 n(raw[i]);
        const float len = std::sqrt(glm::dot(n, n));
        // Normal and offset are divided by the same length, which keeps the plane in place and
        // makes its distances world units.
        out[i] = len > 0 ? Plane(n / len, raw[i].w / len) : Plane(n, raw[i].w);
    }
    return out;
}

}  // namespace gr
