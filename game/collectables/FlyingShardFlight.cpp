// The flight of a dropped shard into its place in the puzzle (apart from the physics code: the
// camera and the physics headers cannot share a file).
#include "engine/core/Geometry.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "game/collectables/LootBoxField.h"

#include <algorithm>

namespace gr {

Node* LootBoxField::MainCameraNode() {
    Camera* c = Camera::Main();
    return c ? &c->node() : nullptr;
}

void FlyingShard::Start() {
    _mainCamera = Ref<Camera>(Camera::Main());
    StartRoutine(Flight());
}

// Scaling by the distance to the camera keeps the shard's apparent size steady: at half the
// distance it gets half the scale. The curve adds growth or shrinking over the shard's age.
void FlyingShard::LateUpdate() {
    _timerScale += Time::DeltaTime();
    Camera* camera = _mainCamera.Get();
    if (!camera) return;
    const float d = Math::Distance(node().Position(), camera->node().Position());
    node().SetLocalScale(Vector3(d * _size * sizeCurve.Evaluate(_timerScale)));
}

Routine FlyingShard::Flight() {
    Camera* camera = _mainCamera.Get();
    if (camera) node().SetParent(&camera->node(), true);
    Node* picture = shardPictureObj.Get();
    // Kept as the landing rotation in case the picture is destroyed during the flight.
    const Quaternion pieceRotation = picture ? picture->Rotation() : node().Rotation();
    // Colliders go off and the body turns kinematic before the first SetPosition, so physics
    // cannot push the shard off its path.
    BeginFlight();
    if (node().ChildCount() > 0) node().Child(0)->SetLayerRecursively(14);
    const Plane ground(Math::kUp, node().Position());
    float spin = -500.0f;
    const Vector2Int screen = Input::ScreenSize();
    const float nearClip = camera ? camera->nearClipPlane : 0.3f;
    const Vector3 start(0.9f * screen.x, 0.15f * screen.y, nearClip);
    for (float r = kFlightTime; r > 0; r -= Time::DeltaTime()) {
        camera = _mainCamera.Get();
        picture = shardPictureObj.Get();
        // Projected anew each frame, since both the camera and the picture can move. If either is
        // gone, the aim falls back to the start point near the lower right.
        const Vector3 end = camera && picture ? camera->WorldToScreenPoint(picture->Position()) : start;
        if (camera) {
            const Vector3 screenPoint = end + (start - end) * std::clamp(r / kFlightTime, 0.0f, 1.0f);
            const Ray ray = camera->ScreenPointToRay(Vector2(screenPoint.x, screenPoint.y));
            float enter = 0;
            if (ground.Raycast(ray, enter) && enter > 1) {
                const float a = Math::SmoothStep01(1.0f - r / kFlightTime);
                const float f = std::clamp(Math::LerpUnclamped(3 * Time::DeltaTime(), 1.0f, a), 0.0f, 1.0f);
                node().SetPosition(node().Position() + (ray.GetPoint(enter) - node().Position()) * f);
            }
        }
        // The shard spins for the first 0.7 seconds, then turns into the piece's rotation: at r =
        // 0.15 the blend is 0.5, at r = 0 it would be 1.
        if (r > 0.3f) node().Rotate(Math::kForward, spin * Time::DeltaTime(), Space::Self);
        else node().SetRotation(Math::Nlerp(node().Rotation(), picture ? picture->Rotation() : pieceRotation, (0.3f - r) / 0.3f));
        spin += 150.0f * Time::DeltaTime();
        co_await NextFrame();
    }
    // The event carries the piece index and goes out before the node is destroyed, even when no
    // camera was there to steer the flight.
    if (IntEvent* e = _OnShardComplete.Get()) e->Raise(shardId);
    GetWorld().Destroy(&node());
}

}  // namespace gr
