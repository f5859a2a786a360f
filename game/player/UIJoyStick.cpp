/*
 * Shows a joystick where a touch begins and turns later touch positions into a deflection.
 * SwithcOn places the base, and UpdatePosition measures from that base, so it relies on SwithcOn
 * having run for the touch. Hiding only disables the images; the rectangles keep their places.
 */
#include "game/player/UIJoyStick.h"

#include "engine/scene/Node.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace gr {
namespace {
// Moves a UI element so that its pivot lands on `screen`. The layout owns the element's local
// place, so the anchored position is what moves.
void PlaceAt(RectTransform& r, Vector2 screen) {
    // The layout is applied first so that the offset is measured from the element's up-to-date
    // place.
    r.ApplyLayout();
    const Vector2 offset = screen - Vector2(r.node().Position());
    if (!r.ParentRect()) {
        // A top rectangle is placed by its node's pose.
        r.node().SetPosition(r.node().Position() + Vector3(offset, 0));
        return;
    }
    const Node* parent = r.node().Parent();
    const float scale = parent ? parent->LossyScale().x : 1.0f;
    // Anchored positions are in the parent's units: 100 pixels under a parent scale of 2 become
    // 50. A scale near zero counts as 1 to avoid the division.
    r.anchoredPosition += offset / (std::fabs(scale) > 1e-6f ? scale : 1.0f);
    r.ApplyLayout();
}
}  // namespace

void UIJoyStick::Collect() {
    _rectTransforms.clear();
    _joystickElements.clear();
    // The order matters: entry 0 is used as the ring and entry 1 as the knob.
    for (RectTransform* r : GetComponentsInChildren<RectTransform>(true)) _rectTransforms.emplace_back(r);
    for (Image* i : GetComponentsInChildren<Image>(true)) _joystickElements.emplace_back(i);
}

void UIJoyStick::Start() {
    Collect();
    SetShown(false);
}

void UIJoyStick::SetShown(bool shown) {
    _shown = shown;
    for (auto& image : _joystickElements)
        if (Image* i = image.Get()) i->SetEnabled(shown);
}

float UIJoyStick::Radius() const {
    const RectTransform* base = _rectTransforms.empty() ? GetComponent<RectTransform>() : _rectTransforms[0].Get();
    if (!base) return 0;
    return base->rect().width * base->node().LossyScale().x * 0.5f;
}

Vector2 UIJoyStick::BasePosition() const { return Vector2(node().Position()); }

Vector2 UIJoyStick::KnobPosition() const {
    if (_rectTransforms.size() < 2 || !_rectTransforms[1]) return BasePosition();
    return Vector2(_rectTransforms[1]->node().Position());
}

void UIJoyStick::SwithcOn(Vector2 position) {
    // Covers a touch that arrives before Start has gathered the elements.
    if (_rectTransforms.empty()) Collect();
    SetShown(true);
    if (RectTransform* base = GetComponent<RectTransform>()) PlaceAt(*base, position);
    else node().SetPosition(Vector3(position, node().Position().z));
}

Vector3 UIJoyStick::UpdatePosition(Vector2 position) {
    if (_rectTransforms.empty()) Collect();
    const Vector2 base = BasePosition();
    const Vector2 delta = position - base;
    const float m = glm::length(delta);
    // A finger exactly on the centre has no direction (and no deflection).
    const Vector2 u = Math::SafeNormalize(delta);
    const float r = Radius();
    const Vector2 knob = m <= r ? position : base + u * r;
    if (_rectTransforms.size() > 1)
        if (RectTransform* k = _rectTransforms[1].Get()) PlaceAt(*k, knob);
    // With a radius of 100, a finger 60 pixels out gives 0.6 and one 250 pixels out gives 1. With
    // no radius, any offset counts as full deflection.
    const float amount = r > 0 ? Math::Clamp01(m / r) : (m > 0 ? 1.0f : 0.0f);
    const Vector2 d = u * amount;
    return Vector3(d.x, d.y, 0);
}

void UIJoyStick::SwithcOff() { SetShown(false); }

}  // namespace gr
