#pragma once
// Layout groups place their active children (those with a RectTransform and not ignoring
// layout) inside their own rectangle, top-left first: a vertical stack, a horizontal row, or
// a grid of equal cells. A ContentSizeFitter sizes its rectangle to its group's preferred size
// (a scroll view's content grows with its slots). The UI system rebuilds every layout each
// frame before pointer events and again before drawing; LayoutRebuilder applies one at once, so
// code that added children can read their places in the same frame.
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace gr {

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    float Horizontal() const { return left + right; }
    float Vertical() const { return top + bottom; }
};

// Overrides what a layout group reads from a child.
class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    float preferredWidth = -1;   // below 0: not set
    float preferredHeight = -1;
    float minWidth = -1;
    float minHeight = -1;
};

class LayoutGroup : public Component {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Places the children. Their preferred sizes must be known (CalculatePreferred first).
    virtual void SetChildren() = 0;
    // The size this group would like, from its children (and its current width, for a grid).
    virtual Vector2 CalculatePreferred() = 0;
    Vector2 PreferredSize() const { return _preferred; }

    // The children this group places, in sibling order.
    std::vector<RectTransform*> LayoutChildren() const;

protected:
    RectTransform* Rt() const;
    // Puts a child with its top-left corner at (x, y) from the parent's top-left, sized w x h.
    static void Place(RectTransform* child, float x, float y, float w, float h);
    Vector2 _preferred{0};
};

// Shared by the vertical and horizontal groups.
class LinearLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    // Controlled: the group sets the child's size on that axis (its preferred size, or all
    // the room with force-expand); not controlled: the child keeps its own size.
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

    void SetChildren() override;
    Vector2 CalculatePreferred() override;

protected:
    explicit LinearLayoutGroup(bool vertical) : _vertical(vertical) {}

private:
    bool _vertical;
};

class VerticalLayoutGroup : public LinearLayoutGroup {
public:
    VerticalLayoutGroup() : LinearLayoutGroup(true) {}
};

class HorizontalLayoutGroup : public LinearLayoutGroup {
public:
    HorizontalLayoutGroup() : LinearLayoutGroup(false) {}
};

class GridLayoutGroup : public LayoutGroup {
public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void SetChildren() override;
    Vector2 CalculatePreferred() override;
    // Columns and rows for the current children and width.
    Vector2Int GridSize() const;
};

class ContentSizeFitter : public Component {
public:
    enum class FitMode { Unconstrained, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::PreferredSize;
};

// The preferred size of a child as a layout group sees it: a LayoutElement's values, a nested
// group's preferred size, a Text's measured size, else its current rectangle.
Vector2 PreferredSizeOf(RectTransform* rt);

class LayoutRebuilder {
public:
    // Lays out this rectangle's subtree now.
    static void ForceRebuildLayoutImmediate(RectTransform* rt);
};

}  // namespace gr
