/*
 * Shows either the owned truck or, once enough fields are completed, the chained one. Awake loads
 * the spawn index that Start and OnFieldCompleted compare with, so it has to run before them. The
 * small components below turn trigger contacts and the level into events, and speed into wheel
 * turns.
 */
#include "game/vehicles/TruckHandler.h"

#include "engine/core/RunReport.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Time.h"
#include "engine/storage/StoredSettings.h"
#include "game/core/LevelManager.h"
#include "game/player/CharacterControll.h"
#include "game/vehicles/TruckFollowCharacter.h"
#include "game/vehicles/TruckSettings.h"

namespace gr {

int TruckHandler::UnlockLevelIndex() const {
    const TruckSettings* s = _settings.Get();
    return s ? s->UnlockLevelIndex : 0;
}

void TruckHandler::Awake() { _spawnIndex = StoredSettings::GetInt(kSpawnIndexKey, UnlockLevelIndex()); }

void TruckHandler::Start() {
    RunReport::AddSummaryField("truck", [] { return std::to_string(RunReport::Counter("truck_drives")); });
    LevelManager* m = LevelManager::Instance();
    if (!m) return;
    if (m->IsOwnsTruck) {
        if (Node* truck = _normalTruck.Get()) {
            // Parked beside the current field, where its drive would have stopped.
            if (Node* sector = m->CurrentSector(); sector && sector->ChildCount() > 0)
                truck->SetPosition(Vector3(sector->Child(0)->Position().x - TruckFollowCharacter::kStopBehind, 0, _roadZ));
            truck->SetActive(true);
        }
        return;
    }
    if (Node* truck = _normalTruck.Get()) truck->SetActive(false);
    // The level before the current one counts as the last completed: with a spawn index of 5 the
    // chained truck shows at level 6 but not at level 5.
    OnFieldCompleted(m->Level() - 1);
}

void TruckHandler::OnFieldCompleted(std::int32_t level) {
    LevelManager* m = LevelManager::Instance();
    if (!m || m->IsOwnsTruck || level < _spawnIndex) return;
    if (Node* chained = _chainedTruck.Get()) chained->SetActive(true);
}

void TruckHandler::UpdateSpawnIndex() {
    LevelManager* m = LevelManager::Instance();
    if (!m || m->IsOwnsTruck) return;
    // At level 7 with an unlock index of 3 the new index is 10, so the completion of level 9 no
    // longer shows the chained truck and that of level 10 does.
    _spawnIndex = m->Level() + UnlockLevelIndex();
    StoredSettings::SetInt(kSpawnIndexKey, _spawnIndex);
}

void TruckInteruction::OnTriggerEnter(Collider& other) {
    if (!other.GetComponent<CharacterControll>()) return;
    if (BoolEvent* e = _inventoryActivate.Get()) e->Raise(true);
    if (BoolEvent* e = _feedPetActivate.Get()) e->Raise(true);
}

void TruckInteruction::OnTriggerExit(Collider& other) {
    if (!other.GetComponent<CharacterControll>()) return;
    if (BoolEvent* e = _feedPetActivate.Get()) e->Raise(false);
}

void TruckInteruction::OnDisable() {
    // Closes the feeding without waiting for an exit call when the volume is switched off.
    if (BoolEvent* e = _feedPetActivate.Get()) e->Raise(false);
}

void TruckEarnHandler::TryToEarn() {
    LevelManager* m = LevelManager::Instance();
    // Only the exact level counts, and each call at that level raises the event again.
    if (m && m->Level() == levelToEarnTruckIndex)
        if (VoidEvent* e = onTruckEarn.Get()) e->Raise();
}

void WheelRotateHandler::Update() {
    if (Speed < 0.5f) return;
    node().Rotate(Math::kRight * (Speed * speedMultiplier * Time::DeltaTime()), Space::Self);
}

}  // namespace gr
