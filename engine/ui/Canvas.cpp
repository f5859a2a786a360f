/*
 * Keeps a screen-space canvas over its screen and answers how group opacity and input settings
 * combine along the UI tree. ApplyRootLayout takes PixelSize and ScaleFactor and writes them to
 * the root node; ScaleFactor asks CanvasScaler::FactorFor again only when the screen or the
 * settings differ from the remembered ones. The canvas is registered with its world's UISystem on
 * enable and stays so until it is destroyed, so IsVisible has to tell the disabled ones apart.
 */
#include "engine/ui/Canvas.h"

#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

#include <cmath>

namespace gr {

void Canvas::Awake() {
    if (!GetComponent<RectTransform>()) node().AddComponent<RectTransform>();
}

void Canvas::OnEnable() { UISystem::Of(GetWorld()).RegisterCanvas(this); }
void Canvas::OnDisable() {}
void Canvas::OnDestroy() { UISystem::Of(GetWorld()).UnregisterCanvas(this); }

RectTransform* Canvas::GetRectTransform() const { return GetComponent<RectTransform>(); }

Vector2 Canvas::PixelSize() const {
    // The override counts only when both sides are positive; a camera canvas without a camera
    // falls through to the input's screen size.
    if (screenSizeOverride.x > 0 && screenSizeOverride.y > 0) return screenSizeOverride;
    if (renderMode == RenderMode::ScreenSpaceCamera)
        if (const Camera* cam = worldCamera.Get())
            return Vector2(static_cast<float>(cam->PixelWidth()), static_cast<float>(cam->PixelHeight()));
    const Vector2Int s = GetWorld().GetInput().screenSize;
    return Vector2(static_cast<float>(std::max(s.x, 1)), static_cast<float>(std::max(s.y, 1)));
}

float Canvas::ScaleFactor() const {
    if (!IsScreenSpace()) return 1;
    const std::size_t count = node().Components().size();
    // The scaler is looked up again only when the number of components changes. The count starts
    // at 0 and the node holds at least this canvas, so the first call does the lookup.
    if (count != _componentCount) {
        _scaler = GetComponent<CanvasScaler>();
        _componentCount = count;
    }
    const CanvasScaler* scaler = _scaler.Get();
    if (!scaler || !scaler->Enabled()) return 1;
    // The factor only changes with the screen or the scaler's settings.
    const Vector2 px = PixelSize();
    // The mode shares the last lane with scaleFactor: 1.5 stays 1.5 in ConstantPixelSize and
    // becomes 1000001.5 in the other mode, where FactorFor ignores scaleFactor.
    const Vector4 key(scaler->referenceResolution, scaler->matchWidthOrHeight, scaler->scaleFactor + static_cast<float>(scaler->uiScaleMode) * 1e6f);
    if (px != _factorScreen || key != _factorKey) {
        _factorScreen = px;
        _factorKey = key;
        _factor = scaler->FactorFor(px);
    }
    return _factor;
}

bool Canvas::IsVisible() const { return !IsDestroyed() && IsActiveAndEnabled() && targetDisplay == 0; }

void Canvas::ApplyRootLayout() const {
    RectTransform* rt = GetRectTransform();
    if (!rt || !IsScreenSpace()) return;
    const Vector2 px = PixelSize();
    const float f = ScaleFactor();
    // The node sits at its pivot: (0.5, 0.5) on 1920x1080 gives (960, 540), which puts the
    // lower-left corner at the origin.
    const Vector3 pos(rt->pivot.x * px.x, rt->pivot.y * px.y, 0);
    Node& n = node();
    if (n.Position() != pos) n.SetPosition(pos);
    if (n.Rotation() != Math::kIdentity) n.SetRotation(Math::kIdentity);
    if (n.LocalScale() != Vector3(f, f, 1)) n.SetLocalScale(Vector3(f, f, 1));
}

float CanvasScaler::FactorFor(Vector2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    // A blend in log space: half-way between a 2x wider and a 2x taller screen is 1, not 1.25.
    const float lw = std::log2(screen.x / referenceResolution.x);
    const float lh = std::log2(screen.y / referenceResolution.y);
    const float m = Math::Clamp01(matchWidthOrHeight);
    // With a 1080x1920 reference and a 2160x1920 screen, lw is 1 and lh is 0: matching 0 gives 2,
    // 1 gives 1, and 0.5 gives about 1.41.
    return std::exp2(lw + (lh - lw) * m);
}

namespace {
// Groups from `node` up through its UI tree (nodes with rectangles), nearest first.
template <class F>
void ForGroups(const Node* node, F&& f) {
    const RectTransform* rt = node ? node->GetComponent<RectTransform>() : nullptr;
    for (; rt; rt = rt->ParentRect()) {
        CanvasGroup* g = rt->Parts().group.Get();
        // A disabled group is passed over entirely, its ignoreParentGroups included.
        if (!g || !g->Enabled()) continue;
        f(*g);
        if (g->ignoreParentGroups) return;
    }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const Node* node) {
    float a = 1;
    ForGroups(node, [&](const CanvasGroup& g) { a *= Math::Clamp01(g.alpha); });
    return a;
}

bool CanvasGroup::EffectiveInteractable(const Node* node) {
    bool ok = true;
    ForGroups(node, [&](const CanvasGroup& g) { ok = ok && g.interactable; });
    return ok;
}

bool CanvasGroup::EffectiveBlocksRaycasts(const Node* node) {
    bool ok = true;
    ForGroups(node, [&](const CanvasGroup& g) { ok = ok && g.blocksRaycasts; });
    return ok;
}

}  // namespace gr
