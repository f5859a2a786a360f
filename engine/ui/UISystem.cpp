#include "engine/ui/UISystem.h"

#include "engine/core/StableSort.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cstring>

namespace gr {

namespace {

// Overlay canvases draw after every camera, so they are in front of camera and world ones.
int Layer(const Canvas* c) { return c->renderMode == RenderMode::ScreenSpaceOverlay || !c->worldCamera ? 1 : 0; }

// Passed by value down the tree, so what a node changes reaches its descendants but not its
// siblings.
struct Walk {
    UIDrawState state;
    bool blocks = true;
};

// Applies the group and mask of one node to what its subtree inherits.
Walk Enter(const UINodeParts& parts, Walk w) {
    // Nested groups multiply: 0.5 inside 0.5 gives 0.25, while ignoreParentGroups restarts at 0.5.
    // Ignoring parent groups does not lift an inherited clip.
    if (CanvasGroup* g = parts.group.Get(); g && g->Enabled()) {
        if (g->ignoreParentGroups) {
            w.state.alpha = Math::Clamp01(g->alpha);
            w.blocks = g->blocksRaycasts;
        } else {
            w.state.alpha *= Math::Clamp01(g->alpha);
            w.blocks = w.blocks && g->blocksRaycasts;
        }
    }
    if (RectMask* m = parts.mask.Get(); m && m->Enabled()) {
        const Rect r = m->ClipRect();
        // The first mask sets the clip; deeper masks can just narrow it.
        w.state.clip = w.state.clipped ? w.state.clip.Intersect(r) : r;
        w.state.clipped = true;
    }
    return w;
}

// Visits a UI tree depth first in draw order. Nodes without a RectTransform are passed
// through (their children are still UI). `parentRect` is the rectangle of the node's parent
// (nullptr when the parent has none); `visit` gets the node's own (nullptr when it has none).
template <class F>
void Traverse(Node* n, const Rect* parentRect, Walk w, int& depth, F&& visit) {
    if (!n->ActiveInHierarchy() || n->IsDestroyed()) return;
    static const UINodeParts kNone;
    const UINodeParts* parts = &kNone;
    Rect own;
    const Rect* ownRect = nullptr;
    if (auto* rt = n->GetComponent<RectTransform>()) {
        rt->ApplyLocalLayout(parentRect);
        own = rt->RectWithin(parentRect);
        ownRect = &own;
        parts = &rt->Parts();
    }
    w = Enter(*parts, w);
    visit(n, *parts, w, depth, ownRect);
    ++depth;
    for (auto& c : n->Children()) Traverse(c.get(), ownRect, w, depth, visit);
}

}  // namespace

void UISystem::RegisterCanvas(Canvas* canvas) {
    for (auto& c : _canvases)
        if (c.Get() == canvas) return;
    _canvases.emplace_back(canvas);
    // Pointer events need an event system; the first canvas brings one, which outlives scene
    // loads like a canvas kept across them would.
    if (!_world->FindObjectOfType<EventSystem>(true) && !_world->IsQuitting()) EventSystem::Create(*_world);
}

void UISystem::UnregisterCanvas(Canvas* canvas) {
    // Expired references are swept out along with the canvas.
    std::erase_if(_canvases, [&](const Ref<Canvas>& c) { return !c || c.Get() == canvas; });
}

const std::vector<Canvas*>& UISystem::SortedCanvases() const {
    std::vector<Canvas*>& out = _sorted;
    out.clear();
    // A canvas under another rectangle is left out because the walk from its root already visits
    // its graphics; listing it too would draw them twice.
    for (auto& r : _canvases)
        if (Canvas* c = r.Get(); c && c->IsVisible() && !c->GetRectTransform()->ParentRect()) out.push_back(c);
    // The layer outranks sortingOrder: an overlay canvas with order 0 still draws after a camera
    // canvas with order 10.
    StableSort(out, _sortScratch, [](const Canvas* a, const Canvas* b) {
        if (Layer(a) != Layer(b)) return Layer(a) < Layer(b);
        return a->sortingOrder < b->sortingOrder;
    });
    return out;
}

void UISystem::AfterLateUpdate() {
    UpdateLayout();
    _batchesCurrent = _submittedCurrent = false;
    // Nothing reads the quads of a backend that draws nothing: they wait until someone asks.
    if (!Graphics::Backend().DrawsScene()) return;
    BuildBatches();
    Submit();
}

const std::vector<CanvasBatch>& UISystem::Batches() {
    if (!_batchesCurrent) BuildBatches();
    return _batches;
}

const std::vector<UIBatch>& UISystem::Submitted() {
    if (!_batchesCurrent) BuildBatches();
    if (!_submittedCurrent) ConvertBatches();
    return _submitted;
}

void UISystem::Submit() {
    ConvertBatches();
    RenderSystem* renderer = _world->GetSystem<RenderSystem>();
    if (!renderer) return;
    for (std::size_t i = 0; i < _batches.size(); ++i) {
        const CanvasBatch& b = _batches[i];
        if (b.renderMode == RenderMode::WorldSpace && !b.camera) continue;  // nobody sees it
        if (!_submitted[i].commands.empty()) renderer->SubmitUI(_submitted[i]);
    }
}

void UISystem::ConvertBatches() {
    _submittedCurrent = true;
    _submitted.resize(_batches.size());
    for (std::size_t i = 0; i < _batches.size(); ++i) {
        const CanvasBatch& b = _batches[i];
        UIBatch& out = _submitted[i];
        out.Clear();
        out.sortingOrder = b.sortingOrder;
        out.camera = b.camera;
        out.vertices = b.mesh.vertices;
        out.indices = b.mesh.indices;
        if (b.renderMode == RenderMode::ScreenSpaceCamera && b.camera) {
            // A camera canvas lies on a plane in front of its camera, covering its view.
            for (auto& v : out.vertices) v.position = b.camera->ScreenToWorldPoint(Vector3(v.position.x, v.position.y, b.canvas->planeDistance));
        }
        if (b.renderMode == RenderMode::WorldSpace && !b.camera) continue;  // nobody sees it
        for (const UIMeshCommand& c : b.mesh.commands) {
            UIDrawCommand d;
            d.texture = c.texture;
            d.material = c.material;
            d.indexStart = c.firstIndex;
            d.indexCount = c.indexCount;
            d.clip = c.clipped;
            d.clipX = c.clip.x;
            d.clipY = c.clip.y;
            d.clipWidth = c.clip.width;
            d.clipHeight = c.clip.height;
            out.commands.push_back(d);
        }
    }
}

void UISystem::UpdateLayout() {
    for (Canvas* c : SortedCanvases())
        if (auto* rt = c->GetRectTransform()) LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
}

namespace {
// The glyph atlas textures belong to the world that drew them: they go with its assets, which
// are released before its renderer, so no texture outlives the backend that uploaded it.
class GlyphAtlasTextures : public DataAsset {
public:
    ~GlyphAtlasTextures() override { Release(); }
    void OnDisable() override { Release(); }
    static void Release() {
        for (Font* f : Font::Loaded()) {
            f->atlasTexture.reset();
            f->atlasTextureVersion = 0;
        }
    }
};
}  // namespace

void UISystem::SyncFontTextures() {
    if (!_world->Assets().FindFirst<GlyphAtlasTextures>()) {
        GlyphAtlasTextures::Release();  // textures of an earlier world
        _world->Assets().Create<GlyphAtlasTextures>("glyph atlas textures");
    }
    for (Font* f : Font::Loaded()) {
        const int size = f->AtlasSize();
        if (!f->atlasTexture) {
            f->atlasTexture = Texture2D::Create(size, size);
            f->atlasTexture->name = "glyph atlas";
            f->atlasTexture->SetWrap(WrapMode::Clamp);
            f->atlasTextureVersion = 0;
        }
        if (f->atlasTextureVersion == f->AtlasVersion()) continue;
        Texture2D& t = *f->atlasTexture;
        if (t.Width() != size) t.Reinitialize(size, size);
        const auto& coverage = f->AtlasPixels();
        if (coverage.size() == static_cast<std::size_t>(size) * size) {
            // New glyphs touch a few rows: only rows that differ from what the texture holds are
            // written. The texture's own alphas say what it shows; a texture that holds other
            // pixels (new, resized or written by someone else) is written whole.
            if (const std::uint8_t* shown = t.WhiteMask()) {
                for (int row = 0; row < size; ++row) {
                    const std::size_t at = static_cast<std::size_t>(row) * size;
                    if (std::memcmp(&coverage[at], shown + at, size) != 0) t.SetWhiteRows(&coverage[at], row, 1);
                }
            } else {
                t.SetWhiteRows(coverage.data(), 0, size);
            }
        }
        t.Apply();
        f->atlasTextureVersion = f->AtlasVersion();
    }
}

void UISystem::BuildBatches() {
    _batchesCurrent = true;
    _submittedCurrent = false;
    // A glyph atlas that grows while text is built changes every glyph's uv: build again.
    std::vector<int>& sizes = _atlasSizes;
    sizes.clear();
    for (Font* f : Font::Loaded()) sizes.push_back(f->AtlasSize());
    BuildOnce();
    bool grew = sizes.size() != Font::Loaded().size();
    for (std::size_t i = 0; !grew && i < sizes.size(); ++i) grew = sizes[i] != Font::Loaded()[i]->AtlasSize();
    if (grew) BuildOnce();
    SyncFontTextures();
}

void UISystem::BuildOnce() {
    SyncFontTextures();
    const auto& canvases = SortedCanvases();
    _batches.resize(canvases.size());
    for (std::size_t i = 0; i < canvases.size(); ++i) {
        Canvas* canvas = canvases[i];
        CanvasBatch& b = _batches[i];
        b.canvas = canvas;
        b.renderMode = canvas->renderMode;
        b.camera = canvas->worldCamera.Get();
        if (b.camera && !b.camera->IsActiveAndEnabled()) b.camera = nullptr;
        if (b.renderMode == RenderMode::ScreenSpaceCamera && !b.camera) b.renderMode = RenderMode::ScreenSpaceOverlay;
        if (b.renderMode == RenderMode::ScreenSpaceOverlay) b.camera = nullptr;
        if (b.renderMode == RenderMode::WorldSpace && !b.camera) b.camera = Camera::Main();
        b.sortingOrder = canvas->sortingOrder;
        b.pixelSize = canvas->PixelSize();
        b.mesh.Clear();
        Walk w;
        w.state.pixelsPerUnit = canvas->IsScreenSpace() ? canvas->ScaleFactor() : 1;
        int depth = 0;
        Traverse(&canvas->node(), nullptr, w, depth, [&](Node*, const UINodeParts& parts, const Walk& walk, int, const Rect*) {
            if (walk.state.alpha <= 0) return;
            if (walk.state.clipped && (walk.state.clip.width <= 0 || walk.state.clip.height <= 0)) return;
            for (auto& ref : parts.graphics) {
                Graphic* g = ref.Get();
                if (!g || !g->Enabled()) continue;
                g->Populate(b.mesh, walk.state);
            }
        });
    }
}

void UISystem::Raycast(Vector2 p, std::vector<RaycastResult>& out) const {
    out.clear();
    const auto& canvases = SortedCanvases();
    for (Canvas* canvas : canvases) {
        // World-space canvases are not hit by screen pointers.
        if (!canvas->IsScreenSpace()) continue;
        int depth = 0;
        Traverse(&canvas->node(), nullptr, Walk{}, depth, [&](Node* n, const UINodeParts& parts, const Walk& walk, int d, const Rect* rect) {
            if (!walk.blocks) return;
            if (walk.state.clipped && !walk.state.clip.Contains(p)) return;
            for (auto& ref : parts.graphics) {
                Graphic* g = ref.Get();
                if (!g || !g->Enabled() || !g->raycastTarget) continue;
                if (!rect || !g->rectTransform()) continue;
                const Vector3 local = n->InverseTransformPoint(Vector3(p, n->Position().z));
                const Vector2 lp(local);
                if (!rect->Contains(lp) || !g->HitTest(lp)) continue;
                out.push_back({g, n, canvas->sortingOrder, d});
            }
        });
    }
    // SortedCanvases is back to front; hits are wanted front to back.
    std::reverse(out.begin(), out.end());
}

void UISystem::RegisterElement(const std::string& name, RectTransform* rect) { _elements[name] = Ref<RectTransform>(rect); }
// Erases the name whichever rectangle holds it now, including one registered later by another
// owner.
void UISystem::UnregisterElement(const std::string& name) { _elements.erase(name); }

RectTransform* UISystem::FindElement(const std::string& name) const {
    // A registered rectangle wins even when inactive; one that has since died falls through to the
    // search.
    if (auto it = _elements.find(name); it != _elements.end())
        if (RectTransform* r = it->second.Get()) return r;
    RectTransform* inactive = nullptr;
    std::vector<Node*> stack;
    for (auto& c : _canvases) {
        if (!c) continue;
        stack.push_back(&c->node());
        while (!stack.empty()) {
            Node* n = stack.back();
            stack.pop_back();
            if (n->IsDestroyed()) continue;
            if (n->Name() == name)
                if (auto* rt = n->GetComponent<RectTransform>()) {
                    if (n->ActiveInHierarchy()) return rt;
                    // The first inactive match is kept aside while the search goes on, as an
                    // active one in a later canvas is still preferred.
                    if (!inactive) inactive = rt;
                }
            // Pushing children last to first makes the stack pop them in sibling order: A, B, C go
            // on as C, B, A.
            for (int i = n->ChildCount() - 1; i >= 0; --i) stack.push_back(n->Child(i));
        }
    }
    return inactive;
}

}  // namespace gr
