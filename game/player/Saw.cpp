/*
 * Sizes and places the cutter from two inputs: a scale value that follows the grass, and the
 * upgrade level. Load fetches the level, Start records the rest pose, and Update derives width and
 * distance from that rest pose, not from the last result, so repeated upgrades do not pile up.
 * Upgrading and shrinking only change numbers; the node itself follows on the next Update.
 */
#include "game/player/Saw.h"

#include "engine/core/Log.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "game/core/LevelManager.h"
#include "game/grass/FieldData.h"
#include "game/inventory/InventoryItem.h"
#include "game/inventory/SaveManager.h"
#include "game/player/CharacterControll.h"
#include "game/player/SawInventory.h"

#include <algorithm>

namespace gr {
namespace {
Saw::GrassLeftSource& Source() {
    static Saw::GrassLeftSource s;
    return s;
}
}  // namespace

void Saw::SetGrassLeftSource(GrassLeftSource source) { Source() = std::move(source); }

float Saw::CurrentGrassLeft() {
    World* world = World::Current();
    return GrassLeftOf(world ? world->FindObjectOfType<LevelManager>() : nullptr);
}

float Saw::GrassLeftOf(const LevelManager* levelManager) {
    // An installed source wins over the level manager, even when the pointer passed in is null.
    if (Source()) return Source()();
    const FieldData* field = levelManager ? levelManager->CurrentField() : nullptr;
    return field ? field->GrassLeft : 1.0f;
}

void Saw::Load() {
    CharacterControll* character = CharacterControll::Player();
    gr::SawInventory* holder = character ? character->SawInventory() : nullptr;
    _itemInfo = Ref<InventoryUpgradedItem>(holder ? dynamic_cast<InventoryUpgradedItem*>(holder->CurrentItem()) : nullptr);
    if (!_itemInfo) return;
    SaveManager* save = SaveManager::Instance();
    // A rarity value of 2 gives a maximum of 30, so stored levels 0 to 31 are kept and 40 becomes
    // 31.
    _sawStats.MaxLevel = 10 * static_cast<int>(_itemInfo->RarityLevel) + 10;
    // The stored level sets the saw's width: one above the last upgrade at most.
    const int stored = save ? save->LoadSawLevel(*this) : 0;
    _sawStats.CurrentLevel = std::clamp(stored, 0, _sawStats.MaxLevel + 1);
    if (_sawStats.CurrentLevel != stored)
        Log::Warning("stored settings: \"{}\" is {}, outside 0..{}; using {}", SaveManager::LevelKey(*_itemInfo), stored,
                     _sawStats.MaxLevel + 1, _sawStats.CurrentLevel);
    _sawStats.CurrentRadius = _sawStats.CurrentLevel;
}

void Saw::Start() {
    _character = Ref<CharacterControll>(CharacterControll::Player());
    _levelManager = Ref<LevelManager>(GetWorld().FindObjectOfType<LevelManager>());
    _lastGrassLeft = GrassLeftOf(_levelManager.Get());
    _sawDefaultScale = node().LocalScale();
    _defaultPositionSaw = node().LocalPosition();
    if (Node* shaft = _cutterShaft.Get()) _distanceShaft = shaft->LocalPosition() - node().LocalPosition();
    if (CharacterControll* c = _character.Get()) _distanceSaw = Math::Distance(node().Position(), c->node().Position());
}

void Saw::Update() {
    UpdateScale();
    UpdatePosition();
}

void Saw::UpdateScale() {
    const CharacterControll* character = _character.Get();
    // While mounted the last share is left alone too, so the first tick on foot compares with the
    // share from before the ride.
    if (!(character && character->IsMount)) {
        const float g = GrassLeftOf(_levelManager.Get());
        // Only grows: a new field, whose share jumps back to 1, adds nothing.
        _sawScaleValue += std::max(0.0f, (_lastGrassLeft - g) * _sawScaleSpeed * Time::DeltaTime());
        _sawScaleValue = Math::Clamp(_sawScaleValue, kMinScaleValue, kMaxScaleValue);
        _lastGrassLeft = g;
    }
    // At scale value 1.5 and radius 20 the factor is 1.5 * 1.2 = 1.8. It widens x and z; the
    // height keeps its default.
    const float widen = _sawScaleValue * (1.0f + static_cast<float>(_sawStats.CurrentRadius) / 100.0f);
    const Vector3 wanted(_sawDefaultScale.x * widen, _sawDefaultScale.y, _sawDefaultScale.z * widen);
    if (node().LocalScale() != wanted) node().SetLocalScale(wanted);
}

void Saw::UpdatePosition() {
    if (_sawStats.CurrentRadius == _currentRadius) return;
    _currentRadius = _sawStats.CurrentRadius;
    // Back to the rest place first, or each upgrade would add its push to the earlier ones. With a
    // start distance of 2, radius 10 moves the saw 0.2 forward.
    node().SetLocalPosition(_defaultPositionSaw);
    node().SetPosition(node().Position() + node().Forward() * (_distanceSaw * static_cast<float>(_sawStats.CurrentRadius) / 100.0f));
    if (Node* shaft = _cutterShaft.Get()) shaft->SetLocalPosition(node().LocalPosition() + _distanceShaft);
}

void Saw::UpgradeSaw() {
    _sawStats.CurrentLevel += 1;
    _sawStats.CurrentRadius += 1;
    if (SaveManager* save = SaveManager::Instance()) save->SaveSawLevel(*this);
}

void Saw::SawShrink() {
    // From 1.05 a step would give 0.95, which the floor lifts to 1.
    _sawScaleValue = Math::Clamp(_sawScaleValue - kShrinkStep, kShrinkFloor, kMaxScaleValue);
}

}  // namespace gr
