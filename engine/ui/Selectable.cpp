/*
 * Tracks pointer state for controls, tints a target graphic to match, and builds button, toggle
 * and slider behaviour on that. Pointer events set the pressed and hovered flags, the state is
 * derived from them on demand, and ApplyState starts a fade that Update carries on in unscaled
 * time. Toggle and slider raise their events only when the value changes. Their OnEnable and
 * pointer-down overrides call the Selectable version first, so the tint follows as well.
 */
#include "engine/ui/Selectable.h"

#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"

#include <cmath>

namespace gr {

// --- Selectable -----------------------------------------------------------------------------

bool Selectable::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && CanvasGroup::EffectiveInteractable(GetNode());
}

Selectable::State Selectable::CurrentState() const {
    // The order is the priority: disabled hides a press, and a press hides hovering. A press stays
    // shown when the pointer leaves, until OnPointerUp clears it.
    if (!IsInteractable()) return State::Disabled;
    if (_pressed) return State::Pressed;
    if (_hovered) return State::Highlighted;
    return State::Normal;
}

Graphic* Selectable::Target() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetComponent<Graphic>();
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

// Instant, so a control appears in its proper colour instead of fading in from an old tint.
void Selectable::OnEnable() { ApplyState(true); }

void Selectable::OnDisable() {
    // Without this a control disabled under the pointer would come back pressed or highlighted.
    _pressed = _hovered = false;
    if (Graphic* g = Target(); g && transition == Transition::ColorTint) g->tint = colors.normalColor;
    _stateShown = false;
}

void Selectable::ApplyState(bool instant) {
    const State s = CurrentState();
    // Recorded before the early return, so a control with no graphic or no colour tint is not
    // applied again every frame by Update.
    _shownState = s;
    _stateShown = true;
    Graphic* g = Target();
    if (!g || transition != Transition::ColorTint) return;
    Color c = colors.normalColor;
    if (s == State::Highlighted) c = colors.highlightedColor;
    if (s == State::Pressed) c = colors.pressedColor;
    if (s == State::Disabled) c = colors.disabledColor;
    c = c * colors.colorMultiplier;
    if (instant || colors.fadeDuration <= 0) {
        g->tint = c;
        // Zero also cancels a fade still in progress, which would overwrite the tint.
        _fadeTime = 0;
        return;
    }
    // Starts from the tint now showing, so a state change in the middle of a fade causes no jump.
    _from = g->tint;
    _to = c;
    _fadeElapsed = 0;
    _fadeTime = colors.fadeDuration;
}

void Selectable::Update() {
    // interactable and group changes are picked up here, once a frame.
    if (!_stateShown || CurrentState() != _shownState) ApplyState(false);
    if (_fadeTime > 0) {
        _fadeElapsed += Time::UnscaledDeltaTime();
        // A fade of 0.1 s is half done after 0.05 s. The clamp makes the last step land exactly on
        // _to.
        const float t = Math::Clamp01(_fadeElapsed / _fadeTime);
        if (Graphic* g = Target()) g->tint = _from + (_to - _from) * t;
        if (t >= 1) _fadeTime = 0;
    }
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    _pressed = true;
    ApplyState(false);
}

void Selectable::OnPointerUp(PointerEventData&) {
    // No interactable check here, unlike the press: a control disabled while held must still lose
    // its pressed flag.
    _pressed = false;
    ApplyState(false);
}

void Selectable::OnPointerEnter(PointerEventData& e) {
    if (e.pointerId != kMousePointerId) return;  // a finger does not hover
    _hovered = true;
    ApplyState(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
    _hovered = false;
    ApplyState(false);
}

// --- Button ---------------------------------------------------------------------------------

void Button::Click() {
    if (!IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData&) { Click(); }

// --- Toggle ---------------------------------------------------------------------------------

void Toggle::OnEnable() {
    Selectable::OnEnable();
    // Brings the graphic in line with _isOn, without raising the event.
    ShowGraphic();
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.Get()) g->SetEnabled(_isOn);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    _isOn = on;
    ShowGraphic();
}

void Toggle::SetIsOn(bool on) {
    // Stops a listener that sets the same value again from causing another event.
    if (on == _isOn) return;
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(_isOn);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    SetIsOn(!_isOn);
}

// --- Slider ---------------------------------------------------------------------------------

float Slider::Clamp(float v) const {
    // minValue may be above maxValue, so the bounds are sorted before clamping.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = Math::Clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

float Slider::normalizedValue() const {
    if (std::abs(maxValue - minValue) < 1e-9f) return 0;
    // Works for a reversed range too: from 10 to 0, the value 7.5 gives -2.5 / -10 = 0.25.
    return Math::Clamp01((_value - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * Math::Clamp01(t)); }
void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
    v = Clamp(v);
    // Compared after clamping, so asking for 12 on a slider already at its maximum of 10 raises
    // nothing. The visuals are refreshed either way, as the range or direction may have changed.
    const bool changed = v != _value;
    _value = v;
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(_value);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    _value = Clamp(_value);
    UpdateVisuals();
}

// Shows the value through anchors alone, leaving sizes and positions as set. At 0.25 a
// left-to-right fill spans 0 to 0.25 of its parent and a right-to-left one 0.75 to 1.
void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    if (RectTransform* fill = fillRect.Get()) {
        Vector2 mn(0), mx(1);
        if (reverse) mn[axis] = 1 - t;
        else mx[axis] = t;
        fill->anchorMin = mn;
        fill->anchorMax = mx;
    }
    if (RectTransform* handle = handleRect.Get()) {
        Vector2 mn(0), mx(1);
        // Both anchors meet at one point along the slider, while across it the handle stays
        // stretched.
        mn[axis] = mx[axis] = reverse ? 1 - t : t;
        handle->anchorMin = mn;
        handle->anchorMax = mx;
    }
}

void Slider::SetFromPointer(Vector2 screen) {
    // The value follows the pointer across the handle's travel: the fill's parent rectangle.
    RectTransform* area = nullptr;
    if (RectTransform* f = fillRect.Get()) area = f->ParentRect();
    if (!area) area = GetComponent<RectTransform>();
    if (!area) return;
    // The screen point is used as a world position, which fits an overlay canvas, where world
    // units are pixels. The area's own z keeps the point in its plane.
    const Vector3 local = area->node().InverseTransformPoint(Vector3(screen, area->node().Position().z));
    const Rect r = area->rect();
    const int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    const float size = r.Size()[axis];
    if (size <= 0) return;
    // Local coordinates start at the pivot, so the minimum is taken off first: width 200 with
    // pivot 0.5 and local x -50 gives (-50 + 100) / 200 = 0.25, or 0.75 when reversed.
    float t = (local[axis] - r.Min()[axis]) / size;
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (!IsInteractable()) return;
    SetFromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
    // Checked on each move, so disabling the slider in the middle of a drag freezes its value.
    if (!IsInteractable()) return;
    SetFromPointer(e.position);
}

}  // namespace gr
