/*
 * Awake looks up both materials once; each enable or FadeOut call then replaces any fade under way
 * with a new routine that writes one rising alpha to the two of them.
 */
#include "game/ui/FadeOutCarSparkle.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"

namespace gr {
namespace {
MaterialPtr MaterialOf(Node* n) {
    if (!n) return nullptr;
    MeshRenderer* r = n->GetComponent<MeshRenderer>();
    return r ? r->GetMaterial() : nullptr;
}
void SetAlpha(const MaterialPtr& m, float a) {
    if (!m) return;
    Color c = m->GetMainColor();
    c.a = a;
    m->SetMainColor(c);
}
}  // namespace

void FadeOutCarSparkle::Awake() {
    fadeMat1 = MaterialOf(fadeObj1.Get());
    fadeMat2 = MaterialOf(fadeObj2.Get());
}

void FadeOutCarSparkle::OnEnable() { FadeOut(); }

void FadeOutCarSparkle::FadeOut() {
    StopRoutine(_fade);
    _fade = StartRoutine(Fade());
}

Routine FadeOutCarSparkle::Fade() {
    // The loop variable is both the elapsed seconds and the alpha, and the last value written
    // simply stays.
    for (float i = 0; i < 0.55f; i += Time::DeltaTime()) {
        SetAlpha(fadeMat1, i);
        SetAlpha(fadeMat2, i);
        co_await NextFrame();
    }
}

}  // namespace gr
