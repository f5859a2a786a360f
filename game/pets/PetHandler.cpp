/*
 * Three components pass the pet's energy around through event channels and the level manager's
 * shared pool. PetHandler spends a vegetable and raises the feed channel, VegetableSpawner answers
 * with a throw that is only visual, and FoodPopUp adds the energy after a delay. PetHandler drains
 * that pool every frame while the pet is active and not tired, and ends the rest on the truck when
 * told that the pool is full. Eggs run on levels stored per pet: completing a field places or
 * breaks an egg, and a broken egg leads to a new pet. The inventory has to be loaded and
 * registered in Awake before the rest can work.
 */
#include "game/pets/PetHandler.h"

#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "engine/core/Random.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "game/core/LevelManager.h"
#include "game/inventory/InventoryCollection.h"
#include "game/inventory/SaveManager.h"
#include "game/pets/EggCutter.h"
#include "game/pets/Pet.h"
#include "game/pets/PetInventory.h"
#include "game/player/CharacterControll.h"
#include "game/vehicles/TruckFollowCharacter.h"

#include <algorithm>
#include <cmath>

namespace gr {

namespace {
// Null once shutdown has begun, without asking for the instance. Callers here test the result
// before using it.
LevelManager* Manager() { return LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance(); }

// The catalogue's pets by rarity, list order within one rarity.
std::vector<InventoryUpgradedItem*> PetsByRarity() {
    std::vector<InventoryUpgradedItem*> out;
    if (InventoryCollection* c = InventoryCollection::Instance())
        for (auto& p : c->AllPetsList)
            if (p) out.push_back(p.Get());
    // Stability matters because OnPetChanged hands out egg levels by position in this list;
    // otherwise equally rare pets could swap levels.
    std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->RarityLevel < b->RarityLevel; });
    return out;
}
}  // namespace

int PetHandler::EggLevel(const InventoryUpgradedItem& pet) {
    // A missing save manager also reads as 0, which callers cannot tell from a pet without a
    // stored level.
    SaveManager* save = SaveManager::Instance();
    return save ? save->LoadInt(pet.ItemID, 0, kEggLevelPrefix) : 0;
}

void PetHandler::SetEggLevel(const InventoryUpgradedItem& pet, int level) {
    if (SaveManager* save = SaveManager::Instance()) save->SaveInt(pet.ItemID, level, kEggLevelPrefix);
}

void PetHandler::Awake() {
    // Order matters: the inventory is loaded before it is registered and before the channel is
    // raised, so listeners receive a loaded one.
    _petInventory = Ref<PetInventory>(GetComponent<PetInventory>());
    if (PetInventory* inv = _petInventory.Get()) inv->Load();
    if (LevelManager* m = Manager()) {
        m->PetInventory = _petInventory;
        m->SetEnergyPerVegetable(_energyPerVegetable);
        m->SetEnergyConsumptionRate(_energyConsumptionRate);
    }
    _isEggOpen = false;
    if (ComponentEvent* e = _petsInitialized.Get()) e->Raise(_petInventory.Get());
    else Log::Error("Pet initialization event is NULL!");
}

void PetHandler::Start() {
    RunReport::AddSummaryField("pet_cells", [] { return std::to_string(RunReport::Counter("pet_cells")); });
    // A pending egg: the first pet not owned whose egg field has come.
    LevelManager* m = Manager();
    PetInventory* inv = _petInventory.Get();
    InventoryCollection* c = InventoryCollection::Instance();
    if (!m || !inv || !c || !AnyPetLeft()) return;
    for (auto& ref : c->AllPetsList) {
        InventoryUpgradedItem* pet = ref.Get();
        if (!pet || inv->IsItemOwned(pet)) continue;
        const int level = EggLevel(*pet);
        // The first test rejects 0, the value for no stored level. The second accepts levels
        // already passed: an egg stored for 34 still appears when the game starts at 36. Only the
        // first match in catalogue order is placed.
        if (level > 1 && m->Level() >= level) {
            PlaceEgg(PetInventory::CurrentSpawnPoint());
            break;
        }
    }
}

bool PetHandler::AnyPetLeft() const {
    InventoryCollection* c = InventoryCollection::Instance();
    PetInventory* inv = _petInventory.Get();
    if (!c || !inv) return false;
    return inv->GetOwnedItems().size() < c->AllPetsList.size();
}

void PetHandler::Update() {
    Pet* pet = _currentPet.Get();
    LevelManager* m = Manager();
    if (!pet || !m || !pet->IsActive() || pet->IsTired) return;
    const float pool = m->CurrentPetEnergy();
    if (pool > 0) {
        // The pool is read before draining and stops at 0, so the pet turns tired on the next
        // frame: with 0.01 left and 0.02 to drain it becomes 0 now, and the else branch runs one
        // frame later.
        m->SetCurrentPetEnergy(std::max(0.0f, pool - Time::DeltaTime() * _energyConsumptionRate));
    } else {
        pet->IsTired = true;
        Log::Info("Pet is Tired!");
    }
}

// --- feeding ---------------------------------------------------------------------------------

void PetHandler::OnFeedPetActivate(bool value) {
    if (value) _feeding = StartRoutine(Feeding());
    else if (_feeding) StopRoutine(_feeding);
}

Routine PetHandler::Feeding() {
    int fed = 0;
    for (;;) {
        LevelManager* m = Manager();
        // The limit counts vegetables given since this feeding began, not the pool. With 25 per
        // vegetable and a maximum of 100, the fourth passes (75 < 100) and a fifth does not (100 <
        // 100 fails).
        if (!m || m->VegetableCount() <= 0 || !(m->EnergyPerVegetable() * static_cast<float>(fed) < m->MaxEnergy())) break;
        m->SetVegetableCount(m->VegetableCount() - 1);
        // The payload is the number of whole vegetables already in the pool, without the one just
        // taken, whose energy arrives later through FoodPopUp. A pool of 60 at 25 each gives 2.
        const int inVegetables = _energyPerVegetable > 0 ? static_cast<int>(std::trunc(m->CurrentPetEnergy() / _energyPerVegetable)) : 0;
        if (IntEvent* e = _onFeedPet.Get()) e->Raise(inVegetables);
        ++fed;
        co_await Seconds(_feedDelay);
    }
    co_await NextFrame();
}

void PetHandler::OnEnergyFull() {
    PetInventory* inv = _petInventory.Get();
    Node* live = inv ? inv->ItemInstance() : nullptr;
    Pet* pet = inv ? inv->ItemComponent() : nullptr;
    if (!live || !pet) return;
    if (live->Parent() != &node()) live->SetParent(&node(), true);
    // Vegetables landing on a full pool raise the channel again: one rest ends once.
    if (dynamic_cast<FSMSitOnTruck*>(pet->CurrentState()) && pet->RestCount() != _endedRest) {
        // Recorded before the raise, so a listener that causes another energy-full call cannot end
        // the same rest twice. BeginRest raises the count at the next seating, which lets that
        // rest end in turn.
        _endedRest = pet->RestCount();
        if (VoidEvent* e = _onPetFulfilled.Get()) e->Raise();
        pet->Dismount();
    }
}

void PetHandler::OnPetChanged() {
    // After the first pet was chosen, the other pets' eggs are laid out 30 levels apart.
    LevelManager* m = Manager();
    PetInventory* inv = _petInventory.Get();
    if (m && inv && !m->IsOwnsPet && _isEggOpen) {
        // Subtracting _firstSpawn cancels what InitEggLevels added. With a truck received at level
        // 5 and _firstSpawn 2, the first egg belongs to level 7; choosing a pet there gives 7 - 2
        // + 32 = 37, then 67, 97 and so on. The chosen pet is skipped without using up a step.
        int v = m->Level() - _firstSpawn + 32;
        for (InventoryUpgradedItem* pet : PetsByRarity()) {
            if (pet == inv->CurrentItem()) continue;
            SetEggLevel(*pet, v);
            v += 30;
        }
        // Setting this closes the block, so later pet changes keep the stored schedule, and
        // InitEggLevels stops rewriting it.
        m->IsOwnsPet = true;
    }
    if (inv && inv->ItemInstance()) {
        _currentPet = Ref<Pet>(inv->ItemComponent());
        // The pool belongs to the game and not to one pet, so a new pet starts tired when the pool
        // is empty.
        if (Pet* pet = _currentPet.Get()) pet->IsTired = !(m && m->CurrentPetEnergy() > 0);
    }
}

// --- eggs ------------------------------------------------------------------------------------

void PetHandler::InitEggLevels() {
    LevelManager* m = Manager();
    PetInventory* inv = _petInventory.Get();
    if (!m || !inv || !m->IsOwnsTruck || m->IsOwnsPet) return;
    // All candidates share one level, since the player picks the first pet later. OnFieldCompleted
    // stops at its first match, so they still produce a single egg.
    for (InventoryUpgradedItem* pet : PetsByRarity())
        if (pet != inv->CurrentItem()) SetEggLevel(*pet, m->Level() + _firstSpawn);
}

void PetHandler::OnFieldCompleted(std::int32_t level) {
    if (InventoryCollection* c = InventoryCollection::Instance())
        for (auto& ref : c->AllPetsList)
            if (InventoryUpgradedItem* pet = ref.Get(); pet && EggLevel(*pet) == level + 1) {
                if (AnyPetLeft()) PlaceEgg(PetInventory::NextSpawnPoint());
                return;
            }
    // Reached only when no egg is due on the next field. For an egg stored at 7, completing level
    // 6 places it and completing level 7 arrives here and breaks it.
    if (EggCutter* egg = _lastEgg.Get()) egg->BrokeEgg();
}

void PetHandler::PlaceEgg(const Vector3& position) {
    Template* t = _eggPrefab.Get();
    if (!t) return;
    Node* egg = GetWorld().Instantiate(*t, &node());
    // Position and _lastEgg are set before SetActive, so anything that runs on activation finds
    // them in place.
    egg->SetPosition(position);
    _lastEgg = Ref<EggCutter>(egg->GetComponentInChildren<EggCutter>(true));
    egg->SetActive(true);
}

void PetHandler::OnBrokeEgg() {
    // Set ahead of the early returns because OnPetChanged lays out the other eggs only when this
    // flag is on, which includes the choice of the first pet.
    _isEggOpen = true;
    LevelManager* m = Manager();
    PetInventory* inv = _petInventory.Get();
    if (!m || !inv) return;
    if (!m->IsOwnsPet) {
        if (_chooseFirstPet) _chooseFirstPet(*this);
        return;
    }
    InventoryCollection* c = InventoryCollection::Instance();
    if (!c) return;
    for (auto& ref : c->AllPetsList) {
        InventoryUpgradedItem* pet = ref.Get();
        if (!pet || inv->IsItemOwned(pet)) continue;
        // Pets whose egg level lies ahead are passed over. One egg yields at most one pet, as the
        // loop returns after its first attempt.
        if (m->Level() < EggLevel(*pet)) continue;
        // The pet out now stays until the new one has come (GainPet replaces it).
        if (inv->GainPet(pet, 1, true)) {
            if (DataAssetEvent* e = _petUnlocked.Get()) e->Raise(pet);
        }
        m->AutoSave();
        return;
    }
}

// --- vegetables ------------------------------------------------------------------------------

void VegetableSpawner::Start() {
    if (LevelManager* m = Manager())
        if (CharacterControll* c = m->Character.Get()) _playerTransform = Ref<Node>(&c->node());
    if (!_playerTransform)
        if (CharacterControll* c = CharacterControll::Player()) _playerTransform = Ref<Node>(&c->node());
    AssignTruck();
}

void VegetableSpawner::AssignTruck() {
    if (TruckFollowCharacter* truck = TruckFollowCharacter::Find(GetWorld())) _truckTransform = Ref<Node>(truck->IdleSocket());
}

void VegetableSpawner::OnFeedPet(std::int32_t) {
    // Retried on each feed until a truck seat is found, in case the truck came after Start.
    if (!_truckTransform) AssignTruck();
    Node* player = _playerTransform.Get();
    if (_vegetablesPrefabs.empty() || !player) return;
    Random& random = Random::Global();
    Template* t = _vegetablesPrefabs[random.Range(0, static_cast<int>(_vegetablesPrefabs.size()))].Get();
    if (!t) return;
    Node* vegetable = GetWorld().Instantiate(*t, &node());
    vegetable->SetPosition(player->Position());
    StartRoutine(Flight(Ref<Node>(vegetable)));
}

Routine VegetableSpawner::Flight(Ref<Node> vegetable) {
    const double start = Time::TimeSinceStart();
    Node* v = vegetable.Get();
    if (!v) co_return;
    const Vector3 from = v->Position();
    const Quaternion rot = v->Rotation();
    Random& random = Random::Global();
    const Vector3 dir = Math::SafeNormalize(Vector3(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f)));
    const Quaternion spin = Math::LookRotation(dir, Math::kUp, rot);
    float t = 0;
    while (t < 1) {
        // Progress comes from the clock, not from summed frame times. A duration of zero or less
        // finishes in the first pass.
        t = _duration > 0 ? static_cast<float>((Time::TimeSinceStart() - start) / _duration) : 1.0f;
        const float s = Math::SmoothStep01(t);
        const float a = _speedCurve.Evaluate(t);
        const float b = _flyingCurve.Evaluate(s);
        Node* n = vegetable.Get();
        if (!n) co_return;
        n->SetLocalScale(Vector3(0.5f * b));
        Node* seat = _truckTransform.Get();
        // The seat is read every frame so that the throw follows a moving truck. Without a seat
        // the vegetable only rises and falls where it started.
        const Vector3 to = seat ? seat->Position() : from;
        // The speed curve runs backwards: 1 is at the player and 0 at the seat, so a value of 0.25
        // means 75% of the way. The flying curve adds height here and also drives the scale above.
        n->SetPosition(from + (to - from) * Math::Clamp01(1 - a) + Math::kUp * b);
        n->SetRotation(Math::Nlerp(rot, spin, s));
        if (t >= 1) break;
        co_await NextFrame();
    }
    if (Node* n = vegetable.Get()) GetWorld().Destroy(n);
}

// --- food cloud ------------------------------------------------------------------------------

std::string FoodPopUp::Label(float pool, float maxEnergy, float per) {
    if (!(per > 0)) return "0/0";
    long long needed = std::llrint(maxEnergy / per);  // halves to even
    // Together with the rounding this yields the smallest count that fills the pool: 100 / 30
    // rounds to 3, 3 * 30 = 90 falls short, so 4. A pool of 45 then shows "2/4".
    if (static_cast<float>(needed) * per < maxEnergy) ++needed;
    const long long fed = static_cast<long long>(std::floor(pool / per + 0.5f));  // halves up
    return std::to_string(fed) + "/" + std::to_string(needed);
}

void FoodPopUp::Start() {
    _cloud = Ref<Node>(&node());
    for (auto& s : _sprites)
        if (Graphic* g = s.Get()) g->color = _transparentWhite;
    if (Text* label = _amountLbl.Get()) {
        // The original colour is saved before it is overwritten. The transparent copy keeps its
        // red, green and blue, so the fade changes alpha alone.
        _labelColor = label->color;
        _transparentLabel = Color(_labelColor.r, _labelColor.g, _labelColor.b, 0);
        label->color = _transparentLabel;
    }
    node().SetLocalRotation(_faceRotation);
    UpdateLbl();
}

void FoodPopUp::OnEnable() {
    // Before the first Start there is nothing to reset, as Start hides the sprites itself.
    if (!HasStarted()) return;
    for (auto& s : _sprites)
        if (Graphic* g = s.Get()) g->color = _transparentWhite;
}

void FoodPopUp::UpdateLbl(std::int32_t) {
    LevelManager* m = Manager();
    Text* label = _amountLbl.Get();
    if (!m || !label) return;
    label->text = Label(m->CurrentPetEnergy(), m->MaxEnergy(), m->EnergyPerVegetable());
}

void FoodPopUp::UpdateLblWithDelay(float seconds) {
    if (node().ActiveInHierarchy()) StartRoutine(GainAfter(seconds));
}

Routine FoodPopUp::GainAfter(float seconds) {
    co_await Seconds(seconds);
    // The pool is read after the wait, so draining and other gains in the meantime are kept. The
    // clamp turns 90 + 25 into 100 when the maximum is 100.
    if (LevelManager* m = Manager()) m->SetCurrentPetEnergy(Math::Clamp(m->CurrentPetEnergy() + m->EnergyPerVegetable(), 0.0f, m->MaxEnergy()));
    UpdateLbl();
}

void FoodPopUp::Show(bool value) {
    if (!node().ActiveInHierarchy()) return;
    // A running animation is stopped first, or two routines would write the same scale and
    // colours. The stopped one never raises its closing event.
    if (_animation) StopRoutine(_animation);
    _animation = StartRoutine(Animate(value));
}

Routine FoodPopUp::Animate(bool show) {
    co_await Seconds(_delayBeforePopUp);
    const Curve& size = show ? _sizeEnableCurve : _sizeDisableCurve;
    const Curve& alpha = show ? _transparencyEnableCurve : _transparencyDisableCurve;
    for (float t = 0;;) {
        const float u = Math::Clamp01(t);
        if (Node* cloud = _cloud.Get()) cloud->SetLocalScale(Vector3(size.Evaluate(u)));
        const float a = alpha.Evaluate(u);
        for (auto& s : _sprites)
            if (Graphic* g = s.Get()) g->color = Color::Lerp(_transparentWhite, Color(1, 1, 1, 1), a);
        if (Text* label = _amountLbl.Get()) label->color = Color::Lerp(_transparentLabel, _labelColor, a);
        // Tested after drawing, so the curves are evaluated at exactly 1 before the loop ends,
        // even if t overshoots. A duration of zero or less takes two passes, at 0 and at 1.
        if (t >= 1) break;
        t += _popUpDuration > 0 ? Time::DeltaTime() / _popUpDuration : 1.0f;
        co_await NextFrame();
    }
    if (VoidEvent* e = (show ? _onCloudPopUp : _onCloudDisappeared).Get()) e->Raise();
}

}  // namespace gr
