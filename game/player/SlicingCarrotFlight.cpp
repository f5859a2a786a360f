// The reassembled carrot's flight to the vegetable counter (apart from the physics code: the
// camera and the physics headers cannot share a file).
#include "engine/core/Geometry.h"
#include "engine/core/RunReport.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "game/core/Extensions.h"
#include "game/core/LevelManager.h"
#include "game/player/CuttableProps.h"

#include <algorithm>

namespace gr {

// Slides a point across the screen from the side opposite the counter to the counter itself,
// projects it onto the ground plane and lets the slices chase that ground point while they shrink.
// The carrot is counted when the time is up.
Routine SlicingCarrot::Flight() {
    co_await Seconds(0.1f);
    Node* holder = _slicesTarget.Get();
    // Leaving here skips both the count and the removal of this node.
    if (!holder) co_return;
    const Plane ground(Math::kUp, Vector3(0));
    holder->SetLayerRecursively(kFlightLayer);
    LevelManager* manager = LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance();
    const Vector2Int screen = Input::ScreenSize();
    if (!_mainCamera) _mainCamera = Ref<Camera>(Camera::Main());
    Camera* camera = _mainCamera.Get();
    const float nearClip = camera ? camera->nearClipPlane : 0.3f;
    RectTransform* counter = manager ? manager->GetCollectableUIRect(CollectableType::Vegetable) : nullptr;
    const bool counterOnLeft = counter && counter->anchorMin.x == 0;
    // With a screen 1080 wide and a counter anchored left, the flight starts at x = 1080, halfway
    // up.
    const Vector3 start(counterOnLeft ? static_cast<float>(screen.x) : 0.0f, screen.y * 0.5f, nearClip);
    // Taken once, from the frame at the start: at 0.02 s the slices first close 4 % of the gap per
    // frame, and the share rises to 1 as the flight ends.
    float follow = 2 * Time::DeltaTime();
    for (float r = kFlightTime; r > 0; r -= Time::DeltaTime()) {
        const float k = std::clamp(r / kFlightTime, 0.0f, 1.0f);
        const float a = Math::SmoothStep01(1.0f - k);
        // The counter may move (it slides in): its place is read again every frame.
        Vector3 end = start;
        // Once the counter is gone it stays null, and the end falls back to the start point for
        // the remaining frames.
        if (counter && (manager = LevelManager::Instance()) && (counter = manager->GetCollectableUIRect(CollectableType::Vegetable))) {
            end = Extensions::GetScreenPosition(*counter);
            end.z = nearClip;
        }
        camera = _mainCamera.Get();
        // Read again because either one may have been destroyed while the routine was waiting.
        if ((holder = _slicesTarget.Get()) && camera) {
            const Vector3 screenPoint = end + (start - end) * k;
            const Ray ray = camera->ScreenPointToRay(Vector2(screenPoint.x, screenPoint.y));
            float enter = 0;
            // A ground hit within 1 unit of the ray's start is ignored, and the slices hold their
            // place for that frame.
            if (ground.Raycast(ray, enter) && enter > 1) {
                const Vector3 target = ray.GetPoint(enter);
                const float f = std::clamp(Math::LerpUnclamped(follow, 1.0f, a), 0.0f, 1.0f);
                holder->SetPosition(holder->Position() + (target - holder->Position()) * f);
            }
            holder->SetLocalScale(Vector3(1.0f - 0.5f * a));
        }
        co_await NextFrame();
    }
    if (!LevelManager::IsShuttingDown())
        if (LevelManager* lm = LevelManager::Instance()) lm->CollectItem(CollectableType::Vegetable, 1);
    RunReport::Increment("carrots");
    GetWorld().Destroy(&node());
}

}  // namespace gr
