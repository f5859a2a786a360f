#include "engine/ui/RectTransform.h"

#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"

#include <algorithm>

namespace gr {

RectTransform* RectTransform::ParentRect() const {
    Node* p = node().Parent();
    return p ? p->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::GetCanvas() const {
    // Nested canvases draw as part of the one at the top, so the top-most canvas counts.
    Canvas* found = nullptr;
    for (Node* n = &node(); n; n = n->Parent())
        if (auto* c = n->GetComponent<Canvas>(); c && !c->IsDestroyed()) found = c;
    return found;
}

Rect RectTransform::rect() const {
    Vector2 size = sizeDelta;
    if (RectTransform* parent = ParentRect()) {
        size = parent->rect().Size() * (anchorMax - anchorMin) + sizeDelta;
    } else if (auto* canvas = node().GetComponent<Canvas>(); canvas && canvas->IsScreenSpace()) {
        size = canvas->PixelSize() / canvas->ScaleFactor();
    }
    return Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
}

void RectTransform::ApplyLocalLayout() const {
    RectTransform* parent = ParentRect();
    if (!parent) {
        // A top rectangle: a screen-space canvas covers the screen; anything else (a world
        // space canvas) is placed by its node's pose.
        if (auto* canvas = node().GetComponent<Canvas>(); canvas && canvas->IsScreenSpace()) canvas->ApplyRootLayout();
        return;
    }
    const Rect pr = parent->rect();
    const Vector2 anchorPoint = pr.Min() + pr.Size() * (anchorMin + (anchorMax - anchorMin) * pivot);
    const Vector2 p = anchorPoint + anchoredPosition;
    const Vector3& cur = node().LocalPosition();
    if (cur.x != p.x || cur.y != p.y) node().SetLocalPosition(Vector3(p.x, p.y, cur.z));
}

void RectTransform::ApplyLayout() const {
    // Top-down: a rectangle's place depends on its parent's size and place.
    const RectTransform* chain[64];
    int n = 0;
    for (const RectTransform* r = this; r && n < 64; r = r->ParentRect()) chain[n++] = r;
    for (int i = n - 1; i >= 0; --i) chain[i]->ApplyLocalLayout();
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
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
    sizeDelta = -(insetMin + insetMax);
    anchoredPosition = (insetMin - insetMax) * 0.5f;
}

void RectTransform::Anchor(Vector2 anchor, Vector2 size, Vector2 position, std::optional<Vector2> pivotAt) {
    anchorMin = anchorMax = anchor;
    pivot = pivotAt.value_or(anchor);
    sizeDelta = size;
    anchoredPosition = position;
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    const RectTransform* parent = ParentRect();
    const float parentSize = parent ? parent->rect().Size()[axis] : 0;
    sizeDelta[axis] = size - parentSize * (anchorMax[axis] - anchorMin[axis]);
}

Vector3 RectTransform::localScale() const { return node().LocalScale(); }
void RectTransform::SetLocalScale(const Vector3& s) { node().SetLocalScale(s); }

}  // namespace gr
