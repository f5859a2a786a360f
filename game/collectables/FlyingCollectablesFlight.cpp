// The flight of a pickup to its counter (kept apart from the physics code: the camera and the
// physics headers cannot share a file).
#include "engine/core/Geometry.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "game/collectables/FlyingCollectables.h"
#include "game/core/Extensions.h"
#include "game/core/LevelManager.h"

#include <algorithm>

namespace gr {

namespace {
void SetLayerRecursive(Node& n, int layer) {
    n.SetLayer(layer);
    for (auto& c : n.Children()) SetLayerRecursive(*c, layer);
}
}  // namespace

void FlyingCollectables::FindCamera() { _mainCamera = Ref<Camera>(Camera::Main()); }

// Both the fall check in Update and the end of Flight come here, hence the test for a node that is
// already destroyed.
void FlyingCollectables::DestroySelf() {
    if (!node().IsDestroyed()) GetWorld().Destroy(&node());
}

Routine FlyingCollectables::Flight() {
    if (VoidEvent* e = _interact.Get()) e->Raise(Void{});
    if (Node* star = _star.Get()) SetLayerRecursive(*star, kOverlayLayer);
    // The hop goes on under physics for these 0.7 to 1.2 seconds; only afterwards does the body
    // become kinematic, so that physics no longer competes with SetPosition.
    co_await Seconds(0.7f + Random::Global().Range(0.0f, 0.5f));

    SetKinematic(true);
    // The plane is fixed at the height reached when the wait ends, so the whole flight stays level
    // while the screen point moves.
    const Plane ground(Math::kUp, node().Position());
    LevelManager* manager = LevelManager::Instance();
    RectTransform* counter = manager ? manager->GetCollectableUIRect(_type) : nullptr;
    const Vector2Int screen = Input::ScreenSize();
    Camera* camera = _mainCamera.Get();
    if (!camera) camera = Camera::Main();
    const float nearClip = camera ? camera->nearClipPlane : 0.3f;
    const bool counterOnLeft = counter && counter->anchorMin.x == 0;
    const Vector3 start(counterOnLeft ? static_cast<float>(screen.x) : 0.0f, screen.y * 0.5f, nearClip);
    Vector3 end = start;
    if (counter) {
        end = Extensions::GetScreenPosition(*counter);
        end.z = nearClip;
    }
    // r counts down, so k runs from 1 to 0 and carries the screen point from start to end, while a
    // eases from 0 to 1.
    for (float r = kFlightTime; r > 0; r -= Time::DeltaTime()) {
        const float k = std::clamp(r, 0.0f, 1.0f);
        const float a = Math::SmoothStep01(1.0f - r / kFlightTime);
        camera = _mainCamera.Get();
        if (camera) {
            const Vector3 screenPoint = end + (start - end) * k;
            const Ray ray = camera->ScreenPointToRay(Vector2(screenPoint.x, screenPoint.y));
            float enter = 0;
            // A ray that misses the plane or meets it within one unit moves nothing this frame,
            // but the time still runs.
            if (ground.Raycast(ray, enter) && enter > 1) {
                const Vector3 target = ray.GetPoint(enter);
                const float f = std::clamp(Math::LerpUnclamped(4 * Time::DeltaTime(), 1.0f, a), 0.0f, 1.0f);
                node().SetPosition(node().Position() + (target - node().Position()) * f);
                node().SetLocalScale(Vector3(1 - 0.25f * a));
            }
        }
        co_await NextFrame();
    }
    // The manager is looked up again because frames have passed since the first lookup. The credit
    // does not depend on a camera or a counter having been found.
    if ((manager = LevelManager::Instance())) manager->CollectItem(_type, amount);
    DestroySelf();
}

}  // namespace gr
