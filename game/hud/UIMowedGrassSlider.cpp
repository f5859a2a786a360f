/*
 * Feeds two sliders from the current field's GrassLeft. The mowed bar shows 1 minus that value, so
 * 0.25 left reads 0.75. After a completion _isTransition takes the bar away from Update until
 * Transition has run it down.
 */
#include "game/hud/UIMowedGrassSlider.h"

#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/ui/Selectable.h"
#include "game/core/LevelManager.h"
#include "game/grass/FieldData.h"
#include "game/ui/UIEasing.h"

namespace gr {

namespace {
FieldData* Current() {
    LevelManager* m = LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance();
    return m ? m->CurrentField() : nullptr;
}
}  // namespace

void UIMowedGrassSlider::Start() { _slider = Ref<Slider>(GetComponentInChildren<Slider>(true)); }

void UIMowedGrassSlider::Update() {
    if (_isTransition) return;
    Slider* s = _slider.Get();
    FieldData* f = Current();
    if (s && f) s->SetValueWithoutNotify(1.0f - f->GrassLeft);
}

void UIMowedGrassSlider::OnFieldCompleted(std::int32_t) {
    if (Slider* s = _slider.Get()) s->SetValueWithoutNotify(1);
    _isTransition = true;
    // No routine is started on an inactive node, so the flag is cleared here; otherwise Update
    // would stay shut out.
    if (node().ActiveInHierarchy()) StartRoutine(Transition());
    else _isTransition = false;
}

Routine UIMowedGrassSlider::Transition() {
    // Real time: with the default delay the bar stays full for 2 seconds, then eases down over 1.
    co_await RealSeconds(2 * _delayDuration);
    const float d = _delayDuration;
    for (float t = d; t > 0; t -= Time::UnscaledDeltaTime()) {
        if (Slider* s = _slider.Get()) s->SetValueWithoutNotify(Math::SmoothStep01(t / d));
        co_await NextFrame();
    }
    _isTransition = false;
}

void UIGrassLeft::Start() {
    _slider = Ref<Slider>(GetComponent<Slider>());
    if (FieldData* f = Current()) _fieldData = Ref<FieldData>(f);
}

void UIGrassLeft::Update() {
    Slider* s = _slider.Get();
    FieldData* f = Current();
    if (s && f) s->SetValueWithoutNotify(f->GrassLeft);
}

}  // namespace gr
