#pragma once
// RectTransform: the rectangle of a UI element, laid out relative to its parent's rectangle.
//
// The rectangle's corners in the parent's space are
//   min = parentMin + parentSize * anchorMin + offsetMin
//   max = parentMin + parentSize * anchorMax + offsetMax
// with sizeDelta = offsetMax - offsetMin, and anchoredPosition the pivot's offset from the
// anchor point lerp(anchorMin, anchorMax, pivot). The pivot becomes the node's local x and y, so
// the node's local scale and rotation turn the rectangle about its pivot. An overlay canvas
// maps its units to screen pixels (origin bottom-left), so world corners under an overlay
// canvas are screen pixels.
#include "engine/core/Math.h"
#include "engine/core/Rect.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

#include <array>
#include <optional>
#include <vector>

namespace gr {

class Canvas;
class RectTransform;
class CanvasGroup;
class ContentSizeFitter;
class Graphic;
class LayoutElement;
class LayoutGroup;
class RectMask;
class Text;

// The UI components of one node, looked up once and refreshed when the node's components or
// parent change (layout, drawing and hit tests read them every frame). Multiple components of
// one kind on a node: the first counts, except graphics, which are all drawn.
struct UINodeParts {
    Ref<RectTransform> parentRect;
    Ref<Canvas> canvas;
    Ref<CanvasGroup> group;
    Ref<RectMask> mask;
    Ref<LayoutGroup> layout;
    Ref<ContentSizeFitter> fitter;
    Ref<LayoutElement> element;
    Ref<Text> text;
    std::vector<Ref<Graphic>> graphics;
    // What the lookups were made from.
    const Node* parent = nullptr;
    std::size_t count = static_cast<std::size_t>(-1), parentCount = 0;
    const Component* last = nullptr;
    const Component* parentLast = nullptr;
};

class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f};
    Vector2 anchorMax{0.5f};
    Vector2 pivot{0.5f};
    Vector2 anchoredPosition{0};
    Vector2 sizeDelta{100};

    // The rectangle in the node's own space (before scale and rotation), relative to the pivot.
    Rect rect() const;
    // The same, given the parent's rect() (nullptr at the top of a UI tree): a walk down a tree
    // hands each node its parent's rectangle instead of every node climbing to the top again.
    Rect RectWithin(const Rect* parentRect) const;
    // The four corners in world space: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 corners[4]) const;
    std::array<Vector3, 4> WorldCorners() const;
    // The axis-aligned bounds of the world corners in x and y (screen pixels under an overlay
    // canvas).
    Rect WorldRect() const;

    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    // Fills the parent: anchors 0..1, no size difference, centred.
    void Stretch(Vector2 insetMin = Vector2(0), Vector2 insetMax = Vector2(0));
    // Anchors and pivot at one point of the parent (0..1 on each axis), with a fixed size.
    void Anchor(Vector2 anchor, Vector2 size, Vector2 position = Vector2(0), std::optional<Vector2> pivotAt = std::nullopt);
    void SetSizeWithCurrentAnchors(int axis, float size);

    // The rectangle of the parent node's RectTransform, or nullptr at the top of a UI tree.
    RectTransform* ParentRect() const;
    // Calls `f` with the parent's rect() (nullptr at the top of a UI tree) and returns what it
    // returns: the start of a walk that hands each rectangle its parent's.
    template <class F>
    decltype(auto) WithParentRect(F&& f) const {
        if (const RectTransform* parent = ParentRect()) {
            const Rect parentRect = parent->rect();
            return f(&parentRect);
        }
        return f(static_cast<const Rect*>(nullptr));
    }
    // The canvas this element is drawn by: the nearest Canvas on this node or above.
    Canvas* GetCanvas() const;

    // Writes the layout into the node's local position (x, y; z is kept), for this node and
    // every RectTransform above it. Reading corners does this first; the UI system does it for
    // the whole tree every frame.
    void ApplyLayout() const;
    // Writes this node's place only (its parent's must be current).
    void ApplyLocalLayout() const;
    // The same, given the parent's rect() (nullptr at the top of a UI tree).
    void ApplyLocalLayout(const Rect* parentRect) const;

    // This node's UI components (cached).
    const UINodeParts& Parts() const;

    // Node pose shortcuts.
    Vector3 localScale() const;
    void SetLocalScale(const Vector3& s);
    void SetLocalScale(float s) { SetLocalScale(Vector3(s, s, 1)); }

private:
    mutable UINodeParts _parts;
};

}  // namespace gr
