#pragma once
// UISystem: the world's UI. It knows the canvases, lays every UI tree out (before pointer
// events, and again after LateUpdate), builds each visible canvas' quads in draw order
// (canvases by sorting order, elements depth first by sibling index) after LateUpdate, and
// keeps a registry of named elements ("StarsCounter" -> its rectangle). With a backend that
// draws nothing (headless) the quads only feed drawing: they are built when someone asks for
// them (Batches, Submitted), not every frame.
//
//   auto& ui = world.System<UISystem>();     // or UISystem::Of(world)
//   RectTransform* stars = ui.FindElement("StarsCounter");
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIMesh.h"

#include <map>
#include <string>
#include <vector>

namespace gr {

class Font;

class RectTransform;

struct CanvasBatch {
    Canvas* canvas = nullptr;
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Camera* camera = nullptr;   // the camera that draws it (camera and world-space canvases)
    int sortingOrder = 0;
    Vector2 pixelSize{0};       // the screen a screen-space canvas covers
    UIMeshBuilder mesh;
};

class UISystem : public WorldSystem {
public:
    explicit UISystem(World& world) : _world(&world) {}
    static UISystem& Of(World& world) { return world.System<UISystem>(); }
    // The UI of the current world.
    static UISystem& Current() { return Of(*World::Current()); }

    // After the other systems' AfterLateUpdate, before any Render.
    int SystemOrder() const override { return 900; }
    void AfterLateUpdate() override;

    // --- canvases ----------------------------------------------------------------------------
    void RegisterCanvas(Canvas* canvas);
    void UnregisterCanvas(Canvas* canvas);
    // Live, enabled canvases, lowest sorting order first (equal orders keep creation order).
    const std::vector<Canvas*>& SortedCanvases() const;

    // --- layout ------------------------------------------------------------------------------
    // Places every canvas' rectangles and runs its layout groups.
    void UpdateLayout();

    // --- drawing -----------------------------------------------------------------------------
    // Builds the quads of every visible canvas (called after LateUpdate; tests may call it).
    void BuildBatches();
    // The batches of this frame's UI, in draw order (built now if the frame did not build them).
    const std::vector<CanvasBatch>& Batches();
    // The batches in the renderer's form (camera canvases turned into world positions), as
    // last handed to the renderer (or as they would have been, headless).
    const std::vector<UIBatch>& Submitted();

    // --- hit testing -------------------------------------------------------------------------
    // Raycast targets under a screen point, front to back.
    void Raycast(Vector2 screenPoint, std::vector<RaycastResult>& out) const;

    // --- named elements ----------------------------------------------------------------------
    // Registers a rectangle under a name (a later registration of the name replaces it).
    void RegisterElement(const std::string& name, RectTransform* rect);
    void UnregisterElement(const std::string& name);
    // The registered rectangle, else the first live rectangle on a node of that name under a
    // canvas (active ones first); nullptr when there is none.
    RectTransform* FindElement(const std::string& name) const;

    World& GetWorld() const { return *_world; }

private:
    World* _world;
    std::vector<Ref<Canvas>> _canvases;
    mutable std::vector<Canvas*> _sorted;
    mutable std::vector<Canvas*> _sortScratch;  // buffers reused every frame
    std::vector<int> _atlasSizes;
    void BuildOnce();
    void SyncFontTextures();
    void Submit();
    void ConvertBatches();  // _batches into _submitted
    std::vector<CanvasBatch> _batches;
    std::vector<UIBatch> _submitted;
    bool _batchesCurrent = false, _submittedCurrent = false;  // built since the last layout
    std::map<std::string, Ref<RectTransform>> _elements;
};

}  // namespace gr
