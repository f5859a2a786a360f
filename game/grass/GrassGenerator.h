#pragma once
// GrassGenerator: builds everything grass-related of one sector's field at run time (the field
// data, the two grass meshes, the ground, the push map and its camera, the props), once per
// sector instance; ResetGrass re-colours and re-furnishes a reused sector without touching the
// meshes. Expected sector layout: the generator's node is a direct child of the sector root;
// the field camera is somewhere below the generator's node.
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/grass/FieldParams.h"
#include "game/grass/GrassBlades.h"

#include <vector>

namespace gr {

class Camera;
class CutInteruction;
class EntitiesPlacer;
class FieldData;
class GrassGround;
class LODHandler;
class ShadowBlit;

class GrassGenerator : public Component {
public:
    // Barrier 0 closes the field's entry, barrier 1 its exit.
    std::vector<Ref<Node>> Borders;
    int LevelSector = 0;
    Ref<LODHandler> LOD;
    Ref<FieldData> Field;
    Ref<Camera> FieldCamera;
    Ref<ShadowBlit> GrassAndShadowUpdate;

    std::vector<Texture2DPtr> _grassTextures;  // 0: the shape, then colour variants
    MaterialPtr _grassMaterial;
    MaterialPtr _shadowMaterial;
    float _grassSize = 0.1f;
    float _grassHeight = 5.0f;
    float _heightRandom = 0.1f;
    float _tiltRandom = 0.1f;
    float _positionRandom = 0.1f;
    float _thicknessRandom = 0.1f;

    // Builds the field. With a colour set the field takes that plain colouring; without (null),
    // a texture colour variant.
    void Generate(const ColorSet* colors);
    void ResetGrass(const ColorSet& colors);
    void ResetGrass();
    // The fence can be cut once its field is current.
    void EnableFence();
    // Hides the two fence groups (the nodes two levels above the first and the last prop).
    void HideFence();

    // Barrier 0 steps 7.1 units back along -x behind a player who entered (and for spares);
    // a reset brings it forward again. Each happens once per state, whoever asks twice.
    void MoveEntryBack();
    bool IsEntryMovedBack() const { return _entryMovedBack; }
    Node* Sector() const;
    bool IsFenceInactive() const { return _isFenceInactive; }
    const std::vector<Ref<CutInteruction>>& Fences() const { return _fences; }
    const std::vector<Ref<EntitiesPlacer>>& Placers() const { return _entityPlacers; }
    const RenderTexturePtr& PushMap() const { return _pushMap; }

    static constexpr float kEntryShift = 7.1f;

private:
    void ResetSector();
    void ClearPushMap();
    BladeSettings Blades() const;

    Ref<GrassGround> _grassGround;
    std::vector<Ref<CutInteruction>> _fences;
    std::vector<Ref<EntitiesPlacer>> _entityPlacers;
    bool _isFenceInactive = false;
    bool _entryMovedBack = false;
    RenderTexturePtr _pushMap;
    std::vector<Ref<Node>> _fenceGroups;
};

// Generate: at creation, builds the field of the grass generator on its own node without a
// colour set and makes it live (camera on, full detail, texture updater on). For a field that
// stands outside the chain of fields.
class Generate : public Component {
public:
    void Awake() override;
};

}  // namespace gr
