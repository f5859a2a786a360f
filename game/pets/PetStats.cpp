/*
 * Turns an upgrade level into three attribute values and spreads them over the pet. The PetStats
 * constructor reads the level, evaluates the curves and collects the modifiers, but does not
 * notify them; that takes NotifyModifiers or Upgrade. Awake has to run on a modifier before
 * Notify, since the base scale and the pet reference are taken there.
 */
#include "game/pets/PetStats.h"

#include "game/inventory/SaveManager.h"
#include "game/pets/Pet.h"

#include <cmath>

namespace gr {

std::int32_t PetProgression::MaxLevel() const {
    const CurveData* c = _energyProgression.Get();
    if (!c || c->Curve.Empty()) return 0;
    // A last key at time 9.7 gives a top level of 9.
    return static_cast<std::int32_t>(std::trunc(c->Curve.LastTime()));
}

void ScaleModifier::Awake() {
    if (!_captured) {
        _initialScale = node().LocalScale();
        _captured = true;
    }
    if (_disableAfterInit) node().SetActive(false);
}

void ScaleModifier::Notify(const PetAttributes& a) {
    const Vector3 s = _initialScale;
    // Computed from the captured scale, so repeated notices do not compound: from 2, a radius of
    // 1.5 gives 3 and a later radius of 2 gives 4.
    node().SetLocalScale(Vector3(s.x * a.Radius, _excludeY ? s.y : s.y * a.Radius, s.z * a.Radius));
}

void SpeedModifier::Awake() { _pet = Ref<Pet>(GetComponentInParent<Pet>(true)); }

void SpeedModifier::Notify(const PetAttributes& a) {
    if (Pet* p = _pet.Get()) p->SpeedMultiplier = a.AttackSpeed;
}

PetStats::PetStats(Pet& pet, PetProgression* progression) : _petProgression(progression), _pet(&pet) {
    SaveManager* save = SaveManager::Instance();
    _currentLevel = save ? save->LoadPet() : 0;
    // These values stay in force when there is no progression.
    _attributes = PetAttributes(1, 1, 1);
    FetchAttributes();
    for (BaseModifier* m : pet.node().GetComponentsInChildren<BaseModifier>(true)) _modifiers.emplace_back(m);
}

void PetStats::FetchAttributes() {
    const PetProgression* p = _petProgression.Get();
    if (!p) return;
    _attributes.Radius = p->GetRadius(_currentLevel);
    _attributes.AttackSpeed = p->GetAttackSpeed(_currentLevel);
    _attributes.Energy = p->GetEnergy(_currentLevel);
}

void PetStats::NotifyModifiers() {
    for (auto& m : _modifiers)
        if (BaseModifier* mod = m.Get()) mod->Notify(_attributes);
}

namespace {
// Percentage of the level 0 value, cut to a whole number: 3 against a base of 2 gives 150. A zero
// base counts as 100.
std::int32_t Percent(float value, float base) { return base != 0 ? static_cast<std::int32_t>(std::trunc(value * 100.0f / base)) : 100; }
}  // namespace

PetUpgradeInfo PetStats::GetUpgradeInfo() const {
    PetUpgradeInfo info;
    info.CurrentLevel = _currentLevel;
    const PetProgression* p = _petProgression.Get();
    if (!p) return info;
    info.MaxLevel = p->MaxLevel();
    const float r0 = p->GetRadius(0), s0 = p->GetAttackSpeed(0), e0 = p->GetEnergy(0);
    info.CurrentRadius = Percent(_attributes.Radius, r0);
    info.CurrentPower = Percent(_attributes.AttackSpeed, s0);
    info.CurrentEnergy = Percent(_attributes.Energy, e0);
    if (info.CurrentLevel == info.MaxLevel) {
        info.NextRadius = info.CurrentRadius;
        info.NextPower = info.CurrentPower;
        info.NextEnergy = info.CurrentEnergy;
    } else {
        info.NextRadius = Percent(p->GetRadius(_currentLevel + 1), r0);
        info.NextPower = Percent(p->GetAttackSpeed(_currentLevel + 1), s0);
        info.NextEnergy = Percent(p->GetEnergy(_currentLevel + 1), e0);
    }
    return info;
}

void PetStats::Upgrade() {
    ++_currentLevel;
    FetchAttributes();
    NotifyModifiers();
    // Saved after FetchAttributes so the stored info carries the new level's numbers.
    if (SaveManager* save = SaveManager::Instance()) save->SavePet(GetUpgradeInfo());
}

}  // namespace gr
