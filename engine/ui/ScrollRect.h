#pragma once
// RectMask: clips the graphics below it (and their hit tests) to its rectangle.
// ScrollRect: a scroll view. Dragging moves the content inside the viewport; on release the
// content keeps its velocity and slows down (inertia), and an elastic view springs back when
// dragged past the content's edge. All of it runs on unscaled time.
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEvent.h"

namespace gr {

class RectMask : public Component {
public:
    // The clip rectangle in screen pixels (the bounds of the world corners).
    Rect ClipRect() const;
};

class ScrollRect : public Component, public IInitializePotentialDragHandler, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    // The visible area; the node's own rectangle when left empty.
    Ref<RectTransform> viewport;
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;         // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f; // share of the velocity left after one second
    // Canvas units per second.
    Vector2 velocity{0};
    UIEvent<Vector2> onValueChanged;

    // 0..1 on each axis: (0, 0) shows the content's bottom-left, (0, 1) its top.
    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetVerticalNormalizedPosition(float y);
    void StopMovement() { velocity = Vector2(0); }
    bool IsDragging() const { return _dragging; }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    RectTransform* View() const;
    // Content and viewport in the viewport's local space.
    Rect ContentBounds() const;
    Rect ViewBounds() const;
    // How far the content must move to be back in bounds.
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentPosition(Vector2 p);
    float CanvasUnitsPerPixel() const;
    bool _dragging = false;
    Vector2 _pointerStart{0};
    Vector2 _contentStart{0};
    Vector2 _prevPosition{0};
    Vector2 _springVelocity{0};
};

}  // namespace gr
