/*
 * Runs the location map as a chain of routines. ShowLocationsUI stops whatever is running, then
 * starts MarkPassed, which starts Unhide beside itself and ends by starting either Pulse or
 * SwitchLocation. Unhide waits and starts Hide, whose last step stops the chain, the endless Pulse
 * included. Unhide and Hide share initialPosition, and the timed loops count t down to 0, so an
 * eased t / duration runs from 1 to 0.
 */
#include "game/hud/UILocationsHandler.h"

#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/LevelManager.h"
#include "game/ui/UIEasing.h"

#include <cmath>

namespace gr {

namespace {
// Without a level manager, or while it shuts down, level 1 stands in, which maps to location 0 and
// dot 0.
int CurrentLevel() {
    LevelManager* m = LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance();
    return m ? m->Level() : 1;
}
Vector2 Anchored(const Ref<Image>& image) {
    const Image* i = image.Get();
    const RectTransform* r = i ? i->rectTransform() : nullptr;
    return r ? r->anchoredPosition : Vector2(0);
}
void SetAnchored(const Ref<Image>& image, Vector2 p) {
    if (Image* i = image.Get())
        if (RectTransform* r = i->rectTransform()) r->anchoredPosition = p;
}
void Show(const Ref<Image>& image, bool on) {
    if (Image* i = image.Get()) i->node().SetActive(on);
}
}  // namespace

Vector2 UILocationsHandler::HiddenPosition() const {
    const RectTransform* p = _panel.Get();
    return Vector2(0, p ? p->rect().height : 0);
}

// The panel must be found before HiddenPosition reads its height, and SetIcons must run before the
// switch image copies the next icon.
void UILocationsHandler::Start() {
    if (CanvasGroup* g = _locationsCanvas.Get()) _panel = Ref<RectTransform>(g->GetComponent<RectTransform>());
    SetLabelAlpha(0);
    _locationIndex = LocationOf(CurrentLevel());
    SetIcons();
    if (Image* s = _switchLocation.Get())
        if (Image* n = _nextLocation.Get()) s->sprite = n->sprite;
    if (RectTransform* p = _panel.Get()) p->anchoredPosition = HiddenPosition();
}

void UILocationsHandler::SetIcons() {
    const int count = static_cast<int>(_locationsSpites.size());
    if (count == 0) return;
    const int current = _locationIndex % count;
    if (Image* c = _currentLocation.Get()) c->sprite = _locationsSpites[current];
    // Wraps around: with three sprites and current 2, the next icon is sprite 0.
    if (Image* n = _nextLocation.Get()) n->sprite = _locationsSpites[(current + 1) % count];
}

// Scales the dot's parent node, not the image's own node. An index outside _dots is ignored, so
// callers needn't check it.
void UILocationsHandler::SetDotScale(int i, float scale) {
    if (i < 0 || i >= static_cast<int>(_dots.size())) return;
    if (Image* d = _dots[i].Get())
        if (Node* parent = d->node().Parent()) parent->SetLocalScale(Vector3(scale, scale, 1));
}

void UILocationsHandler::SetLabelAlpha(float a) {
    if (Text* t = _locationLabel.Get()) t->color.a = a;
}

void UILocationsHandler::StopSequences() {
    StopAllRoutines();
    _pulsingDot = -1;
}

void UILocationsHandler::ShowLocationsUI(std::int32_t value) {
    StopSequences();
    // Unhide records the panel's position as the one to return to, so a slide cut off halfway must
    // be undone first.
    if (RectTransform* p = _panel.Get()) p->anchoredPosition = HiddenPosition();
    if (!node().ActiveInHierarchy()) return;
    // A negative value only pulses the current level's dot and leaves the panel hidden.
    if (value < 0) {
        StartRoutine(Pulse(DotOf(CurrentLevel())));
        return;
    }
    // Level 7 gives dot 1, level 10 gives dot 4.
    StartRoutine(MarkPassed(CompletedDot(value)));
}

Routine UILocationsHandler::MarkPassed(int k) {
    StartRoutine(Unhide());
    for (int i = 0; i < static_cast<int>(_dots.size()); ++i) {
        SetDotScale(i, 1);
        if (Image* d = _dots[i].Get()) d->color = i < k ? Green() : _transparentGreen;
    }
    for (float t = _fadeTime; t > 0; t -= Time::DeltaTime()) {
        // Grows from 1 to 1.75 as t runs out.
        SetDotScale(k, UIEasing::SmoothStep(1.75f, 1.0f, t / _fadeTime));
        co_await NextFrame();
    }
    for (float t = 0.5f; t > 0; t -= Time::DeltaTime()) {
        const float b = 1 - Math::SmoothStep01(t / 0.5f);
        if (k < static_cast<int>(_dots.size()))
            if (Image* d = _dots[k].Get()) d->color = Color::LerpUnclamped(_transparentGreen, Green(), b);
        SetDotScale(k, 1.75f + (1.0f - 1.75f) * b);
        co_await NextFrame();
    }
    // The loop leaves before b reaches 1, so the end state is set here.
    if (k < static_cast<int>(_dots.size()))
        if (Image* d = _dots[k].Get()) d->color = Green();
    SetDotScale(k, 1);
    if (k < kLevelsPerLocation - 1) StartRoutine(Pulse(k + 1));
    else StartRoutine(SwitchLocation());
}

// Swings between 1 and 1.75, about 2.1 seconds a turn, with no end of its own; it runs until
// StopSequences.
Routine UILocationsHandler::Pulse(int i) {
    _pulsingDot = i;
    for (float t = 0;; t += Time::DeltaTime()) {
        SetDotScale(i, 1.375f + 0.375f * std::sin(3 * t));
        co_await NextFrame();
    }
}

Routine UILocationsHandler::SwitchLocation() {
    const int count = static_cast<int>(_locationsSpites.size());
    _locationIndex = count > 0 ? (_locationIndex + 1) % count : 0;
    Show(_switchLocation, true);
    Show(_nextLocation, false);
    if (Text* label = _locationLabel.Get(); label && _locationIndex < static_cast<int>(_locationsNames.size()))
        label->text = _locationsNames[_locationIndex];
    // Both places are read before anything moves; from is needed again at the end to put the
    // switch image back.
    const Vector2 from = Anchored(_nextLocation), to = Anchored(_currentLocation);
    const float half = _fadeTime * 0.5f;
    for (float t = half; t > 0; t -= Time::DeltaTime()) {
        const float a = Math::SmoothStep01(t / half);
        if (CanvasGroup* g = _levelsCanvas.Get()) g->alpha = a;
        SetAnchored(_switchLocation, from + (to - from) * (1 - a));
        SetLabelAlpha(1 - a);
        co_await NextFrame();
    }
    if (CanvasGroup* g = _levelsCanvas.Get()) g->alpha = 0;
    SetAnchored(_switchLocation, to);
    SetLabelAlpha(1);
    StartRoutine(Pulse(0));
    // The switch image has arrived at the current icon's place showing the new location, so both
    // icons can move on one step.
    SetIcons();
    Show(_nextLocation, true);
    for (auto& d : _dots)
        if (Image* i = d.Get()) {
            i->color = _transparentGreen;
            if (Node* p = i->node().Parent()) p->SetLocalScale(Vector3(1));
        }
    for (float t = _fadeTime; t > 0; t -= Time::DeltaTime()) {
        if (CanvasGroup* g = _levelsCanvas.Get()) g->alpha = 1 - Math::SmoothStep01(t / _fadeTime);
        co_await NextFrame();
    }
    if (CanvasGroup* g = _levelsCanvas.Get()) g->alpha = 1;
    SetAnchored(_switchLocation, from);
    Show(_switchLocation, false);
    if (Image* s = _switchLocation.Get())
        if (Image* n = _nextLocation.Get()) s->sprite = n->sprite;
}

Routine UILocationsHandler::Unhide() {
    RectTransform* panel = _panel.Get();
    if (panel) initialPosition = panel->anchoredPosition;
    const float d = _fadeTime * 0.5f;
    for (float t = d; t > 0; t -= Time::DeltaTime()) {
        const float b = 1 - Math::SmoothStep01(t / d);
        // The panel is looked up again after each wait, since it may be gone by then.
        if ((panel = _panel.Get())) panel->anchoredPosition = initialPosition + (Vector2(0) - initialPosition) * b;
        if (CanvasGroup* s = _slider.Get()) s->alpha = 1 - b;
        co_await NextFrame();
    }
    if ((panel = _panel.Get())) panel->anchoredPosition = Vector2(0);
    if (CanvasGroup* s = _slider.Get()) s->alpha = 0;
    // With the defaults Hide starts about 5.5 seconds in, while marking and a location switch need
    // about 3. Keep _duration long enough, as Hide stops them.
    co_await Seconds(_duration);
    StartRoutine(Hide());
}

Routine UILocationsHandler::Hide() {
    const float d = _fadeTime * 0.33f;
    for (float t = d; t > 0; t -= Time::DeltaTime()) {
        const float a = Math::SmoothStep01(t / d);
        if (RectTransform* panel = _panel.Get()) panel->anchoredPosition = initialPosition + (Vector2(0) - initialPosition) * a;
        if (CanvasGroup* s = _slider.Get()) s->alpha = 1 - a;
        if (Text* label = _locationLabel.Get(); label && label->color.a != 0) SetLabelAlpha(1 - a);
        co_await NextFrame();
    }
    if (RectTransform* panel = _panel.Get()) panel->anchoredPosition = initialPosition;
    if (CanvasGroup* s = _slider.Get()) s->alpha = 1;
    SetLabelAlpha(0);
    // Comes last because it stops this routine too.
    StopSequences();
}

}  // namespace gr
