/*
 * Scrolls content under a viewport by changing the content's anchoredPosition, and gives masks
 * their clip rectangle. A drag places the content from the press point and the distance moved;
 * LateUpdate measures the velocity during the drag and, after release, coasts or springs back.
 * Both ask CalculateOffset how far the content is out of bounds and move it through
 * SetContentPosition, which raises the change event. Bounds are compared in the viewport's local
 * space.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/scene/Node.h"
#include "engine/scene/Time.h"

#include <cmath>

namespace gr {

Rect RectMask::ClipRect() const {
    auto* rt = GetComponent<RectTransform>();
    return rt ? rt->WorldRect() : Rect();
}

namespace {

// Shortens a pull past the edge so that it approaches viewSize without reaching it, keeping the
// sign. A pull of 100 in a view of 100 gives (1 - 1 / 1.55) * 100, about 35.5.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::abs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

// A critically damped spring toward target, reaching it in about smoothTime.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * dt;
    const float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // True when the step has reached or passed the target from either side; stopping there
    // prevents oscillation.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}

}  // namespace

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.Get()) return v;
    return GetComponent<RectTransform>();
}

Rect ScrollRect::ViewBounds() const {
    RectTransform* v = View();
    return v ? v->rect() : Rect();
}

Rect ScrollRect::ContentBounds() const {
    RectTransform* c = content.Get();
    RectTransform* v = View();
    if (!c || !v) return {};
    // Going through world corners makes the content's own scale and rotation count in its bounds.
    auto corners = c->WorldCorners();
    Vector2 mn(1e30f), mx(-1e30f);
    for (auto& p : corners) {
        const Vector2 l(v->node().InverseTransformPoint(p));
        mn = glm::min(mn, l);
        mx = glm::max(mx, l);
    }
    return Rect::MinMax(mn, mx);
}

// Returns the correction needed after a further move by delta, zero on an axis that is in bounds
// or does not scroll.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset(0);
    if (movementType == MovementType::Unrestricted || !content) return offset;
    const Rect view = ViewBounds();
    const Rect bounds = ContentBounds();
    const Vector2 pivot = content->pivot;
    for (int axis = 0; axis < 2; ++axis) {
        if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) continue;
        float mn = bounds.Min()[axis] + delta[axis], mx = bounds.Max()[axis] + delta[axis];
        // Content smaller than the view counts as view-sized, growing away from its pivot.
        const float excess = view.Size()[axis] - (mx - mn);
        // A content of 40 in a view of 100 has excess 60; with pivot 1 all of it goes below, so
        // the content rests at the top of the view.
        if (excess > 0) {
            mn -= excess * pivot[axis];
            mx += excess * (1 - pivot[axis]);
        }
        // View 0 to 100 and content -50 to 150 moved by 60 gives 10 to 210; the gap of 10 at the
        // low edge returns -10.
        if (mn > view.Min()[axis]) offset[axis] = view.Min()[axis] - mn;
        else if (mx < view.Max()[axis]) offset[axis] = view.Max()[axis] - mx;
    }
    return offset;
}

float ScrollRect::CanvasUnitsPerPixel() const {
    RectTransform* v = View();
    const float s = v ? v->node().LossyScale().x : 1;
    // At scale 2, a drag of 10 pixels is 5 units. A scale near zero falls back to 1 to avoid the
    // division.
    return std::abs(s) > 1e-6f ? 1 / s : 1;
}

void ScrollRect::SetContentPosition(Vector2 p) {
    RectTransform* c = content.Get();
    if (!c) return;
    if (!horizontal) p.x = c->anchoredPosition.x;
    if (!vertical) p.y = c->anchoredPosition.y;
    if (p != c->anchoredPosition) {
        c->anchoredPosition = p;
        c->ApplyLayout();
        // Raised after the move is applied, and only for a real change, so content at rest sends
        // no events.
        onValueChanged.Invoke(normalizedPosition());
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity = Vector2(0); }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (!content || !IsActiveAndEnabled()) return;
    _dragging = true;
    // From the press, so the content stays under the finger once the drag threshold is passed.
    _pointerStart = e.pressPosition;
    _contentStart = content->anchoredPosition;
    // Keeps movement from before the drag out of the first velocity sample.
    _prevPosition = content->anchoredPosition;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!_dragging || !content) return;
    const Vector2 delta = (e.position - _pointerStart) * CanvasUnitsPerPixel();
    Vector2 pos = _contentStart + delta;
    // The bounds are those of the current position, so the wanted position is passed as a
    // difference from it.
    const Vector2 offset = CalculateOffset(pos - content->anchoredPosition);
    pos += offset;
    if (movementType == MovementType::Elastic) {
        const Vector2 view = ViewBounds().Size();
        for (int axis = 0; axis < 2; ++axis)
            if (offset[axis] != 0) pos[axis] -= RubberDelta(offset[axis], view[axis]);
    }
    SetContentPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEventData&) { _dragging = false; }

void ScrollRect::OnDisable() {
    _dragging = false;
    velocity = Vector2(0);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c) return;
    const float dt = Time::UnscaledDeltaTime();
    // Also protects the division by dt below.
    if (dt <= 0) return;
    const Vector2 offset = CalculateOffset(Vector2(0));
    if (!_dragging && (offset != Vector2(0) || velocity != Vector2(0))) {
        Vector2 pos = c->anchoredPosition;
        for (int axis = 0; axis < 2; ++axis) {
            // Out of bounds the spring takes over this axis and inertia is dropped, so the two
            // never add up.
            if (movementType == MovementType::Elastic && offset[axis] != 0) {
                float v = _springVelocity[axis];
                pos[axis] = SmoothDamp(c->anchoredPosition[axis], c->anchoredPosition[axis] + offset[axis], v, elasticity, dt);
                _springVelocity[axis] = v;
                if (std::abs(v) < 1) _springVelocity[axis] = 0;
                velocity[axis] = 0;
            } else if (inertia) {
                // The power makes the decay independent of frame rate: 100 becomes 13.5 after one
                // second at rate 0.135, in one step or in many.
                velocity[axis] *= std::pow(decelerationRate, dt);
                // Decay alone would not reach zero, and a nonzero velocity keeps this block
                // running.
                if (std::abs(velocity[axis]) < 1) velocity[axis] = 0;
                pos[axis] += velocity[axis] * dt;
            } else {
                velocity[axis] = 0;
            }
        }
        if (movementType == MovementType::Clamped) pos += CalculateOffset(pos - c->anchoredPosition);
        SetContentPosition(pos);
    }
    if (_dragging && inertia) {
        const Vector2 v = (c->anchoredPosition - _prevPosition) / dt;
        // Blends in a sixth of the new sample at 60 frames a second, so one uneven frame does not
        // decide the release speed and holding still lets it die down.
        velocity = velocity + (v - velocity) * Math::Clamp01(dt * 10);
    }
    _prevPosition = c->anchoredPosition;
}

Vector2 ScrollRect::normalizedPosition() const {
    const Rect view = ViewBounds();
    const Rect bounds = ContentBounds();
    Vector2 out(0);
    for (int axis = 0; axis < 2; ++axis) {
        const float range = bounds.Size()[axis] - view.Size()[axis];
        // Content that fits has no range to divide by; the answer is then 0 or 1, by whether its
        // low edge lies below the view's.
        if (range <= 0) {
            out[axis] = view.Min()[axis] > bounds.Min()[axis] ? 1.0f : 0.0f;
            continue;
        }
        out[axis] = (view.Min()[axis] - bounds.Min()[axis]) / range;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    RectTransform* c = content.Get();
    if (!c) return;
    const Rect view = ViewBounds();
    const Rect bounds = ContentBounds();
    Vector2 pos = c->anchoredPosition;
    for (int axis = 0; axis < 2; ++axis) {
        const float range = bounds.Size()[axis] - view.Size()[axis];
        if (range <= 0) continue;
        // The inverse of normalizedPosition: with the view starting at 0 and a range of 100, 0.25
        // wants the content to start at -25. An axis that does not scroll is dropped later by
        // SetContentPosition.
        const float wantedMin = view.Min()[axis] - Math::Clamp01(p[axis]) * range;
        pos[axis] += wantedMin - bounds.Min()[axis];
    }
    velocity = Vector2(0);
    SetContentPosition(pos);
}

void ScrollRect::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition(Vector2(normalizedPosition().x, y)); }

}  // namespace gr
