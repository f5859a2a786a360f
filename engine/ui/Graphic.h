#pragma once
// Graphic: anything drawn in a UI rectangle (Image, RawImage, Text). Sprite: a piece of a
// texture with an optional 9-slice border.
#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/DataAsset.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIMesh.h"

namespace gr {

class Canvas;

// A rectangle of a texture. `rect` and `border` are texture pixels (border: left, bottom,
// right, top, kept at its pixel size when the sprite is stretched); pixelsPerUnit turns them
// into canvas units (100 pixels per unit by default, as sprites are authored for the 1080 x 1920
// reference canvas).
class Sprite : public DataAsset {
public:
    TexturePtr texture;
    Vector2 textureSize{1};
    Rect rect;
    Vector4 border{0};
    float pixelsPerUnit = 100;

    Vector2 Size() const { return rect.Size(); }
    // The uv of a point given in the sprite's own pixels (0..rect size).
    Vector2 Uv(Vector2 spritePixel) const {
        return {(rect.x + spritePixel.x) / textureSize.x, (rect.y + spritePixel.y) / textureSize.y};
    }
};

// What the canvas hands down while it builds its quads.
struct UIDrawState {
    float alpha = 1;          // CanvasGroup alpha of everything above
    bool clipped = false;
    Rect clip;                // screen pixels
    float pixelsPerUnit = 1;  // screen pixels per canvas unit (text rasterises at this size)
};

class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    // Takes part in pointer hit tests (and blocks what lies behind it).
    bool raycastTarget = true;
    // Replaces the default UI material (a grey material for locked slots, say).
    MaterialPtr material;

    RectTransform* rectTransform() const;
    Canvas* GetCanvas() const;

    // The colour the graphic is drawn with: color times the selectable tint.
    Color DrawColor() const { return color * tint; }
    // Set by a Button or Toggle transition; multiplied into color.
    Color tint{1, 1, 1, 1};

    // Adds the graphic's quads. Called in draw order by the canvas.
    virtual void Populate(UIMeshBuilder& mesh, const UIDrawState& state) = 0;
    // Whether a screen point (already inside the rectangle) hits the graphic. Images with a
    // sprite and preserved aspect hit only their drawn area.
    virtual bool HitTest(Vector2 /*localPoint*/) const { return true; }

protected:
    mutable Ref<RectTransform> _rectTransform;
    // Local rectangle corners to world space.
    Vector3 ToWorld(Vector2 local) const;
    void AddRect(UIMeshBuilder& mesh, const Rect& local, const Rect& uv, const Color& color) const;
};

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // fillOrigin: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial360 0 bottom,
    // 1 right, 2 top, 3 left (where the sweep starts).

    Ref<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1;
    bool fillClockwise = true;
    bool preserveAspect = false;
    bool fillCenter = true;
    // Scales a sliced sprite's border (0.5 halves the corner radius).
    float pixelsPerUnitMultiplier = 1;

    // Sizes the rectangle to the sprite's size in canvas units.
    void SetNativeSize();

    void Populate(UIMeshBuilder& mesh, const UIDrawState& state) override;
    bool HitTest(Vector2 localPoint) const override;

    // The part of the rectangle the sprite is drawn into (smaller with preserveAspect).
    Rect DrawRect() const;

private:
    void PopulateSliced(UIMeshBuilder& mesh, const Sprite* s, const Rect& r, const Color& c) const;
    void PopulateFilled(UIMeshBuilder& mesh, const Sprite* s, const Rect& r, const Color& c) const;
};

// Shows a whole texture (a render texture of an item preview camera, say). uvRect picks a part.
class RawImage : public Graphic {
public:
    TexturePtr texture;
    Rect uvRect{0, 0, 1, 1};

    void Populate(UIMeshBuilder& mesh, const UIDrawState& state) override;
};

}  // namespace gr
