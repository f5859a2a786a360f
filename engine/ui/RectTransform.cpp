/*
 * Turns anchors, pivot, sizeDelta and anchoredPosition into a rectangle around the pivot and a
 * local position for the node. RectWithin gives the size and ApplyLocalLayout the position, both
 * from the parent's rectangle, so ApplyLayout works down the chain of ancestors, and the
 * world-space queries run it before they read a matrix. The anchor, offset and size setters change
 * only the stored fields; the node moves at the next layout.
 */
#include "engine/ui/RectTransform.h"

#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace gr {

const UINodeParts& RectTransform::Parts() const {
    UINodeParts& c = _parts;
    const Node& n = node();
    const Node* parent = n.Parent();
    const auto& comps = n.Components();
    const Component* last = comps.empty() ? nullptr : comps.back().get();
    const std::size_t parentCount = parent ? parent->Components().size() : 0;
    const Component* parentLast = parent && parentCount ? parent->Components().back().get() : nullptr;
    // Counts, last components and parent form a cheap key for the cached lookups; the parent's
    // components belong to it because parentRect is found among them. Enabled state isn't part of
    // the key, so callers test Enabled() themselves.
    if (c.count == comps.size() && c.last == last && c.parent == parent && c.parentCount == parentCount && c.parentLast == parentLast) return c;
    c = UINodeParts{};
    c.parent = parent;
    c.count = comps.size();
    c.last = last;
    c.parentCount = parentCount;
    c.parentLast = parentLast;
    c.parentRect = parent ? parent->GetComponent<RectTransform>() : nullptr;
    for (auto& comp : comps) {
        Component* k = comp.get();
        if (k->IsDestroyed()) continue;
        if (auto* g = dynamic_cast<Graphic*>(k)) {
            c.graphics.emplace_back(g);
            if (!c.text)
                if (auto* t = dynamic_cast<Text*>(k)) c.text = t;
        } else if (auto* cv = dynamic_cast<Canvas*>(k); cv && !c.canvas) {
            c.canvas = cv;
        } else if (auto* gr = dynamic_cast<CanvasGroup*>(k); gr && !c.group) {
            c.group = gr;
        } else if (auto* m = dynamic_cast<RectMask*>(k); m && !c.mask) {
            c.mask = m;
        } else if (auto* l = dynamic_cast<LayoutGroup*>(k); l && !c.layout) {
            c.layout = l;
        } else if (auto* f = dynamic_cast<ContentSizeFitter*>(k); f && !c.fitter) {
            c.fitter = f;
        } else if (auto* e = dynamic_cast<LayoutElement*>(k); e && !c.element) {
            c.element = e;
        }
    }
    return c;
}

RectTransform* RectTransform::ParentRect() const { return Parts().parentRect.Get(); }

Canvas* RectTransform::GetCanvas() const {
    // Nested canvases draw as part of the one at the top, so the top-most canvas counts.
    Canvas* found = nullptr;
    for (Node* n = &node(); n; n = n->Parent())
        if (auto* c = n->GetComponent<Canvas>(); c && !c->IsDestroyed()) found = c;
    return found;
}

Rect RectTransform::rect() const {
    return WithParentRect([this](const Rect* parentRect) { return RectWithin(parentRect); });
}

Rect RectTransform::RectWithin(const Rect* parentRect) const {
    Vector2 size = sizeDelta;
    if (parentRect) {
        // The anchors take a share of the parent and sizeDelta adds to it: a parent 800 wide with
        // anchors 0.25 to 0.75 and sizeDelta -20 gives 380. With a centred pivot xMin is then
        // -190.
        size = parentRect->Size() * (anchorMax - anchorMin) + sizeDelta;
    } else if (Canvas* canvas = Parts().canvas.Get(); canvas && canvas->IsScreenSpace()) {
        size = canvas->PixelSize() / canvas->ScaleFactor();
    }
    return Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
}

void RectTransform::ApplyLocalLayout() const {
    WithParentRect([this](const Rect* parentRect) { ApplyLocalLayout(parentRect); });
}

void RectTransform::ApplyLocalLayout(const Rect* parentRect) const {
    if (!parentRect) {
        // A top rectangle: a screen-space canvas covers the screen; anything else (a world
        // space canvas) is placed by its node's pose.
        if (Canvas* canvas = Parts().canvas.Get(); canvas && canvas->IsScreenSpace()) canvas->ApplyRootLayout();
        return;
    }
    const Rect& pr = *parentRect;
    // The reference point lies between the two anchors at the pivot's fraction. In a parent
    // running from -200 to 200, anchors 0 and 1 with pivot 0.5 give -200 + 400 * 0.5 = 0.
    const Vector2 anchorPoint = pr.Min() + pr.Size() * (anchorMin + (anchorMax - anchorMin) * pivot);
    const Vector2 p = anchorPoint + anchoredPosition;
    const Vector3& cur = node().LocalPosition();
    if (cur.x != p.x || cur.y != p.y) node().SetLocalPosition(Vector3(p.x, p.y, cur.z));
}

void RectTransform::ApplyLayout() const {
    // Top-down: a rectangle's place depends on its parent's size and place.
    const RectTransform* chain[64];
    int n = 0;
    // The chain holds at least this rectangle. Past 64 levels the walk down starts at the highest
    // one collected, whose rect() supplies the parent size for the rest.
    for (const RectTransform* r = this; r && n < 64; r = r->ParentRect()) chain[n++] = r;
    // Each rectangle is worked out once, from the one above it.
    chain[n - 1]->ApplyLocalLayout();
    Rect r = chain[n - 1]->rect();
    for (int i = n - 2; i >= 0; --i) {
        chain[i]->ApplyLocalLayout(&r);
        r = chain[i]->RectWithin(&r);
    }
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    // The matrix read below depends on node positions all the way up, so these are updated first.
    // Corners run bottom-left, top-left, top-right, bottom-right.
    ApplyLayout();
    const Rect r = rect();
    const Matrix4& m = node().LocalToWorld();
    const Vector2 local[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    for (int i = 0; i < 4; ++i) corners[i] = Vector3(m * Vector4(local[i], 0, 1));
}

std::array<Vector3, 4> RectTransform::WorldCorners() const {
    std::array<Vector3, 4> c;
    GetWorldCorners(c.data());
    return c;
}

Rect RectTransform::WorldRect() const {
    auto c = WorldCorners();
    Vector2 mn(c[0]), mx(c[0]);
    for (auto& p : c) {
        mn = glm::min(mn, Vector2(p));
        mx = glm::max(mx, Vector2(p));
    }
    return Rect::MinMax(mn, mx);
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
Vector2 RectTransform::offsetMax() const { return anchoredPosition + sizeDelta * (Vector2(1) - pivot); }

// Moves the lower-left corner and keeps the upper-right one. With sizeDelta 100, a centred pivot
// and position 0, changing -50 to -30 gives sizeDelta 80 and position 10, so offsetMax stays 50.
void RectTransform::SetOffsetMin(Vector2 v) {
    const Vector2 delta = v - offsetMin();
    sizeDelta -= delta;
    anchoredPosition += delta * (Vector2(1) - pivot);
}

void RectTransform::SetOffsetMax(Vector2 v) {
    const Vector2 delta = v - offsetMax();
    sizeDelta += delta;
    anchoredPosition += delta * pivot;
}

void RectTransform::Stretch(Vector2 insetMin, Vector2 insetMax) {
    anchorMin = Vector2(0);
    anchorMax = Vector2(1);
    pivot = Vector2(0.5f);
    // Positive insets point inwards. Insets of 10 and 30 give sizeDelta -40 and position -10,
    // hence offsetMin 10 and offsetMax -30.
    sizeDelta = -(insetMin + insetMax);
    anchoredPosition = (insetMin - insetMax) * 0.5f;
}

void RectTransform::Anchor(Vector2 anchor, Vector2 size, Vector2 position, std::optional<Vector2> pivotAt) {
    anchorMin = anchorMax = anchor;
    // Without an explicit pivot the anchor doubles as one, so anchor (1, 1) with position (-20,
    // -20) leaves a 20 unit margin to the parent's top-right corner.
    pivot = pivotAt.value_or(anchor);
    sizeDelta = size;
    anchoredPosition = position;
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    const RectTransform* parent = ParentRect();
    const float parentSize = parent ? parent->rect().Size()[axis] : 0;
    // Solves RectWithin's formula for sizeDelta: 300 wide in a parent of 800 with anchors 0 and 1
    // needs -500. Without a parent rectangle, sizeDelta is the size itself.
    sizeDelta[axis] = size - parentSize * (anchorMax[axis] - anchorMin[axis]);
}

Vector3 RectTransform::localScale() const { return node().LocalScale(); }
void RectTransform::SetLocalScale(const Vector3& s) { node().SetLocalScale(s); }

}  // namespace gr
