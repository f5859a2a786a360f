/*
 * Puts a number over the character, or over the handler's own node when there is no character, and
 * lets it fade out. SpawnPopup creates the popup under this node, places it, sets its value and
 * starts the fade. From then on the popup runs by itself: it copies the camera's rotation on each
 * update and destroys its own node at the end.
 */
#include "game/collectables/UICurrenciesHandler.h"

#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/core/LevelManager.h"
#include "game/player/CharacterControll.h"

namespace gr {

void UICurrencyPopup::SetValue(std::int32_t value) {
    if (Text* t = _valueLbl.Get()) t->text = std::to_string(value);
}

void UICurrencyPopup::Start() { _mainCamera = Ref<Camera>(Camera::Main()); }

void UICurrencyPopup::Update() {
    Camera* camera = _mainCamera.Get();
    if (!camera) return;
    node().SetRotation(camera->node().Rotation());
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
