#pragma once
// LevelManager: the central object of a run. It holds what the rest of the game reads about the
// run (currencies, pet energy, progress flags, advertisement and level timers, the stored keys)
// and the chain of grass fields. Other components reach it through Instance().
//
// The code is split by concern:
//   LevelManager.cpp       state, start-up, currencies, energy, saving, timers
//   LevelManagerChain.cpp  the chain of fields: building it at start, the current field's
//                          camera and updater, and the late-tick completion check
//   LevelManagerHooks.cpp  calls into other subsystems (loot boxes, garages and the shop,
//                          analytics, the equipped-item holders)
#include "engine/core/Math.h"
#include "engine/render/Color.h"
#include "engine/render/Texture.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Template.h"
#include "game/collectables/LootBoxIterator.h"
#include "game/core/CollectableType.h"
#include "game/core/Countdown.h"
#include "game/core/GameEvent.h"
#include "game/core/Singleton.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gr {

class CharacterControll;
class FieldData;
class GrassGenerator;
class Node;
class PetInventory;
class InventoryCollection;
class ParticleSystem;
class RectTransform;

class LevelManager : public Singleton<LevelManager> {
public:
    static constexpr const char* kTypeName = "gr::LevelManager";
    // Starts before every component that reads the run's state.
    static constexpr int kExecutionOrder = -100;
    static constexpr int kSaveVersion = 1003;
    static constexpr const char* _firstStartGameSaveName = "FirstStartGame";

    // Designer values, set by the scene before the manager wakes.
    struct Settings {
        Vector4 fogSettings{0};  // held for the scene; nothing reads it
        Color fogColor = Colors::kWhite;
        bool startNewGame = false;
        bool illustrationsOnly = false;
        float currentPetEnergy = 100;  // the pool before the first load; keep it equal to maxEnergy
        float maxEnergy = 100;
        float thresholdEnergyRatio = 0.7f;  // read by nothing but ThresholdEnergyRatio
        std::vector<Color> fieldColors;
        int crossroadIndex = 7;
        std::vector<Ref<Template>> sectorPrefabsList;
        Ref<Template> salesmanSectorPrefab;
        Ref<Template> crossroadPrefab;
        // Loot box templates, handed to the placers in cyclic order from a random start.
        std::vector<Ref<Template>> lootBoxes;
    };
    // The channels the manager raises (every one may be left empty; an empty one is skipped).
    // removeAds, autoSaveEvent, notEnoughMoney and notEnoughMoneyAmount are held for the scene's
    // wiring only: the manager never raises them.
    struct Channels {
        Ref<IntEvent> fieldCompleted;
        Ref<IntEvent> starCollect;
        Ref<IntEvent> moneyCollect;
        Ref<IntEvent> vegetableCollect;
        Ref<IntEvent> rewardedOffering;
        Ref<VoidEvent> rateUs;
        Ref<VoidEvent> removeAds;
        Ref<VoidEvent> onEnergyFull;
        Ref<VoidEvent> onEnergyEmpty;
        Ref<VoidEvent> onEnergyHalf;
        Ref<VoidEvent> onEnergyAlmostEmpty;
        Ref<VoidEvent> movingToNextLevel;
        Ref<VoidEvent> differentVersionEvent;
        Ref<VoidEvent> autoSaveEvent;
        Ref<ActionEvent> notEnoughMoney;
        Ref<IntEvent> notEnoughMoneyAmount;
        Ref<Vector3Event> crossroadReplace;
    };
    void Configure(const Settings& settings);
    void SetChannels(const Channels& channels);

    int ExecutionOrder() const override { return kExecutionOrder; }

    // --- public state ----------------------------------------------------------------------
    float InterstitialCoolDown = 33;
    // Play time since the last interstitial; starts 3 s short of the cool-down.
    float AdTimer = 30;
    float LevelTimer = 0;
    int CurrentFieldIndex = 0;
    // The grass-cut effect the pets' mowing particles are made from.
    Ref<Template> GrassMowingParticle;
    Ref<gr::InventoryCollection> InventoryCollection;
    bool IsFirstBooster = true;
    // Set while a dialogue window, a fade or the trade window covers the game.
    bool IsTimersFrozen = false;
    bool IsTrafficBusy = false;
    bool IsAlreadyRate = false;
    bool IsOwnsTruck = false;
    bool IsOwnsPet = false;
    bool IsShopVisited = false;
    bool IsGDPRConfirmed = false;
    bool IsUpgradedByRewarded = false;
    // Mid-grey 128 x 128 push map (RGBA8, no mipmaps), copied into a field's push map when the
    // field is made or reset. Made at start.
    Texture2DPtr ClearTexture;
    Ref<gr::CharacterControll> Character;
    Ref<gr::PetInventory> PetInventory;
    // The loot boxes the placers take, made at start.
    gr::LootBoxIterator<Ref<Template>> LootBoxIterator;

    // --- currencies ------------------------------------------------------------------------
    // Setting stores the absolute value and raises the currency's channel with the number as
    // given: a positive payload is a new total after a gain or payment (displays pulse), zero or
    // a negative one a silent update.
    int StarsCount() const { return _starsCount; }
    int MoneysCount() const { return _moneysCount; }
    int VegetableCount() const { return _vegetableCount; }
    void SetStarsCount(int value);
    void SetMoneysCount(int value);
    void SetVegetableCount(int value);

    void CollectItem(CollectableType type, int amount);
    // CollectItem after `duration` seconds of game time; calls do not cancel each other.
    void DelayCollectItem(CollectableType type, int amount, float duration);
    bool CheckCollectableCost(CollectableType type, int value) const;
    // Pays when affordable: for None by a rewarded advertisement (onValidate once the reward is
    // earned), otherwise onValidate first, then the deduction. Unaffordable: nothing at all.
    void PayCollectables(CollectableType type, int value, std::function<void()> onValidate, const std::string& sourcePayPlacement);
    // Raises the rewarded offer with the money short of `value`, or -1 to withdraw the offer.
    void RewardedOffer(CollectableType type, int value);
    // The counter rectangle a pickup of this kind flies to: the user-interface element named
    // "StarsCounter", "MoneyCounter" or "VegetablesCounter"; nullptr for None or when missing.
    RectTransform* GetCollectableUIRect(CollectableType type) const;

    // --- pet energy ------------------------------------------------------------------------
    float CurrentPetEnergy() const { return _currentPetEnergy; }
    // Stores the value (callers clamp) and raises at most one threshold channel.
    void SetCurrentPetEnergy(float value);
    float EnergyPerVegetable() const { return _energyPerVegetable; }
    void SetEnergyPerVegetable(float value) { _energyPerVegetable = value; }
    // The pet handler's drain, divided by the equipped pet's Energy attribute when a pet is out.
    float EnergyConsumptionRate() const;
    void SetEnergyConsumptionRate(float value) { _energyConsumptionRate = value; }
    float MaxEnergy() const { return _settings.maxEnergy; }
    float ThresholdEnergyRatio() const { return _settings.thresholdEnergyRatio; }
    // A crossroad stands before every field whose game-wide index is a multiple of this.
    int CrossroadIndex() const { return _settings.crossroadIndex; }

    // --- level -----------------------------------------------------------------------------
    // The 1-based number of the field being mowed, counted over the whole game.
    int Level() const { return GameFieldIndex() + 1; }
    // The game-wide index of the field being mowed, CurrentFieldIndex + _savedLevel, held within
    // 0..kMaxSavedLevel so that neither it nor Level can wrap.
    int GameFieldIndex() const;
    static constexpr int kMaxSavedLevel = 1'000'000'000;
    // The stored "Level" this run began at (game-wide index of its first field).
    int SavedLevel() const { return _savedLevel; }
    int LevelCounter() const { return _levelCounter; }
    int SectorsCount() const { return static_cast<int>(_settings.sectorPrefabsList.size()); }
    int ColorIndex() const { return _colorIndex; }
    const Countdown& ColorFieldsCountdown() const { return _colorFieldsCountdown; }
    const std::vector<Color>& FieldColors() const { return _settings.fieldColors; }

    // --- the chain of fields (LevelManagerChain.cpp) ----------------------------------------
    // The field data and sector of the current field and of the one after it (nullptr when the
    // chain has none there).
    FieldData* CurrentField() const;
    FieldData* NextField() const;
    Node* CurrentSector() const;
    Node* NextSector() const;
    std::string CurrentFieldName() const;
    std::string NextFieldName() const;
    // Every field of the run in road order; positions below RecycledBelow() were recycled.
    const std::vector<Ref<GrassGenerator>>& GetFields() const { return _fields; }
    const std::deque<Ref<GrassGenerator>>& FieldsPool() const { return _fieldsPool; }
    int RecycledBelow() const { return _recycledBelow; }
    // Which texture colour variant fields take now: it changes every SectorsCount x 3 fields.
    int GetTextureIndex() const;
    // Cuts every cell of the current field.
    void ForceClearLevel();
    // Raises the crossroad channel with the position; returns where the next sector goes.
    Vector3 InsertCrossroad(const Vector3& position);
    // The blank push map, made on first use (a field may be built before start-up has run).
    const Texture2DPtr& GetClearTexture();

    // --- saving ----------------------------------------------------------------------------
    // Writes the run's keys and commits them to disk in one transaction. Also called by other
    // subsystems right after they change what is saved (a purchase, equipment, a gain).
    void AutoSave();
    // Called at each field completion: raises the rate-us channel at most once a day until the
    // player has rated.
    void RateUsDialogue();

    // --- callbacks -------------------------------------------------------------------------
    void Start() override;
    void LateUpdate() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool paused) override;

private:
    // Start-up, in order.
    void ApplySettings();
    void CreateLootBoxIterator();
    void CountStart();
    bool DecideNewGame() const;
    void StartNewGame();
    static bool StoreHoldsProgress();
    void LoadGame();
    void CheckAppVersion();
    void SeedGarageIndex();
    void SeedColorRhythm();
    void CreateClearTexture();
    void RandomSectors();
    void ActivateCurrentField();
    void ReportStartAnalytics(bool firstStart);
    void RegisterSummary();

    // Late tick, after the timers: counts the current field and completes it.
    void CheckCurrentField();

    // The chain of fields.
    bool CheckSectorTemplates();
    void InitializeColorArrays();
    const std::vector<Vector4>* NextFieldColors();
    // Where the next sector starts, from the crossroad's start: its first child's local position.
    Vector3 CrossroadLength();
    GrassGenerator* FieldAt(int position) const;
    void AddNextField();
    void UpdateQueue();
    Routine CloseEnterDoor();

    // Calls into other subsystems (LevelManagerHooks.cpp).
    void SaveEquippedItems();
    std::optional<float> EquippedPetEnergyAttribute() const;

    void SetColorIndex(int value) { _colorIndex = value >= 0 && value < static_cast<int>(_settings.fieldColors.size()) ? value : 0; }
    static void Raise(const Ref<IntEvent>& channel, int value);
    static void Raise(const Ref<VoidEvent>& channel);

    Routine DelayCollect(CollectableType type, int amount, float duration);
    Routine RefreshCounters();

    // Designer values and channels, as the scene gave them; read where they are used.
    Settings _settings;
    Channels _channels;

    int _starsCount = 0;
    int _moneysCount = 0;
    int _vegetableCount = 0;
    float _energyPerVegetable = 0;
    float _currentPetEnergy = 100;
    float _energyConsumptionRate = 0;
    int _savedLevel = 0;

    // The field chain (its generators, pool and colour sets join with the chain itself).
    Countdown _colorFieldsCountdown{3};
    int _colorIndex = 0;
    std::vector<Ref<GrassGenerator>> _fields;
    std::deque<Ref<GrassGenerator>> _fieldsPool;
    std::vector<std::vector<Vector4>> _fieldColorsList;  // cell colour sets, one per field colour
    int _recycledBelow = 0;     // chain positions below this went back to the pool
    bool _doorPending = false;  // a CloseEnterDoor sequence waits for the player
    std::optional<Vector3> _crossroadLength;

    int _saveVersion = kSaveVersion;
    int _levelCounter = 0;
};

}  // namespace gr
