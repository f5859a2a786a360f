/*
 * Moves the truck through its stages: Start shows the owned truck, or hides it and checks whether
 * the chained one is due, and TakeOver later puts the owned truck in a garage truck's place.
 * OnFieldCompleted compares against the spawn index that Awake loads and UpdateSpawnIndex moves
 * and saves. The smaller components turn the player's entering and leaving into events, raise the
 * earn event at set levels, and spin wheels at a speed given from outside.
 */
#include "game/vehicles/TruckHandler.h"

#include "engine/core/RunReport.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Time.h"
#include "engine/storage/StoredSettings.h"
#include "game/core/LevelManager.h"
#include "game/player/CharacterControll.h"
#include "game/vehicles/Truck.h"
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
    // The coins the truck threw out, of its earnings.
    RunReport::AddSummaryField("truck_earn", [] { return std::to_string(RunReport::Counter("truck_coins")); });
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
    // The last completed level is one below the current: at level 4 with a spawn index of 3, 3 < 3
    // is false and the chained truck appears.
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
    // At level 6 with an unlock value of 3 the chained truck waits until level 9 is completed;
    // storing the index keeps that across sessions.
    _spawnIndex = m->Level() + UnlockLevelIndex();
    StoredSettings::SetInt(kSpawnIndexKey, _spawnIndex);
}

void TruckHandler::TakeOver(Node& garageTruck) {
    LevelManager* m = LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance();
    if (Node* chained = _chainedTruck.Get(); chained && chained->ActiveSelf()) {
        chained->SetActive(false);
        if (m) m->IsTrafficBusy = false;
    }
    Node* truck = _normalTruck.Get();
    Truck* garage = garageTruck.GetComponent<Truck>();
    // The flag is read before the garage truck is destroyed. The drive itself starts last, because
    // OnMovingToNextLevel does nothing on an inactive truck.
    const bool drive = garage && garage->needToMove;
    if (garage) garage->needToMove = false;
    if (truck) {
        const Vector3 p = garageTruck.Position();
        truck->SetPosition(Vector3(p.x, 0, _roadZ));
        truck->SetActive(true);
    }
    GetWorld().Destroy(&garageTruck);
    if (drive && truck)
        if (auto* follow = truck->GetComponent<TruckFollowCharacter>()) follow->OnMovingToNextLevel();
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
    if (BoolEvent* e = _feedPetActivate.Get()) e->Raise(false);
}

void TruckEarnHandler::Start() {
    LevelManager* m = LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance();
    // An interval of 0 or less must return here, or the loop below might not end. From 5 with an
    // interval of 10 on level 17, it goes to 15, then 25.
    if (!m || earnEveryLevels <= 0) return;
    while (levelToEarnTruckIndex < m->Level()) levelToEarnTruckIndex += earnEveryLevels;
}

void TruckEarnHandler::TryToEarn() {
    LevelManager* m = LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance();
    // Without an interval the earning level stays put, so _earnedLevel is what stops a second
    // raise on the same level.
    if (!m || m->Level() != levelToEarnTruckIndex || _earnedLevel == m->Level()) return;
    _earnedLevel = m->Level();
    if (earnEveryLevels > 0) levelToEarnTruckIndex += earnEveryLevels;
    if (VoidEvent* e = onTruckEarn.Get()) e->Raise();
}

void WheelRotateHandler::Update() {
    // Below 0.5 the wheel stands still; at speed 10 and multiplier 10 it turns 100 degrees a
    // second.
    if (Speed < 0.5f) return;
    node().Rotate(Math::kRight * (Speed * speedMultiplier * Time::DeltaTime()), Space::Self);
}

void WheelRotateHandler::SetSpeed(const std::vector<Ref<WheelRotateHandler>>& wheels, float speed) {
    for (const Ref<WheelRotateHandler>& w : wheels)
        if (WheelRotateHandler* h = w.Get()) h->Speed = speed;
}

}  // namespace gr
