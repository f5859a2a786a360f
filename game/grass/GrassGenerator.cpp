/*
 * Assembles one sector's field and later returns it to a fresh state. Generate runs first: it
 * creates the field data, material copies and push map, fills the cells from the textures, colours
 * them, sets up the props, then places the blades and hands two deferred meshes to the LOD
 * handler. The cells must be filled and coloured before the blades are placed, since placement
 * reads them. The ResetGrass overloads recolour the cells and the ground, and ResetSector then
 * puts back the push map, props and barriers, guided by the two flags that MoveEntryBack and
 * HideFence set.
 */
#include "game/grass/GrassGenerator.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "game/core/Layers.h"
#include "game/core/LevelManager.h"
#include "game/grass/CutInteruction.h"
#include "game/grass/EntitiesPlacer.h"
#include "game/grass/FieldData.h"
#include "game/grass/GrassGround.h"
#include "game/grass/LODHandler.h"
#include "game/grass/ShadowBlit.h"

namespace gr {

namespace {
// The cells a list of field textures gives, made once for all the sectors that show the same
// textures (every sector of one shape shares its shape's). Only lists whose every texture is a
// usable field texture are kept, so that a broken one is still reported by each sector.
class FieldTextureCells final : public DataAsset {
public:
    // Holds the textures weakly, so an entry does not keep them alive; versions runs parallel to
    // textures and records the version each had when the entry was added.
    struct Entry {
        std::vector<std::weak_ptr<Texture2D>> textures;
        std::vector<std::uint64_t> versions;
        std::shared_ptr<const FieldParams::CachedTextures> cached;
    };
    std::vector<Entry> entries;

    static bool Usable(const std::vector<Texture2DPtr>& textures) {
        if (textures.empty()) return false;
        for (const Texture2DPtr& t : textures)
            if (!t || !FieldParams::IsFieldTextureSize(t->Width(), t->Height())) return false;
        return true;
    }
    // Matches the same texture objects in the same order at the same version, so a texture whose
    // version has moved on misses and its cells are made again. An expired texture locks to null
    // and cannot equal one from a usable list.
    std::shared_ptr<const FieldParams::CachedTextures> Find(const std::vector<Texture2DPtr>& textures) const {
        for (const Entry& e : entries) {
            bool same = e.textures.size() == textures.size();
            for (std::size_t i = 0; same && i < textures.size(); ++i)
                same = e.textures[i].lock() == textures[i] && e.versions[i] == textures[i]->Version();
            if (same) return e.cached;
        }
        return nullptr;
    }
    // Expects a list that passed Usable, as each pointer is dereferenced.
    void Add(const std::vector<Texture2DPtr>& textures, std::shared_ptr<const FieldParams::CachedTextures> cached) {
        Entry& e = entries.emplace_back();
        for (const Texture2DPtr& t : textures) {
            e.textures.push_back(t);
            e.versions.push_back(t->Version());
        }
        e.cached = std::move(cached);
    }
};

// The level manager's blank push map, made on first use; a field outside any game (no level
// manager) gets one of its own.
Texture2DPtr PushMapClearTexture() {
    if (LevelManager* lm = World::Current()->FindObjectOfType<LevelManager>(true)) return lm->GetClearTexture();
    return Texture2D::Solid(FieldParams::TEXTURE_SIZE, FieldParams::TEXTURE_SIZE, Colors::kGrey);
}
}  // namespace

Node* GrassGenerator::Sector() const { return node().Parent(); }

BladeSettings GrassGenerator::Blades() const {
    BladeSettings s;
    s.grassSize = _grassSize;
    s.grassHeight = _grassHeight;
    s.heightRandom = _heightRandom;
    s.tiltRandom = _tiltRandom;
    s.positionRandom = _positionRandom;
    s.thicknessRandom = _thicknessRandom;
    return s;
}

void GrassGenerator::ClearPushMap() {
    // There is no map to clear until Generate has made it.
    if (!_pushMap) return;
    Texture2DPtr clear = PushMapClearTexture();
    Graphics::Blit(clear.get(), _pushMap.get());
}

void GrassGenerator::Generate(const ColorSet* colors) {
    Node* sector = Sector();
    const std::string sectorName = sector ? sector->Name() : node().Name();
    FieldData* data = GetWorld().Assets().Create<FieldData>(sectorName);
    Field = data;
    FieldParams& p = data->Params;

    p.SetGrassTransform(GetNode());
    // Each field gets its own copies, because the push map set on the grass material below belongs
    // to this field alone.
    p.grassMaterial = _grassMaterial ? Material::Copy(*_grassMaterial) : nullptr;
    p.shadowMaterial = _shadowMaterial ? Material::Copy(*_shadowMaterial) : nullptr;

    Camera* camera = GetComponentInChildren<Camera>(true);
    FieldCamera = camera;
    _pushMap = RenderTexture::Create(FieldParams::TEXTURE_SIZE, FieldParams::TEXTURE_SIZE, false);
    _pushMap->name = sectorName + "_PushMap";
    ClearPushMap();
    if (camera) {
        camera->cullingMask = static_cast<std::uint32_t>(Layers::Mask(Layers::kRenderOnly));
        // Nothing is cleared between the camera's frames, so what it draws stays in the push map
        // until ClearPushMap blits the blank one over it.
        camera->clearFlags = CameraClearFlags::Nothing;
        camera->targetTexture = _pushMap;
    }
    if (p.grassMaterial) p.grassMaterial->SetTexture("_PushMap", _pushMap);

    data->GrassLeft = 1.0f;
    p.ClearCandidates();
    const bool usable = FieldTextureCells::Usable(_grassTextures);
    FieldTextureCells* shared = usable ? GetWorld().Assets().FindFirst<FieldTextureCells>() : nullptr;
    // The shared store is made by the first field that has a usable list and finds none; an
    // unusable list leaves the pointer null and takes the path below without sharing.
    if (usable && !shared) shared = GetWorld().Assets().Create<FieldTextureCells>("field texture cells");
    if (auto cached = shared ? shared->Find(_grassTextures) : nullptr) {
        p.UseCachedTextures(std::move(cached), data->InitialGrassCount);
    } else {
        std::vector<FieldTexturePixels> pixels;
        std::vector<ColorSet> cells;  // the textures' pixels as cell colours, alive while cached
        cells.reserve(_grassTextures.size());
        std::vector<std::uint8_t> bytes;
        for (const Texture2DPtr& t : _grassTextures)
            if (t) {
                auto& c = cells.emplace_back();
                if (t->Format() == TextureFormat::RGBA8) {
                    // Read as stored (bytes), without making the texture's colours.
                    t->StoredRGBA8(bytes);
                    c.reserve(bytes.size() / 4);
                    // Four bytes make one cell, and the i + 3 test drops an incomplete tail. A
                    // stored alpha of 255 becomes exactly 1.0, while 254 gives about 0.996.
                    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4)
                        c.emplace_back(bytes[i] / 255.0f, bytes[i + 1] / 255.0f, bytes[i + 2] / 255.0f, bytes[i + 3] / 255.0f);
                } else {
                    const auto& px = t->CpuPixels();
                    c.reserve(px.size());
                    for (const Color& col : px) c.push_back(col.ToVector4());
                }
                // The data pointer is taken once c is full, since growing it could move the cells;
                // the list that owns them has to outlive the CacheTextures call.
                pixels.push_back({sectorName + "/" + t->name, t->Width(), t->Height(), c.data()});
            }
        // An empty list is reported but does not stop the build: the rest of the field is still
        // set up.
        if (pixels.empty()) Log::Error("sector '{}': the grass generator has no field textures (_grassTextures); the field stays bare", sectorName);
        p.CacheTextures(pixels, data->InitialGrassCount);
        if (shared) shared->Add(_grassTextures, p.Cached());
    }
    const float d = p.GrassDensity();
    p.grassPositions.resize(FieldParams::kCellCount);
    // Index j runs along x first, then z: with 128 cells a row, j = 130 is column 2, row 1, so it
    // lies at (2d, 0, d).
    for (int j = 0; j < FieldParams::kCellCount; ++j)
        p.grassPositions[j] = Vector3((j % FieldParams::TEXTURE_SIZE) * d, 0.0f, (j / FieldParams::TEXTURE_SIZE) * d);

    _grassGround = GetComponent<GrassGround>();
    if (colors) {
        data->ResetField(*colors);
        if (_grassGround && !colors->empty()) _grassGround->Setup(Color::FromVector4((*colors)[0]));
    } else {
        int v = 0;
        data->ResetField(v);
        // The ground takes the texture at the same index v that was given to ResetField; an index
        // past the list leaves the ground alone.
        if (_grassGround && v < static_cast<int>(_grassTextures.size())) _grassGround->Setup(_grassTextures[v]);
    }

    if (ShadowBlit* blit = GetComponent<ShadowBlit>()) {
        GrassAndShadowUpdate = blit;
        blit->Setup(data);
    }

    _fences.clear();
    _fenceGroups.clear();
    if (sector) {
        for (CutInteruction* c : sector->GetComponentsInChildren<CutInteruction>(true)) {
            _fences.push_back(c);
            c->Setup();
            // Fences start with their collider off; EnableFence turns it on later.
            if (c->Type == CutType::Fence) c->DisableCollider();
        }
        // The fence groups: two levels above the first and the last prop.
        for (std::size_t i : {std::size_t(0), _fences.size() - 1}) {
            // With no props, size() - 1 wraps round to a huge index, so this test has to come
            // before the lookup. With one prop both passes see index 0, and the duplicate test
            // below keeps its group from being added twice.
            if (_fences.empty()) break;
            Node* n = _fences[i]->GetNode()->Parent();
            n = n ? n->Parent() : nullptr;
            // The sector root is refused, as HideFence would otherwise switch off the whole
            // sector.
            if (n && n != sector && (_fenceGroups.empty() || _fenceGroups[0].Get() != n)) _fenceGroups.push_back(n);
        }
        _entityPlacers.clear();
        for (EntitiesPlacer* e : sector->GetComponentsInChildren<EntitiesPlacer>(true)) {
            _entityPlacers.push_back(e);
            e->Setup(LevelSector);
        }
    }

    if (auto* r = GetComponent<MeshRenderer>()) r->SetSharedMaterial(p.grassMaterial);

    // The blades are placed now (the random draws happen here, in order); each mesh is made
    // from them only when first drawn. Cutting never reads the blades (the cell texture hides cut
    // ones): once drawn, or at once where nothing draws, only the counts and bounds stay.
    auto field = std::make_shared<BladeField>();
    // Needs the cells coloured by ResetField above: a spot whose four nearest cells are empty now
    // gets no blade, and a later reset does not add one.
    PlaceGrassBlades(p, Blades(), Random::Global(), *field);
    std::array<MeshPtr, 2> meshes;
    for (int level = 0; level < 2; ++level) {
        const bool reduced = level == 1;
        MeshPtr m = Mesh::Create("LOD" + std::to_string(level));
        // The callbacks of both meshes share ownership of the blade record, so it lives until the
        // last of them is released.
        std::shared_ptr<const BladeField> blades = field;
        m->SetDeferred(
            [blades, reduced](Mesh& mesh) {
                GrassMeshData s;
                MakeGrassMesh(*blades, reduced, s);
                mesh.SetVertices(std::move(s.vertices));
                mesh.SetTriangles(std::move(s.triangles), 0);
                mesh.SetUV(std::move(s.uv));
                std::vector<Color> vertexColors;
                vertexColors.reserve(s.colors.size());
                for (const Vector4& c : s.colors) vertexColors.push_back(Color::FromVector4(c));
                mesh.SetColors(std::move(vertexColors));
                mesh.SetNormals(std::move(s.normals));
            },
            field->VertexCount(reduced), field->TriangleCount(reduced), reduced ? field->reducedBounds : field->fullBounds);
        m->ReleaseCpuCopyAfterUpload();
        meshes[level] = m;
    }
    LODHandler* lod = GetComponent<LODHandler>();
    if (!lod) lod = node().AddComponent<LODHandler>();
    LOD = lod;
    lod->Setup(meshes);
}

void GrassGenerator::ResetGrass(const ColorSet& colors) {
    if (FieldData* data = Field.Get()) data->ResetField(colors);
    if (_grassGround && !colors.empty()) _grassGround->Setup(Color::FromVector4(colors[0]));
    ResetSector();
}

void GrassGenerator::ResetGrass() {
    int v = 0;
    if (FieldData* data = Field.Get()) data->ResetField(v);
    if (_grassGround && v < static_cast<int>(_grassTextures.size())) _grassGround->Setup(_grassTextures[v]);
    ResetSector();
}

void GrassGenerator::ResetSector() {
    ClearPushMap();
    for (auto& e : _entityPlacers) {
        if (EntitiesPlacer* placer = e.Get()) {
            placer->Clear();
            placer->Fill(LevelSector);
        }
    }
    if (!Borders.empty() && Borders[0]) {
        Borders[0]->SetActive(true);
        // The shift is undone only if MoveEntryBack made it, so repeated resets do not push the
        // barrier further forward: an x of 10 goes to 2.9 and returns to 10 once.
        if (_entryMovedBack) {
            Borders[0]->SetPosition(Borders[0]->Position() + Vector3(kEntryShift, 0, 0));
            _entryMovedBack = false;
        }
    }
    if (Borders.size() > 1 && Borders[1]) Borders[1]->SetActive(true);
    // Hidden groups are switched on again as whole nodes; if HideFence did not run, the props are
    // restored one by one, with their colliders off until EnableFence.
    if (_isFenceInactive) {
        for (auto& g : _fenceGroups)
            if (g) g->SetActive(true);
        _isFenceInactive = false;
    } else {
        for (auto& f : _fences) {
            if (CutInteruction* c = f.Get()) {
                c->Restore();
                c->DisableCollider();
            }
        }
    }
}

void GrassGenerator::MoveEntryBack() {
    if (_entryMovedBack || Borders.empty() || !Borders[0]) return;
    Borders[0]->SetPosition(Borders[0]->Position() - Vector3(kEntryShift, 0, 0));
    _entryMovedBack = true;
}

void GrassGenerator::EnableFence() {
    // Covers every prop in the list, not just those of type Fence.
    for (auto& f : _fences)
        if (CutInteruction* c = f.Get()) c->EnableCollider();
}

void GrassGenerator::HideFence() {
    for (auto& g : _fenceGroups)
        if (g) g->SetActive(false);
    // Set even when there is no group to hide; ResetSector uses it to choose how to bring the
    // fence back.
    _isFenceInactive = true;
}

void Generate::Awake() {
    GrassGenerator* g = GetComponent<GrassGenerator>();
    if (!g) return;
    // Has to run first, as it fills in the camera, LOD and texture updater references read below;
    // the camera and the updater stay null if the node has none.
    g->Generate(nullptr);
    if (Camera* c = g->FieldCamera.Get()) c->node().SetActive(true);
    if (LODHandler* lod = g->LOD.Get()) lod->SetLevel(0);
    if (ShadowBlit* b = g->GrassAndShadowUpdate.Get()) b->SetEnabled(true);
}

}  // namespace gr
