/*
 * Animates a light beam through its texture: opening the door slides the offset to zero, after
 * which the scale pulses until the door closes. The routines only change the two stored values,
 * and Apply copies them to the material.
 */
#include "game/ui/BeamLightHandler.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"

namespace gr {

void BeamLightHandler::Start() {
    if (!_meshRenderer) _meshRenderer = Ref<MeshRenderer>(GetComponent<MeshRenderer>());
    _offset = _initialOffset;
    _scale = _initialScale;
    Apply();
}

void BeamLightHandler::Apply() {
    MeshRenderer* r = _meshRenderer.Get();
    if (!r) return;
    if (MaterialPtr m = r->GetMaterial()) {
        m->SetTextureOffset("_MainTex", _offset);
        m->SetTextureScale("_MainTex", _scale);
    }
}

void BeamLightHandler::OnDoorOpening() {
    // A fade still running is stopped first, or two would write the same offset.
    StopRoutine(_unhide);
    _unhide = StartRoutine(Unhide());
}

void BeamLightHandler::OnDoorClosing() {
    StopRoutine(_pulse);
    _pulsing = false;
    _offset = _initialOffset;
    _scale = _initialScale;
    Apply();
}

Routine BeamLightHandler::Unhide() {
    const float d = _fadeTime;
    // Unscaled time keeps the fade going while the game's time is slowed or stopped; the pulse
    // uses scaled time.
    for (float r = d; r > 0; r -= Time::UnscaledDeltaTime()) {
        const float k = Math::Clamp01(Math::LerpUnclamped(1.0f, 0.0f, Math::SmoothStep01(r / d)));
        _offset = _initialOffset + (Vector2(0) - _initialOffset) * k;
        Apply();
        co_await NextFrame();
    }
    StopRoutine(_pulse);
    _pulse = StartRoutine(Pulse());
}

Routine BeamLightHandler::Pulse() {
    _pulsing = true;
    // Starting at -0.5 puts the sine near its lowest point, so the pulse begins almost at the
    // initial scale without a jump. One cycle takes about 2.1 seconds.
    for (float u = -0.5f;; u += Time::DeltaTime()) {
        const float k = Math::Clamp01(0.5f + 0.5f * std::sin(3 * u));
        _scale = _initialScale + (_targetScale - _initialScale) * k;
        Apply();
        co_await NextFrame();
    }
}

}  // namespace gr
