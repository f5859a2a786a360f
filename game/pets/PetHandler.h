#pragma once
// PetHandler: the pet's economy, on the same node as the game's pet holder. It registers the
// holder and the energy constants with the level manager, drains the shared energy pool while
// the pet works (the pet is tired once it is empty), runs the feeding (one vegetable at a time
// while the player stands at the truck), takes the pet off the truck once the pool is full, and
// runs the eggs from which new pets hatch.
#include "engine/core/Color.h"
#include "engine/core/Curve.h"
#include "engine/ui/Text.h"
#include "game/pets/EggCutter.h"
#include "game/pets/Pet.h"
#include "game/pets/PetInventory.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "game/core/GameEvent.h"

#include <cstdint>
#include <functional>

namespace gr {

class EggCutter;
class InventoryUpgradedItem;
class Pet;
class PetInventory;

class PetHandler : public Component {
public:
    // Before the components that read the pet holder at their start.
    static constexpr int kExecutionOrder = -50;
    static constexpr const char* kEggLevelPrefix = "#default";
    int ExecutionOrder() const override { return kExecutionOrder; }

    Ref<ComponentEvent> _petsInitialized;
    float _energyConsumptionRate = 1;
    float _energyPerVegetable = 25;
    float _feedDelay = 1;
    Ref<IntEvent> _onFeedPet;
    Ref<VoidEvent> _onPetFulfilled;
    // Eggs.
    std::int32_t _firstSpawn = 2;
    Ref<Template> _eggPrefab;
    Ref<DataAssetEvent> _petUnlocked;
    // Where the first pet is chosen when the first egg breaks and no pet is owned yet (the
    // first-pet screen). Empty: nothing is granted.
    std::function<void(PetHandler&)> _chooseFirstPet;

    PetInventory* Inventory() const { return _petInventory.Get(); }
    Pet* CurrentPet() const { return _currentPet.Get(); }
    EggCutter* LastEgg() const { return _lastEgg.Get(); }
    bool IsEggOpen() const { return _isEggOpen; }
    bool IsFeeding() const { return _feeding.IsRunning(); }

    // Egg level of a pet: the level in whose field its egg lies (0 when none is stored).
    static int EggLevel(const InventoryUpgradedItem& pet);
    static void SetEggLevel(const InventoryUpgradedItem& pet, int level);

    // Bound to the feeding channel of the truck's pet trigger.
    void OnFeedPetActivate(bool value);
    // Bound to the energy-full channel.
    void OnEnergyFull();
    // Bound to the holder's pet-changed channel.
    void OnPetChanged();
    // Bound to the truck-received channel.
    void InitEggLevels();
    // Bound to the field-completed channel (the completed level number).
    void OnFieldCompleted(std::int32_t level);
    // Bound to the broke channel of the eggs.
    void OnBrokeEgg();

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    Routine Feeding();
    void PlaceEgg(const Vector3& position);
    // Fewer pets have a count than the catalogue holds.
    bool AnyPetLeft() const;

    Ref<PetInventory> _petInventory;
    Ref<Pet> _currentPet;
    RoutineHandle _feeding;
    bool _isEggOpen = false;
    Ref<EggCutter> _lastEgg;
    // The rest (on the truck) that the full pool already ended.
    int _endedRest = -1;
};

// Throws one vegetable from the player to the pet's seat on the truck for every feed.
class VegetableSpawner : public Component {
public:
    Curve _flyingCurve;
    Curve _speedCurve;
    std::vector<Ref<Template>> _vegetablesPrefabs;
    float _duration = 0.8f;

    // Bound to the truck-received channel: looks the seat up again.
    void OnGetTruck() { AssignTruck(); }
    // Bound to the feed channel (the payload is not used).
    void OnFeedPet(std::int32_t);
    void Start() override;

private:
    void AssignTruck();
    Routine Flight(Ref<Node> vegetable);
    Ref<Node> _playerTransform;
    Ref<Node> _truckTransform;
};

class Graphic;
class Text;

// The food cloud over the truck: shows how many vegetables the pet has of the ones it needs, and
// adds one vegetable's energy after each throw's flight.
class FoodPopUp : public Component {
public:
    float _delayBeforePopUp = 0.5f;
    float _popUpDuration = 2.4f;
    Curve _sizeEnableCurve, _transparencyEnableCurve;
    Curve _sizeDisableCurve, _transparencyDisableCurve;
    Ref<VoidEvent> _onCloudPopUp;
    Ref<VoidEvent> _onCloudDisappeared;
    Ref<Text> _amountLbl;
    std::vector<Ref<Graphic>> _sprites;
    // The cloud turns to face the game camera.
    Quaternion _faceRotation{-0.2394982f, 0.08298109f, -0.9603726f, -0.1159281f};

    // "fed/needed" for a pool, a capacity and the energy of one vegetable.
    static std::string Label(float pool, float maxEnergy, float perVegetable);

    void UpdateLblWithDelay(float seconds);
    void UpdateLbl(std::int32_t = 0);
    void Show(bool value);

    void Start() override;
    void OnEnable() override;

private:
    Routine GainAfter(float seconds);
    Routine Animate(bool show);
    Ref<Node> _cloud;
    Color _transparentWhite{1, 1, 1, 0};
    Color _transparentLabel{1, 1, 1, 0}, _labelColor{1, 1, 1, 1};
    RoutineHandle _animation;
};

}  // namespace gr
