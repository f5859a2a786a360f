/*
 * Run replaces any flash under way with a routine that hands one curve sample a frame to Show,
 * which sets intensity and colour together.
 */
#include "game/ui/LightSplash.h"

#include "engine/render/Light.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"

namespace gr {

void LightSplash::Start() {
    if (!_light) _light = Ref<Light>(GetComponent<Light>());
}

void LightSplash::Run() {
    StopRoutine(_flash);
    _flash = StartRoutine(Flash());
}

void LightSplash::Show(float intensity) {
    Light* l = _light.Get();
    if (!l) return;
    l->intensity = intensity;
    // Intensity 1.5 gives a factor of 0.5, halfway from white to _color.
    l->color = Color::Lerp(Colors::kWhite, _color, Math::Clamp01(intensity - 1));
}

Routine LightSplash::Flash() {
    const float duration = _curve.LastTime();
    for (float t = 0; t < duration; t += Time::DeltaTime()) {
        Show(_curve.Evaluate(t));
        co_await NextFrame();
    }
    // Whatever the curve ends on, the light is left plain white.
    if (Light* l = _light.Get()) {
        l->color = Colors::kWhite;
        l->intensity = 1;
    }
}

}  // namespace gr
