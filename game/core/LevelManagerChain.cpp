// The chain of grass fields: 15 sector instances built at start, five of them fields in play;
// as fields are completed, sectors left behind are recycled and re-used ahead of the player.
//
// Chain positions: _fields[p] is the field at position p of the road, p = 0 for the run's first
// field; its game-wide index is p + _savedLevel. Positions below _recycledBelow were recycled
// and are never used again.
#include "game/core/LevelManager.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/RunReport.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/scene/World.h"
#include "game/grass/FieldData.h"
#include "game/grass/GrassGenerator.h"
#include "game/grass/LODHandler.h"
#include "game/grass/ShadowBlit.h"
#include "game/player/CharacterControll.h"

#include <cstdio>

namespace gr {
namespace {

// Ten of these start as spares, since RandomSectors places kFieldsAtStart of them on the road. The
// pool is first in, first out, so a recycled sector waits behind the spares already queued.
constexpr int kSectorInstances = 15;
constexpr int kFieldsAtStart = 5;
constexpr int kFieldsAhead = 3;
constexpr float kSpareHeight = 100.0f;
constexpr int kAutoClearBelow = 5;

// A sector's first child marks where the next sector begins, so sector templates must keep that
// marker as child 0. A null or childless sector gives nullptr, and callers then keep the position
// they have.
Node* EndOf(Node* sector) { return sector && sector->ChildCount() > 0 ? sector->Child(0) : nullptr; }

// Switches the camera's whole node, whereas SetUpdater below enables or disables just the
// component. Both accept a null generator, so callers can pass FieldAt's result unchecked.
void SetCamera(GrassGenerator* g, bool on) {
    if (Camera* c = g ? g->FieldCamera.Get() : nullptr) c->node().SetActive(on);
}
void SetUpdater(GrassGenerator* g, bool on) {
    if (ShadowBlit* b = g ? g->GrassAndShadowUpdate.Get() : nullptr) b->SetEnabled(on);
}
// Border 0 is the entry side and border 1 the exit side: completion opens 1 on the finished field
// and 0 on the new one, and CloseEnterDoor shuts 0 again.
void SetBorder(GrassGenerator* g, int i, bool on) {
    if (g && static_cast<int>(g->Borders.size()) > i && g->Borders[i]) g->Borders[i]->SetActive(on);
}
// Level 0 goes to the current field and the one after it; level 1 is set when a sector is
// recycled.
void SetDetail(GrassGenerator* g, int level) {
    if (LODHandler* l = g ? g->LOD.Get() : nullptr) l->SetLevel(level);
}

}  // namespace

// --- accessors -------------------------------------------------------------------------------

GrassGenerator* LevelManager::FieldAt(int position) const {
    // Callers ask for CurrentFieldIndex + 1 without checking the chain's length, so a position off
    // either end has to give nullptr.
    if (position < 0 || position >= static_cast<int>(_fields.size())) return nullptr;
    return _fields[position].Get();
}
FieldData* LevelManager::CurrentField() const {
    GrassGenerator* g = FieldAt(CurrentFieldIndex);
    return g ? g->Field.Get() : nullptr;
}
FieldData* LevelManager::NextField() const {
    GrassGenerator* g = FieldAt(CurrentFieldIndex + 1);
    return g ? g->Field.Get() : nullptr;
}
Node* LevelManager::CurrentSector() const {
    GrassGenerator* g = FieldAt(CurrentFieldIndex);
    return g ? g->Sector() : nullptr;
}
Node* LevelManager::NextSector() const {
    GrassGenerator* g = FieldAt(CurrentFieldIndex + 1);
    return g ? g->Sector() : nullptr;
}
std::string LevelManager::CurrentFieldName() const {
    FieldData* f = CurrentField();
    Node* grass = f ? f->Params.GrassTransform() : nullptr;
    return grass && grass->Parent() ? grass->Parent()->Name() : std::string();
}
std::string LevelManager::NextFieldName() const {
    FieldData* f = NextField();
    Node* grass = f ? f->Params.GrassTransform() : nullptr;
    return grass && grass->Parent() ? grass->Parent()->Name() : std::string();
}

// RandomSectors and AddNextField append a field after making its grass, so during that work
// _fields.size() is the new field's chain position. With 4 sectors the span is 12: from saved
// level 10, position 1 gives 11 / 12 = 0 and position 2 gives 12 / 12 = 1.
int LevelManager::GetTextureIndex() const {
    const int span = SectorsCount() * 3;
    if (span <= 0) return 0;
    return (_savedLevel + static_cast<int>(_fields.size())) / span;
}

const Texture2DPtr& LevelManager::GetClearTexture() {
    if (!ClearTexture) CreateClearTexture();
    return ClearTexture;
}

// Zeroes w and leaves the rest of each cell's colour alone. Completion is not triggered here;
// CheckCurrentField finds it when it next counts.
void LevelManager::ForceClearLevel() {
    if (FieldData* f = CurrentField())
        for (CellColor& c : f->Params.grassColors) c.w = 0.0f;
}

// --- building ---------------------------------------------------------------------------------

void LevelManager::InitializeColorArrays() {
    _fieldColorsList.clear();
    for (const Color& c : _settings.fieldColors) _fieldColorsList.emplace_back(FieldParams::kCellCount, c.ToVector4());
}

const ColorSet* LevelManager::NextFieldColors() {
    // Called ahead of the other tests so that the countdown gets its call for each field, even
    // when illustrationsOnly or an empty list decides the result.
    const bool textured = _colorFieldsCountdown.Thick();
    if (textured || _settings.illustrationsOnly || _fieldColorsList.empty()) return nullptr;
    const ColorSet* set = &_fieldColorsList[_colorIndex];
    // The index moves on only when a set is handed out, so textured fields use up no colour. With
    // 4 colours, index 3 is followed by 0.
    SetColorIndex(_colorIndex + 1 < static_cast<int>(_fieldColorsList.size()) ? _colorIndex + 1 : 0);
    return set;
}

// The returned position is shifted by the crossroad's length even when the channel is empty, so
// the road then keeps a gap there.
Vector3 LevelManager::InsertCrossroad(const Vector3& position) {
    if (Vector3Event* e = _channels.crossroadReplace.Get()) e->Raise(position);
    return position + CrossroadLength();
}

Vector3 LevelManager::CrossroadLength() {
    if (_crossroadLength) return *_crossroadLength;
    Vector3 length(0);
    if (Template* t = _settings.crossroadPrefab.Get()) {
        // Measured once from a throw-away instance: the local position of its first child.
        Node* probe = GetWorld().Construct("CrossroadProbe", [t](Node& root) { if (t->build) t->build(root); }, nullptr, false);
        if (probe && probe->ChildCount() > 0) length = probe->Child(0)->LocalPosition();
        if (probe) GetWorld().Destroy(probe);
    }
    // A zero length is stored as well, so a missing or childless prefab is not probed again.
    _crossroadLength = length;
    return length;
}

// RandomSectors takes a remainder by the list's size and dereferences each entry, so both
// conditions must hold before it goes on.
bool LevelManager::CheckSectorTemplates() {
    if (_settings.sectorPrefabsList.empty()) {
        Log::Error("LevelManager: _sectorPrefabsList is empty: the road needs at least one sector template");
        return false;
    }
    for (std::size_t i = 0; i < _settings.sectorPrefabsList.size(); ++i) {
        if (!_settings.sectorPrefabsList[i]) {
            Log::Error("LevelManager: _sectorPrefabsList[{}] is missing: every entry must be a sector template", i);
            return false;
        }
    }
    return true;
}

void LevelManager::RandomSectors() {
    _fields.clear();
    _fieldsPool.clear();
    _recycledBelow = 0;
    _doorPending = false;
    if (!CheckSectorTemplates()) {
        Application::FailAndQuit("LevelManager: start-up stopped, the road of fields cannot be built");
        return;
    }
    const int b0 = CurrentFieldIndex + _savedLevel;
    InitializeColorArrays();
    // Sectors are to start inactive; those on the road are switched on below, once their grass
    // exists.
    for (auto& t : _settings.sectorPrefabsList) t->defaultActive = false;
    if (Template* s = _settings.salesmanSectorPrefab.Get()) s->defaultActive = false;

    const int count = SectorsCount();
    // The first template follows the game-wide index, so resuming at a field picks the template it
    // would have had in sequence. With 4 templates and b0 = 10 the order is 2, 3, 0, 1.
    int t = b0 % count;
    Vector3 p(0, kSpareHeight, 0);
    for (int i = 1; i <= kSectorInstances; ++i) {
        const Template& tpl = *_settings.sectorPrefabsList[t];
        Node* sector = GetWorld().Instantiate(tpl, p, Math::kIdentity);
        sector->SetName(tpl.Name());
        if (Node* end = EndOf(sector)) p = end->Position();
        GrassGenerator* g = nullptr;
        for (auto& child : sector->Children())
            if ((g = child->GetComponent<GrassGenerator>())) break;
        // A faulty template does not end the loop, so each failed instance is logged before the
        // size check below stops start-up.
        if (!g) {
            Log::Error("LevelManager: sector template '{}' has no grass generator on a child of its root", tpl.Name());
            GetWorld().Destroy(sector);
        } else {
            // Because i starts at 1 this number is 1-based like Level(): with b0 = 10 the first
            // field gets 11.
            g->LevelSector = b0 + i;
            _fieldsPool.push_back(Ref<GrassGenerator>(g));
        }
        t = t + 1 < count ? t + 1 : 0;
    }
    if (static_cast<int>(_fieldsPool.size()) < kSectorInstances) {
        Application::FailAndQuit("LevelManager: start-up stopped, too few sector templates could be built");
        return;
    }

    p = Vector3(0);
    for (int i = 0; i < kFieldsAtStart; ++i) {
        // The run's first field never gets a crossroad, even on a multiple. With crossroad index 7
        // and b0 = 5, the one at i = 2 does.
        if (i > 0 && (b0 + i) % _settings.crossroadIndex == 0) p = InsertCrossroad(p);
        GrassGenerator* g = _fieldsPool.front().Get();
        g->Generate(NextFieldColors());
        // CloseEnterDoor serves fields from position 1 on, so the entry of the first field is
        // dealt with here.
        if (i == 0) {
            g->MoveEntryBack();
            g->HideFence();
        }
        if (i <= 1) SetDetail(g, 0);
        Node* sector = g->Sector();
        sector->SetActive(true);
        _fields.push_back(Ref<GrassGenerator>(g));
        // The sector must be moved before its end is read, because EndOf's position is taken in
        // the world and follows the sector.
        sector->SetPosition(p);
        if (Node* end = EndOf(sector)) p = end->Position();
        _fieldsPool.pop_front();
    }
    Random& random = Random::Global();
    for (auto& spare : _fieldsPool) {
        GrassGenerator* g = spare.Get();
        // Spares draw a random set instead of calling NextFieldColors, which would advance the
        // countdown and colour index for fields not yet on the road. AddNextField resets their
        // grass in the proper rhythm later.
        const ColorSet* colors =
            _fieldColorsList.empty() ? nullptr : &_fieldColorsList[random.Range(0, static_cast<int>(_fieldColorsList.size()))];
        g->Generate(colors);
        g->MoveEntryBack();
        g->Sector()->SetActive(false);
    }
}

void LevelManager::ActivateCurrentField() {
    GrassGenerator* g = FieldAt(CurrentFieldIndex);
    SetCamera(g, true);
    SetUpdater(g, true);
}

// --- completion -------------------------------------------------------------------------------

void LevelManager::CheckCurrentField() {
    FieldData* field = CurrentField();
    if (!field) return;
    const int count = field->Params.CountUncut();
    // The last few blades are cut for the player; the field completes on the next late tick.
    if (count < kAutoClearBelow) ForceClearLevel();
    // The count was taken before any automatic clearing: with 4 of 1000 cells left this is 0.004
    // and the method returns, and the next tick counts 0. The divisor 1 covers a field that began
    // with no grass, which completes at once.
    field->GrassLeft = static_cast<float>(count) / static_cast<float>(field->InitialGrassCount != 0 ? field->InitialGrassCount : 1);
    if (field->GrassLeft != 0.0f) return;

    ++_levelCounter;
    RateUsDialogue();
    // Taken before the index moves, so the channel and the report name the finished field: saved
    // level 10 and index 2 give 13.
    const int completedLevel = Level();
    Raise(_channels.fieldCompleted, completedLevel);
    RunReport::Increment("fields");

    GrassGenerator* done = FieldAt(CurrentFieldIndex);
    SetCamera(done, false);
    SetBorder(done, 1, false);
    SetUpdater(done, false);

    // Moved before AutoSave so that Level and CurrentField already refer to the new field while
    // saving. The finished generator was fetched above for the same reason.
    ++CurrentFieldIndex;
    AutoSave();
    {
        // Told once the field is on disk: a run killed after this line keeps the field.
        char line[160];
        std::snprintf(line, sizeof line, "field %d completed in %.1f s (stars %d, money %d, vegetables %d)", completedLevel,
                      static_cast<double>(LevelTimer), _starsCount, _moneysCount, _vegetableCount);
        RunReport::Progress(line);
    }

    GrassGenerator* current = FieldAt(CurrentFieldIndex);
    if (current) current->EnableFence();
    SetCamera(current, true);
    SetBorder(current, 0, false);
    SetUpdater(current, true);
    SetDetail(FieldAt(CurrentFieldIndex + 1), 0);

    // One sequence serves every completion that happens before the player walks in: it reads
    // the current field when it fires.
    if (!_doorPending) {
        // Set before the routine starts: if its body ran at once with the player already inside,
        // it would clear the flag, and setting it afterwards would block later sequences.
        _doorPending = true;
        StartRoutine(CloseEnterDoor());
    }
    // Reset last, because the progress line above still reports the finished field's time.
    LevelTimer = 0;
}

Routine LevelManager::CloseEnterDoor() {
    for (;;) {
        CharacterControll* character = Character.Get();
        Node* sector = CurrentSector();
        // The player counts as inside one unit past the sector's origin along x: a sector at x =
        // 40 fires at 41. Character and sector are fetched anew each frame, so a missing one just
        // prolongs the wait.
        if (character && sector && character->node().Position().x >= sector->Position().x + 1.0f) break;
        co_await NextFrame();
    }
    _doorPending = false;
    Raise(_channels.movingToNextLevel);
    if (GrassGenerator* g = FieldAt(CurrentFieldIndex)) {
        SetBorder(g, 0, true);
        g->MoveEntryBack();
    }
    // Recycling waits until the player has walked in, so the sectors taken away lie behind the
    // field just left.
    UpdateQueue();
}

void LevelManager::UpdateQueue() {
    // At index 1 there is nothing to do: field 0 is directly behind the player and positions up to
    // 4 already exist. At index 2, position 0 is recycled and position 5 is added.
    if (CurrentFieldIndex < 2) return;
    // Everything before the field behind the player goes back to the pool, once.
    for (; _recycledBelow < CurrentFieldIndex - 1; ++_recycledBelow) {
        GrassGenerator* g = FieldAt(_recycledBelow);
        if (!g) continue;
        Node* sector = g->Sector();
        sector->SetPosition(sector->Position() + Vector3(0, kSpareHeight, 0));
        SetDetail(g, 1);
        g->MoveEntryBack();
        sector->SetActive(false);
        // The generator also stays in _fields at its old position, so after re-use two positions
        // refer to it. _recycledBelow tells which of them is stale.
        _fieldsPool.push_back(Ref<GrassGenerator>(g));
    }
    while (static_cast<int>(_fields.size()) - 1 < CurrentFieldIndex + kFieldsAhead && !_fieldsPool.empty()) AddNextField();
}

void LevelManager::AddNextField() {
    GrassGenerator* last = FieldAt(static_cast<int>(_fields.size()) - 1);
    if (!last || _fieldsPool.empty()) return;
    Vector3 p = EndOf(last->Sector()) ? EndOf(last->Sector())->Position() : last->Sector()->Position();
    // A crossroad before each field whose game-wide index is a multiple of the crossroad index.
    const int newPosition = static_cast<int>(_fields.size());
    if ((newPosition + _savedLevel) % _settings.crossroadIndex == 0) p = InsertCrossroad(p);
    GrassGenerator* g = _fieldsPool.front().Get();
    Node* sector = g->Sector();
    sector->SetPosition(p);
    // Continues from the last field on the road, replacing the number the instance carried from
    // its earlier use.
    g->LevelSector = last->LevelSector + 1;
    // A null set means a textured field, which takes the overload without colours. This runs
    // before the append below, as GetTextureIndex relies on the chain's length.
    if (const ColorSet* colors = NextFieldColors()) g->ResetGrass(*colors);
    else g->ResetGrass();
    sector->SetActive(true);
    if (ShadowBlit* b = g->GrassAndShadowUpdate.Get()) b->Reset();
    _fields.push_back(Ref<GrassGenerator>(g));
    _fieldsPool.pop_front();
}

}  // namespace gr
