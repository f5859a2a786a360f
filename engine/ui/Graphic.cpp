/*
 * Turns UI rectangles into coloured, textured world-space geometry for the canvas. A Populate call
 * folds the group alpha into the colour, gives up when nothing would be visible, sets the mesh
 * state and only then adds quads or triangles, which rely on that state. Shapes are worked out in
 * the rectangle's local units and pass through the node's matrix last. An image's drawn area is
 * computed in one place for drawing and hit testing, so the two agree.
 */
#include "engine/ui/Graphic.h"

#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace gr {

// The reference is mutable so that this const call can cache the lookup; while it is empty, each
// call searches again.
RectTransform* Graphic::rectTransform() const {
    if (!_rectTransform) _rectTransform = GetComponent<RectTransform>();
    return _rectTransform.Get();
}

Canvas* Graphic::GetCanvas() const {
    auto* rt = rectTransform();
    return rt ? rt->GetCanvas() : nullptr;
}

Vector3 Graphic::ToWorld(Vector2 local) const { return Vector3(node().LocalToWorld() * Vector4(local, 0, 1)); }

// Positions and uvs share one corner order: lower left, upper left, upper right, lower right.
// Empty rectangles are dropped here, so callers may pass collapsed pieces.
void Graphic::AddRect(UIMeshBuilder& mesh, const Rect& r, const Rect& uv, const Color& c) const {
    if (r.width <= 0 || r.height <= 0) return;
    const Vector3 p[4] = {ToWorld({r.xMin(), r.yMin()}), ToWorld({r.xMin(), r.yMax()}), ToWorld({r.xMax(), r.yMax()}), ToWorld({r.xMax(), r.yMin()})};
    const Vector2 t[4] = {{uv.xMin(), uv.yMin()}, {uv.xMin(), uv.yMax()}, {uv.xMax(), uv.yMax()}, {uv.xMax(), uv.yMin()}};
    mesh.AddQuad(p, t, c);
}

// --- Image ----------------------------------------------------------------------------------

void Image::SetNativeSize() {
    const Sprite* s = sprite.Get();
    auto* rt = rectTransform();
    if (!s || !rt) return;
    // A 200-pixel sprite at 50 pixels per unit gets k = 2 and becomes 400 canvas units; the floor
    // prevents division by zero.
    const float k = 100.0f / std::max(s->pixelsPerUnit, 1e-3f);
    rt->sizeDelta = s->Size() * k;
}

Rect Image::DrawRect() const {
    auto* rt = rectTransform();
    if (!rt) return {};
    Rect r = rt->rect();
    const Sprite* s = sprite.Get();
    if (!preserveAspect || !s || s->rect.width <= 0 || s->rect.height <= 0 || type == Type::Sliced) return r;
    const float aspect = s->rect.width / s->rect.height;
    // A 200 x 100 sprite in a 300 x 100 rectangle has aspect 2 against 3, so it is drawn 200 wide.
    // The pivot splits the spare 100 units: at 0.5 the image moves right by 50.
    if (r.width / std::max(r.height, 1e-6f) > aspect) {
        const float w = r.height * aspect;
        r.x += (r.width - w) * rt->pivot.x;
        r.width = w;
    } else {
        const float h = r.width / aspect;
        r.y += (r.height - h) * rt->pivot.y;
        r.height = h;
    }
    return r;
}

bool Image::HitTest(Vector2 local) const {
    if (!preserveAspect) return true;
    return DrawRect().Contains(local);
}

void Image::Populate(UIMeshBuilder& mesh, const UIDrawState& state) {
    Color c = DrawColor();
    c.a *= state.alpha;
    if (c.a <= 0) return;
    const Sprite* s = sprite.Get();
    mesh.SetState(s ? s->texture : TexturePtr(), material, state.clipped, state.clip);
    const Rect r = DrawRect();
    // A sliced image without a sprite or border falls through to the single stretched quad below.
    if (type == Type::Sliced && s && s->border != Vector4(0)) {
        PopulateSliced(mesh, s, r, c);
        return;
    }
    if (type == Type::Filled) {
        PopulateFilled(mesh, s, r, c);
        return;
    }
    const Rect uv = s ? Rect::MinMax(s->Uv({0, 0}), s->Uv(s->Size())) : Rect(0, 0, 1, 1);
    AddRect(mesh, r, uv, c);
}

void Image::PopulateSliced(UIMeshBuilder& mesh, const Sprite* s, const Rect& r, const Color& c) const {
    // Border in canvas units; shrunk evenly when the rectangle is smaller than both borders.
    const float k = 100.0f / std::max(s->pixelsPerUnit * pixelsPerUnitMultiplier, 1e-3f);
    Vector4 b = s->border * k;  // left, bottom, right, top
    // Borders of 30 + 30 in a width of 40 scale by 2/3 to 20 each, leaving a zero-width middle
    // that AddRect skips. Testing the sum against zero avoids dividing by it.
    const float sx = b.x + b.z > r.width && b.x + b.z > 0 ? r.width / (b.x + b.z) : 1;
    const float sy = b.y + b.w > r.height && b.y + b.w > 0 ? r.height / (b.y + b.w) : 1;
    b.x *= sx;
    b.z *= sx;
    b.y *= sy;
    b.w *= sy;
    const float xs[4] = {r.xMin(), r.xMin() + b.x, r.xMax() - b.z, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + b.y, r.yMax() - b.w, r.yMax()};
    const Vector2 sz = s->Size();
    // The uv cuts use the unscaled border, so shrinking squeezes the whole corner art instead of
    // cropping it.
    const Vector2 u0 = s->Uv({0, 0}), u1 = s->Uv({s->border.x, s->border.y}), u2 = s->Uv({sz.x - s->border.z, sz.y - s->border.w}), u3 = s->Uv(sz);
    const float us[4] = {u0.x, u1.x, u2.x, u3.x};
    const float vs[4] = {u0.y, u1.y, u2.y, u3.y};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            if (x == 1 && y == 1 && !fillCenter) continue;
            AddRect(mesh, Rect::MinMax({xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}), Rect::MinMax({us[x], vs[y]}, {us[x + 1], vs[y + 1]}), c);
        }
}

void Image::PopulateFilled(UIMeshBuilder& mesh, const Sprite* s, const Rect& r, const Color& c) const {
    const float amount = Math::Clamp01(fillAmount);
    if (amount <= 0) return;
    const Rect uvFull = s ? Rect::MinMax(s->Uv({0, 0}), s->Uv(s->Size())) : Rect(0, 0, 1, 1);
    // Maps a local point to the uv at the same fraction of the full rectangle, so a partial fill
    // reveals part of the sprite without squashing it.
    auto uvAt = [&](Vector2 p) {
        const Vector2 t((p.x - r.x) / std::max(r.width, 1e-6f), (p.y - r.y) / std::max(r.height, 1e-6f));
        return uvFull.Min() + t * uvFull.Size();
    };
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        Rect fr = r;
        const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
        const float full = axis == 0 ? r.width : r.height;
        const float part = full * amount;
        if (axis == 0) {
            // With width 200 and amount 0.25, origin 1 keeps the last 50 units; other values keep
            // the first 50.
            if (fillOrigin == 1) fr.x = r.xMax() - part;
            fr.width = part;
        } else {
            if (fillOrigin == 1) fr.y = r.yMax() - part;
            fr.height = part;
        }
        AddRect(mesh, fr, Rect::MinMax(uvAt(fr.Min()), uvAt(fr.Max())), c);
        return;
    }
    // Radial: a fan from the centre to the rectangle's edge, from the start direction through
    // every corner the sweep passes to the end direction.
    const Vector2 centre = r.Center();
    const Vector2 half = r.Size() * 0.5f;
    if (half.x <= 0 || half.y <= 0) return;
    static const Vector2 kStart[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    const Vector2 start = kStart[std::clamp(fillOrigin, 0, 3)];
    const float sweep = amount * 2 * Math::kPi;
    const float sign = fillClockwise ? -1.0f : 1.0f;  // clockwise on a y-up screen turns negative
    auto dirAt = [&](float a) {
        const float ca = std::cos(sign * a), sa = std::sin(sign * a);
        return Vector2(start.x * ca - start.y * sa, start.x * sa + start.y * ca);
    };
    // Follows the direction until it meets the nearer side. A component near zero runs parallel to
    // a side, and 1e9 keeps that side from being chosen.
    auto edgeAt = [&](Vector2 d) {
        const float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e9f;
        const float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e9f;
        return centre + d * std::min(tx, ty);
    };
    // The sweep angle at which each corner is reached.
    std::vector<std::pair<float, Vector2>> points;
    points.push_back({0, edgeAt(start)});
    for (Vector2 corner : {Vector2(r.xMin(), r.yMin()), Vector2(r.xMin(), r.yMax()), Vector2(r.xMax(), r.yMax()), Vector2(r.xMax(), r.yMin())}) {
        const Vector2 d = corner - centre;
        // The cross and dot products give the signed angle from the start direction, and sign
        // makes it grow along the sweep. In a square filled clockwise from the bottom, the lower
        // left corner gives -45 degrees, flipped to 45. Negative results wrap into the full turn.
        float a = std::atan2(start.x * d.y - start.y * d.x, start.x * d.x + start.y * d.y) * sign;
        if (a < 0) a += 2 * Math::kPi;
        if (a > 0 && a < sweep) points.push_back({a, corner});
    }
    points.push_back({sweep, edgeAt(dirAt(sweep))});
    // Corners were added in a fixed order, but the fan needs rising angles. The first and last
    // points stay outside the sort as the ends of the sweep.
    std::sort(points.begin() + 1, points.end() - 1, [](auto& a, auto& b) { return a.first < b.first; });
    const Vector3 cw = ToWorld(centre);
    const Vector2 cuv = uvAt(centre);
    // Each neighbouring pair forms one triangle with the centre. Half a square from the bottom has
    // two ends and two corners, hence three triangles.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const Vector2 a = points[i].second, b = points[i + 1].second;
        const Vector3 p[3] = {cw, ToWorld(a), ToWorld(b)};
        const Vector2 t[3] = {cuv, uvAt(a), uvAt(b)};
        mesh.AddTriangle(p, t, c);
    }
}

// --- RawImage -------------------------------------------------------------------------------

void RawImage::Populate(UIMeshBuilder& mesh, const UIDrawState& state) {
    Color c = DrawColor();
    c.a *= state.alpha;
    if (c.a <= 0) return;
    auto* rt = rectTransform();
    // Checked before SetState, so a missing rectangle leaves the mesh builder untouched.
    if (!rt) return;
    mesh.SetState(texture, material, state.clipped, state.clip);
    AddRect(mesh, rt->rect(), uvRect, c);
}

}  // namespace gr
