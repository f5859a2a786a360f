#include "game/collectables/UICurrenciesHandler.h"

#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/LevelManager.h"
#include "game/player/CharacterControll.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gr {

void UICurrencyPopup::SetValue(std::int32_t value) {
    if (Text* t = _valueLbl.Get()) t->text = std::to_string(value);
}

void UICurrencyPopup::Start() { _mainCamera = Ref<Camera>(Camera::Main()); }

void UICurrencyPopup::Update() {
    Camera* camera = _mainCamera.Get();
    if (!camera) return;
    node().SetRotation(camera->node().Rotation());
    KeepOnScreen(*camera);
}

// The number stays where it was won, but when the camera moves on (the character walks into the
// next field) it is held a margin inside the edge of the picture instead of sliding out of it. It
// moves at its own height over the ground: held at an edge it keeps its place and size in the
// picture as the camera travels, and it never sinks into the ground.
void UICurrencyPopup::KeepOnScreen(const Camera& camera) {
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return;
    Vector2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const Vector3& corner : rt->WorldCorners()) {
        const Vector3 v = camera.WorldToViewportPoint(corner);
        if (v.z <= 0) return;  // behind the camera: nothing to hold in view
        lo = glm::min(lo, Vector2(v));
        hi = glm::max(hi, Vector2(v));
    }
    // The same margin in pixels across and up the screen.
    const Vector2 margin(kScreenMargin, kScreenMargin * camera.Aspect());
    Vector2 shift(0);
    for (int axis = 0; axis < 2; ++axis) {
        if (hi[axis] - lo[axis] > 1 - 2 * margin[axis]) shift[axis] = 0.5f - (lo[axis] + hi[axis]) / 2;
        else if (lo[axis] < margin[axis]) shift[axis] = margin[axis] - lo[axis];
        else if (hi[axis] > 1 - margin[axis]) shift[axis] = 1 - margin[axis] - hi[axis];
    }
    if (shift == Vector2(0)) return;
    const Vector3 at = camera.WorldToViewportPoint(node().Position());
    const Vector2 target = Vector2(at) + shift;
    const Ray ray = camera.ViewportPointToRay(target);
    const float height = node().Position().y;
    const float along = std::abs(ray.direction.y) > 1e-4f ? (height - ray.origin.y) / ray.direction.y : -1;
    // Where the ray through the held place crosses its height; a camera looking level keeps the
    // depth it has instead.
    node().SetPosition(along > 0 ? ray.GetPoint(along) : camera.ViewportToWorldPoint(Vector3(target, at.z)));
}

void UICurrencyPopup::Show() {
    if (node().ActiveInHierarchy()) StartRoutine(ShowSequence());
}

Routine UICurrencyPopup::ShowSequence() {
    Text* label = _valueLbl.Get();
    // The label fades between its own colour and the same colour at zero alpha, so its tint is
    // kept.
    const Color c = label ? label->color : Color(1, 1, 1, 1);
    const Color c0(c.r, c.g, c.b, 0);
    for (float t = 0; t < 1;) {
        const float a = _alphaCurve.Evaluate(t);
        if (Image* icon = _sprite.Get()) icon->color = Color::LerpUnclamped(_transparentWhite, Color(1, 1, 1, 1), a);
        if ((label = _valueLbl.Get())) label->color = Color::LerpUnclamped(c0, c, a);
        // With the default 2.4 seconds, a frame of 0.24 seconds adds 0.1. A duration of zero or
        // less adds 1, which ends the loop after one frame and avoids the division.
        t += _popUpDuration > 0 ? Time::DeltaTime() / _popUpDuration : 1.0f;
        co_await NextFrame();
    }
    GetWorld().Destroy(&node());
}

void UICurrenciesHandler::SpawnPopup(std::int32_t value) {
    Template* tpl = _popup.Get();
    if (!tpl) return;
    Node* popup = GetWorld().Instantiate(*tpl, &node());
    LevelManager* manager = LevelManager::Instance();
    CharacterControll* character = manager ? manager->Character.Get() : nullptr;
    popup->SetPosition((character ? character->node().Position() : node().Position()) + _offset);
    if (auto* p = popup->GetComponent<UICurrencyPopup>()) {
        p->SetValue(value);
        p->Show();
    }
}

}  // namespace gr
