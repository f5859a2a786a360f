#pragma once
// ShadowBlit: keeps a field's cell texture (one pixel per cell, alpha 0 where cut) and its soft
// shadow texture up to date, and hands them to the field's materials. Only the current field's
// ShadowBlit is enabled, so only it refreshes every frame; the others keep their last image.
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/grass/FieldParams.h"

namespace gr {

class FieldData;
class LevelManager;
class MeshRenderer;

class ShadowBlit : public Component {
public:
    static constexpr int COLOR_TEX_SIZE = 32;
    static constexpr int kShadowSize = 256;

    MaterialPtr _blur;       // two passes: 0 then 1
    MaterialPtr _colorBlur;  // the same for the small colour texture
    Ref<MeshRenderer> _shadow;
    Ref<MeshRenderer> _house;  // optional
    float scale = 1.0f;
    float offset = 0.0f;

    // Creates the textures, wires the field's materials, refreshes once and disables itself.
    void Setup(FieldData* fieldData);
    // A re-coloured field shows its new cells once, then waits disabled.
    void Reset();
    void Refresh();
    void Update() override;

    const Texture2DPtr& CellTexture() const { return _grassAlpha; }
    const RenderTexturePtr& ShadowTexture() const { return _shadowTexture; }

private:
    void BlurInPlace(const RenderTexturePtr& target, const MaterialPtr& blur);
    void BlitTextures();  // the shadow (and house) textures from the cell texture

    Ref<FieldData> _fieldData;
    Texture2DPtr _grassAlpha;
    RenderTexturePtr _grassBlur;
    RenderTexturePtr _shadowTexture;
    std::vector<CellColor> _refreshedCells;  // the cells as the textures last showed them
    std::uint64_t _seenStamp = 0;            // the cell grid's stamp when they were compared
};

// PushBlit: on a field's push-map camera. Each time the camera has drawn the movers on top of
// its never-cleared target, the target goes once through the fading material, so old trails of
// bent grass fade out.
class PushBlit : public Component {
public:
    MaterialPtr _fadingMaterial;

    void OnEnable() override;
    void OnDisable() override;
};

// GrassPusher: on a mover's push shape (layer 13). Gives its own material the movement since the
// previous late tick as "_Velocity" and keeps the shape unrotated.
class GrassPusher : public Component {
public:
    void Start() override;
    void LateUpdate() override;

private:
    MaterialPtr _material;
    Vector3 _lastPosition{0};
};

// GrassPush: tells the current field's grass where the mover is: "_PushPos" = (x, y, z, radius).
class GrassPush : public Component {
public:
    float _radiusThreshold = 0.2f;
    void Start() override;
    void Update() override;
    // The push position this mover sets on a grass material.
    Vector4 PushPosition() const;

private:
    Ref<LevelManager> _levelManager;
};

// TMP: makes the radial push-normal texture the push shapes use (512 x 512: each pixel points
// away from the centre in red and blue). The game builds the texture in memory (Build); the
// component is a tool that, placed in a scene, writes it once as
// <data folder>/Textures/grassPushNormals.tga.
class TMP : public Component {
public:
    static constexpr int kSize = 512;
    void Start() override;
    static Texture2DPtr Build();
    static bool WriteTga(const Texture2D& texture, const std::string& path);
};

}  // namespace gr
