/*
 * Lays out UI rectangles from the top down: LayoutSubtree positions a rectangle, lets an enabled
 * group measure its children, applies the fitter, has the group place the children and then
 * recurses into them. Measuring goes the other way, from the leaves up, as PreferredSizeOf and the
 * linear groups' CalculatePreferred call each other. Placing writes anchors, sizeDelta and
 * anchoredPosition; node positions follow when the recursion reaches each child.
 */
#include "engine/ui/Layout.h"

#include "engine/scene/Node.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace gr {

namespace {

// Offsets of the content block in the room left over, from the alignment.
Vector2 AlignOffset(TextAnchor a, Vector2 room) {
    // The enum runs row by row with three columns to a row, so MiddleCenter (4) gives column 1,
    // row 1, and a room of 40 x 20 yields (20, 10).
    const int col = static_cast<int>(a) % 3, row = static_cast<int>(a) / 3;
    // Negative room counts as 0, so content larger than its rectangle keeps to the left or top
    // edge and overflows right or down, whatever the alignment.
    return {std::max(room.x, 0.0f) * static_cast<float>(col) * 0.5f, std::max(room.y, 0.0f) * static_cast<float>(row) * 0.5f};
}

// `parentRect`: the rectangle of the node's parent, nullptr when the parent has none.
void LayoutSubtree(RectTransform* rt, const Rect* parentRect) {
    Node& n = rt->node();
    if (!n.ActiveInHierarchy()) return;
    rt->ApplyLocalLayout(parentRect);
    const UINodeParts& parts = rt->Parts();
    LayoutGroup* group = parts.layout.Get();
    if (group && !group->Enabled()) group = nullptr;
    if (group) group->CalculatePreferred();
    if (auto* fitter = parts.fitter.Get(); fitter && fitter->Enabled()) {
        const Vector2 preferred = group ? group->PreferredSize() : PreferredSizeOf(rt);
        if (fitter->horizontalFit == ContentSizeFitter::FitMode::PreferredSize) rt->SetSizeWithCurrentAnchors(0, preferred.x);
        if (fitter->verticalFit == ContentSizeFitter::FitMode::PreferredSize) rt->SetSizeWithCurrentAnchors(1, preferred.y);
        rt->ApplyLocalLayout(parentRect);
    }
    // Comes after the fitter, so the group divides its final size, and before the recursion, which
    // turns the anchors and offsets written here into node positions.
    if (group) group->SetChildren();
    // Below here only the children's own rectangles change, so this one holds for all of them.
    const Rect own = rt->RectWithin(parentRect);
    for (auto& child : n.Children())
        if (auto* crt = child->GetComponent<RectTransform>()) LayoutSubtree(crt, &own);
}

}  // namespace

// Starts from the current rectangle, which an enabled group or, failing that, an enabled Text
// replaces; a LayoutElement then overrides each axis. A nested group is measured through its own
// children, but nothing is placed.
Vector2 PreferredSizeOf(RectTransform* rt) {
    const UINodeParts& parts = rt->Parts();
    Vector2 size = rt->rect().Size();
    if (auto* g = parts.layout.Get(); g && g->Enabled()) {
        size = g->CalculatePreferred();
    } else if (auto* t = parts.text.Get(); t && t->Enabled()) {
        size = Vector2(t->preferredWidth(), t->preferredHeight());
    }
    if (auto* e = parts.element.Get(); e && e->Enabled()) {
        // A preferred size of 0 is a real value and is used. The minimum comes last and wins:
        // preferredWidth 50 with minWidth 80 gives 80.
        if (e->preferredWidth >= 0) size.x = e->preferredWidth;
        if (e->preferredHeight >= 0) size.y = e->preferredHeight;
        if (e->minWidth >= 0) size.x = std::max(size.x, e->minWidth);
        if (e->minHeight >= 0) size.y = std::max(size.y, e->minHeight);
    }
    return size;
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rt) {
    if (!rt) return;
    // LayoutSubtree only works downwards, so the positions of the ancestors are brought up to date
    // here first. Layout groups above this rectangle are not rerun.
    rt->ApplyLayout();
    rt->WithParentRect([rt](const Rect* parentRect) { LayoutSubtree(rt, parentRect); });
}

RectTransform* LayoutGroup::Rt() const { return GetComponent<RectTransform>(); }

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    for (auto& child : node().Children()) {
        if (!child->ActiveSelf() || child->IsDestroyed()) continue;
        auto* rt = child->GetComponent<RectTransform>();
        if (!rt) continue;
        if (auto* e = rt->Parts().element.Get(); e && e->Enabled() && e->ignoreLayout) continue;
        out.push_back(rt);
    }
    return out;
}

// Pinning both anchors to the parent's top-left corner makes sizeDelta the exact size. y grows
// downwards here but upwards in anchoredPosition, hence the sign, and it is the pivot that gets
// positioned: x 10, y 20, 100 x 40 with a centred pivot gives (60, -40).
void LayoutGroup::Place(RectTransform* child, float x, float y, float w, float h) {
    child->anchorMin = child->anchorMax = Vector2(0, 1);
    child->sizeDelta = Vector2(w, h);
    child->anchoredPosition = Vector2(x + child->pivot.x * w, -(y + (1 - child->pivot.y) * h));
}

// --- linear -----------------------------------------------------------------------------------

Vector2 LinearLayoutGroup::CalculatePreferred() {
    const int main = _vertical ? 1 : 0, cross = 1 - main;
    Vector2 total(0);
    const auto children = LayoutChildren();
    for (RectTransform* c : children) {
        const Vector2 p = PreferredSizeOf(c);
        const bool controlMain = main == 0 ? childControlWidth : childControlHeight;
        const bool controlCross = cross == 0 ? childControlWidth : childControlHeight;
        const Vector2 own = c->rect().Size();
        total[main] += controlMain ? p[main] : own[main];
        total[cross] = std::max(total[cross], controlCross ? p[cross] : own[cross]);
    }
    // Gaps lie only between children: three 40 high with spacing 10 and padding 5 above and below
    // need 120 + 20 + 10 = 150. Without children only the padding remains.
    if (!children.empty()) total[main] += spacing * static_cast<float>(children.size() - 1);
    total += Vector2(padding.Horizontal(), padding.Vertical());
    _preferred = total;
    return total;
}

void LinearLayoutGroup::SetChildren() {
    RectTransform* self = Rt();
    if (!self) return;
    const auto children = LayoutChildren();
    if (children.empty()) return;
    const int main = _vertical ? 1 : 0, cross = 1 - main;
    const Vector2 inner = self->rect().Size() - Vector2(padding.Horizontal(), padding.Vertical());
    const bool controlMain = main == 0 ? childControlWidth : childControlHeight;
    const bool controlCross = cross == 0 ? childControlWidth : childControlHeight;
    const bool expandMain = main == 0 ? childForceExpandWidth : childForceExpandHeight;
    const bool expandCross = cross == 0 ? childForceExpandWidth : childForceExpandHeight;

    std::vector<Vector2> sizes;
    float used = spacing * static_cast<float>(children.size() - 1);
    for (RectTransform* c : children) {
        const Vector2 p = PreferredSizeOf(c);
        Vector2 s = c->rect().Size();
        if (controlMain) s[main] = p[main];
        if (controlCross) s[cross] = expandCross ? inner[cross] : std::min(p[cross], inner[cross]);
        sizes.push_back(s);
        used += s[main];
    }
    // Controlled and expanding children share the room left over on the main axis.
    float room = inner[main] - used;
    // With 300 inside, preferred sizes 100 and 80 and spacing 20, 100 is left and each child gains
    // 50; room is then 0, so the block isn't shifted. Negative room shrinks no child, and
    // force-expand has no effect on an axis that isn't controlled.
    if (controlMain && expandMain && room > 0) {
        const float share = room / static_cast<float>(children.size());
        for (auto& s : sizes) s[main] += share;
        room = 0;
    }
    const Vector2 block = AlignOffset(childAlignment, main == 0 ? Vector2(room, 0) : Vector2(0, room));
    float cursor = (main == 0 ? padding.left : padding.top) + (main == 0 ? block.x : block.y);
    for (std::size_t i = 0; i < children.size(); ++i) {
        const Vector2 s = sizes[i];
        const Vector2 crossRoom = main == 0 ? Vector2(0, inner.y - s.y) : Vector2(inner.x - s.x, 0);
        const Vector2 crossOff = AlignOffset(childAlignment, crossRoom);
        float x, y;
        if (main == 0) {
            x = cursor;
            y = padding.top + crossOff.y;
        } else {
            x = padding.left + crossOff.x;
            y = cursor;
        }
        Place(children[i], x, y, s.x, s.y);
        cursor += s[main] + spacing;
    }
}

// --- grid -------------------------------------------------------------------------------------

Vector2Int GridLayoutGroup::GridSize() const {
    const int n = static_cast<int>(LayoutChildren().size());
    int cols = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cols = std::max(1, constraintCount);
    } else if (constraint == Constraint::FixedRowCount) {
        const int rows = std::max(1, constraintCount);
        // Rounds up so that the children fit in the given rows: 7 children in 3 rows take (7 + 2)
        // / 3 = 3 columns.
        cols = std::max(1, (n + rows - 1) / rows);
    } else if (RectTransform* self = Rt()) {
        const float inner = self->rect().width - padding.Horizontal();
        // n cells have n - 1 gaps, so one extra spacing lets the width be divided by cell plus
        // gap: 320 inside, cells of 100 and gaps of 10 give 330 / 110 = 3. The small term keeps
        // float rounding from losing a column that just fits.
        cols = std::max(1, static_cast<int>(std::floor((inner + spacing.x + 1e-3f) / (cellSize.x + spacing.x))));
    }
    const int rows = n == 0 ? 0 : (n + cols - 1) / cols;
    return {cols, rows};
}

Vector2 GridLayoutGroup::CalculatePreferred() {
    const Vector2Int g = GridSize();
    const int usedCols = std::min(g.x, static_cast<int>(LayoutChildren().size()));
    Vector2 s(padding.Horizontal(), padding.Vertical());
    if (usedCols > 0) s.x += cellSize.x * static_cast<float>(usedCols) + spacing.x * static_cast<float>(usedCols - 1);
    if (g.y > 0) s.y += cellSize.y * static_cast<float>(g.y) + spacing.y * static_cast<float>(g.y - 1);
    _preferred = s;
    return s;
}

void GridLayoutGroup::SetChildren() {
    RectTransform* self = Rt();
    if (!self) return;
    const auto children = LayoutChildren();
    if (children.empty()) return;
    const Vector2Int g = GridSize();
    const int usedCols = std::min(g.x, static_cast<int>(children.size()));
    const Vector2 block(cellSize.x * static_cast<float>(usedCols) + spacing.x * static_cast<float>(usedCols - 1),
                        cellSize.y * static_cast<float>(g.y) + spacing.y * static_cast<float>(g.y - 1));
    const Vector2 inner = self->rect().Size() - Vector2(padding.Horizontal(), padding.Vertical());
    // The block is aligned as a whole, so an incomplete last row starts at the block's left edge
    // and isn't centred by itself.
    const Vector2 off = AlignOffset(childAlignment, inner - block);
    for (std::size_t i = 0; i < children.size(); ++i) {
        const int col = static_cast<int>(i) % g.x, row = static_cast<int>(i) / g.x;
        Place(children[i], padding.left + off.x + static_cast<float>(col) * (cellSize.x + spacing.x),
              padding.top + off.y + static_cast<float>(row) * (cellSize.y + spacing.y), cellSize.x, cellSize.y);
    }
}

}  // namespace gr
