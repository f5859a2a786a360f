#pragma once
// Canvas: the root of a UI tree. An overlay canvas covers the screen in pixels (origin
// bottom-left) and is drawn after every camera; a camera canvas covers the same screen but is
// drawn by its camera, together with that camera's 3D objects; a world-space canvas is a
// rectangle in the world (its node's pose and scale place it) drawn by the cameras that see it.
//
// CanvasScaler: on the canvas node, keeps a reference resolution: the canvas is
// referenceResolution-sized (in canvas units) whatever the window, scaled by matching the
// width (0), the height (1) or a log-space blend of the two.
//
// CanvasGroup: opacity and input of a subtree. Nested groups multiply their alpha; a group that
// blocks no raycasts or is not interactable makes its whole subtree so, unless a group below it
// ignores its parent groups.
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace gr {

class Node;
class RectTransform;
class CanvasScaler;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    // Higher draws later (on top) and is hit first.
    int sortingOrder = 0;
    // Only display 0 is shown; sending a canvas to another display hides it as a whole.
    int targetDisplay = 0;
    // The camera that draws a camera or world-space canvas (an empty camera canvas is drawn as
    // an overlay; an empty world-space canvas by the main camera).
    Ref<Camera> worldCamera;
    // How far in front of its camera a camera canvas lies (world units).
    float planeDistance = 10;
    // The screen size an overlay or camera canvas covers; zero means the input's screen size
    // (or, for a camera canvas, its camera's pixel size).
    Vector2 screenSizeOverride{0};

    bool IsScreenSpace() const { return renderMode != RenderMode::WorldSpace; }
    // Canvas units to pixels: the scaler's factor, or 1 without a scaler (or in world space).
    float ScaleFactor() const;
    // The pixel size the canvas covers (screen space).
    Vector2 PixelSize() const;
    // Shown at all: enabled, active, on display 0.
    bool IsVisible() const;

    RectTransform* GetRectTransform() const;
    // Places the root rectangle over the screen (screen-space canvases). Called by the layout.
    void ApplyRootLayout() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    mutable Ref<CanvasScaler> _scaler;
    mutable std::size_t _componentCount = 0;
    mutable Vector2 _factorScreen{-1};
    mutable Vector4 _factorKey{0};
    mutable float _factor = 1;
};

class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1080, 1920};
    // 0: match the width, 1: match the height, between: a blend in log space.
    float matchWidthOrHeight = 0;
    // The factor in ConstantPixelSize mode.
    float scaleFactor = 1;

    // The canvas-units-to-pixels factor for a screen of that size.
    float FactorFor(Vector2 screenSize) const;
};

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Stops the alpha, interactable and blocksRaycasts of groups above from reaching below.
    bool ignoreParentGroups = false;

    // The product of every group's alpha from `node` up (to the first that ignores its parents).
    static float EffectiveAlpha(const Node* node);
    // False when an enabled group on the way up is not interactable.
    static bool EffectiveInteractable(const Node* node);
    // False when an enabled group on the way up blocks no raycasts.
    static bool EffectiveBlocksRaycasts(const Node* node);
};

}  // namespace gr
