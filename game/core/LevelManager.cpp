#include "game/core/LevelManager.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/storage/StoredSettings.h"
#include "game/ads/Rewarded.h"
#include "game/core/DateTimeText.h"
#include "game/player/CharacterControll.h"
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <clocale>
#include <cstdlib>
#include <limits>
#include <locale>

namespace gr {
namespace {

// The stored amount of a currency is the absolute value of what was set.
int Magnitude(int v) { return v == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : std::abs(v); }

int SaturatingAdd(int a, int b) {
    long long s = static_cast<long long>(a) + b;
    if (s > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (s < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(s);
}

// A stored number used as a count, an index or an amount, held within lo..hi: a value written by
// hand or by a broken build must not index outside the road or wrap around.
int ReadInRange(const char* key, int defaultValue, int lo, int hi) {
    const int v = StoredSettings::GetInt(key, defaultValue);
    const int clamped = std::clamp(v, lo, hi);
    if (clamped != v) Log::Warning("stored settings: \"{}\" is {}, outside {}..{}; using {}", key, v, lo, hi, clamped);
    return clamped;
}

constexpr int kIntMax = std::numeric_limits<int>::max();

// A currency total after a change: never below zero (a take larger than what is held leaves
// nothing, not the size of the debt) and never wrapping.
int Total(int count, int change) { return std::max(0, SaturatingAdd(count, change)); }

void SetFlag(const char* key, bool value) { StoredSettings::SetInt(key, value ? 1 : 0); }
bool GetFlag(const char* key, int defaultValue) { return StoredSettings::GetInt(key, defaultValue) == 1; }

// The manager whose state the run's summary line reports.
Ref<LevelManager>& Reporting() {
    static Ref<LevelManager> r;
    return r;
}

}  // namespace

void LevelManager::Configure(const Settings& s) {
    _settings = s;
    _currentPetEnergy = s.currentPetEnergy;
}

void LevelManager::SetChannels(const Channels& c) { _channels = c; }

void LevelManager::Raise(const Ref<IntEvent>& channel, int value) {
    if (IntEvent* e = channel.Get()) e->Raise(value);
}

void LevelManager::Raise(const Ref<VoidEvent>& channel) {
    if (VoidEvent* e = channel.Get()) e->Raise();
}

// --- start-up --------------------------------------------------------------------------------

void LevelManager::Start() {
    ApplySettings();
    CreateLootBoxIterator();
    Character = Ref<CharacterControll>(GetWorld().FindObjectOfType<CharacterControll>());
    CountStart();
    if (DecideNewGame()) StartNewGame();
    else LoadGame();
    CheckAppVersion();
    StartRoutine(RefreshCounters());
    SeedGarageIndex();
    SeedColorRhythm();
    CreateClearTexture();
    RandomSectors();
    ActivateCurrentField();
    ReportStartAnalytics(StoredSettings::GetInt(_firstStartGameSaveName, 0) != 1);
    StoredSettings::SetInt(_firstStartGameSaveName, 1);
    StoredSettings::Save();
    RegisterSummary();
}

void LevelManager::ApplySettings() {
    // Numbers and dates are formatted the same whatever the device's language.
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
    Application::SetTargetFrameRate(60);
    // The sky behind the road is the fog colour, so distant fields fade into it.
    RenderSettings::Current().fogColor = _settings.fogColor;
    if (Camera* main = Camera::Main()) {
        main->clearFlags = CameraClearFlags::SolidColor;
        main->backgroundColor = _settings.fogColor;
    }
}

void LevelManager::CountStart() {
    _levelCounter = SaturatingAdd(ReadInRange("StartCounter", 0, 0, kIntMax), 1);
    StoredSettings::SetInt("StartCounter", _levelCounter);
}

bool LevelManager::DecideNewGame() const {
    return _settings.startNewGame || Application::NewGameRequested() || StoredSettings::GetInt("Version", 0) != _saveVersion;
}

bool LevelManager::StoreHoldsProgress() {
    return StoredSettings::GetInt("Level", 0) > 0 || StoredSettings::GetInt("Stars", 0) > 0 || StoredSettings::GetInt("Moneys", 0) > 0 ||
           StoredSettings::GetInt("Vegetables", 0) > 0;
}

void LevelManager::StartNewGame() {
    // A new game over a save that holds progress (another format version, a Version row of
    // another kind, a new game asked for) overwrites it: a copy is kept first.
    if (StoreHoldsProgress()) {
        if (auto copy = StoredSettings::KeepCopy("replaced"))
            Log::Info("starting a new game over a save that holds progress; kept a copy of it as {}", *copy);
        else if (StoredSettings::IsOpen())
            Log::Warning("starting a new game over a save that holds progress; no copy kept: {}", copy.Message());
    }
    StoredSettings::SetInt("Level", 0);
    StoredSettings::SetInt("Stars", 0);
    StoredSettings::SetInt("Moneys", 0);
    StoredSettings::SetInt("Vegetables", 0);
    StoredSettings::SetInt("Version", _saveVersion);
    StoredSettings::SetString("AppVersion", Application::Version());
    StoredSettings::SetInt("FinishCounter", 0);
    StoredSettings::SetInt("IsFirstBooster", 1);
    StoredSettings::SetInt("IsAlreadyRate", 0);
    StoredSettings::SetInt("IsUpgradedByRewarded", 0);
    StoredSettings::SetInt("IsTrackOwn", 0);
    StoredSettings::SetInt("IsPetOwned", 0);
    StoredSettings::SetInt("IsShopVisited", 0);
    StoredSettings::SetInt("IsGDPRConfirmed", 0);
    StoredSettings::SetString("CurrentOutfit", "");
    StoredSettings::SetString("CurrentPet", "");
    // The stored pool starts full; _currentPetEnergy keeps its designer value (equal to it).
    StoredSettings::SetFloat("CurrentPetEnergy", _settings.maxEnergy);
    StoredSettings::SetString("CurrentItem", "");
    SetStarsCount(0);
    SetMoneysCount(0);
    SetVegetableCount(0);
    Raise(_channels.differentVersionEvent);
}

void LevelManager::LoadGame() {
    _savedLevel = ReadInRange("Level", 0, 0, kMaxSavedLevel);
    // Negated: the counters show the loaded amounts without the gain pulse.
    SetStarsCount(-ReadInRange("Stars", 0, 0, kIntMax));
    SetMoneysCount(-ReadInRange("Moneys", 0, 0, kIntMax));
    SetVegetableCount(-ReadInRange("Vegetables", 0, 0, kIntMax));
    const float energy = StoredSettings::GetFloat("CurrentPetEnergy", _settings.maxEnergy);
    _currentPetEnergy = std::isfinite(energy) ? std::clamp(energy, 0.0f, _settings.maxEnergy) : _settings.maxEnergy;
    if (_currentPetEnergy != energy)
        Log::Warning("stored settings: \"CurrentPetEnergy\" is {}, outside 0..{}; using {}", energy, _settings.maxEnergy, _currentPetEnergy);
    IsFirstBooster = GetFlag("IsFirstBooster", 1);
    IsAlreadyRate = GetFlag("IsAlreadyRate", 0);
    IsUpgradedByRewarded = GetFlag("IsUpgradedByRewarded", 0);
    IsOwnsTruck = GetFlag("IsTrackOwn", 0);
    IsOwnsPet = GetFlag("IsPetOwned", 0);
    IsShopVisited = GetFlag("IsShopVisited", 0);
    IsGDPRConfirmed = GetFlag("IsGDPRConfirmed", 0);
}

void LevelManager::CheckAppVersion() {
    // After a new game both are equal, so a new game raises the channel only once.
    if (Application::Version() != StoredSettings::GetString("AppVersion", "")) Raise(_channels.differentVersionEvent);
}

Routine LevelManager::RefreshCounters() {
    co_await Seconds(0.1);
    SetStarsCount(-_starsCount);
    SetVegetableCount(-_vegetableCount);
    SetMoneysCount(-_moneysCount);
}

int LevelManager::GameFieldIndex() const {
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(CurrentFieldIndex) + _savedLevel, 0, kMaxSavedLevel));
}

void LevelManager::SeedColorRhythm() {
    // Every third field is coloured from its textures, the others take the plain colours in
    // turn; a loaded game picks the rhythm up at its game-wide index b.
    const int b = GameFieldIndex();
    const int colours = static_cast<int>(_settings.fieldColors.size());
    if (colours > 0) _colorIndex = (b - b / 3) % colours;
    _colorFieldsCountdown.value = 3 - (b % 3);
}

void LevelManager::CreateClearTexture() {
    constexpr int kSize = 128;
    ClearTexture = Texture2D::Create(kSize, kSize, TextureFormat::RGBA8);
    ClearTexture->Fill(Colors::kGrey);
    ClearTexture->Apply();
}

void LevelManager::RegisterSummary() {
    Reporting() = Ref<LevelManager>(this);
    auto field = [](int (*read)(const LevelManager&)) {
        return [read]() -> std::string {
            LevelManager* lm = Reporting().Get();
            return lm ? std::to_string(read(*lm)) : std::string("-");
        };
    };
    RunReport::AddSummaryField("level", field([](const LevelManager& lm) { return lm.Level(); }));
    RunReport::AddSummaryField("stars", field([](const LevelManager& lm) { return lm.StarsCount(); }));
    RunReport::AddSummaryField("money", field([](const LevelManager& lm) { return lm.MoneysCount(); }));
    RunReport::AddSummaryField("vegetables", field([](const LevelManager& lm) { return lm.VegetableCount(); }));
}

// --- currencies ------------------------------------------------------------------------------

void LevelManager::SetStarsCount(int value) {
    _starsCount = Magnitude(value);
    Raise(_channels.starCollect, value);
}

void LevelManager::SetMoneysCount(int value) {
    _moneysCount = Magnitude(value);
    Raise(_channels.moneyCollect, value);
}

void LevelManager::SetVegetableCount(int value) {
    _vegetableCount = Magnitude(value);
    Raise(_channels.vegetableCollect, value);
}

void LevelManager::CollectItem(CollectableType type, int amount) {
    switch (type) {
        case CollectableType::Star: SetStarsCount(Total(_starsCount, amount)); break;
        case CollectableType::Money: SetMoneysCount(Total(_moneysCount, amount)); break;
        case CollectableType::Vegetable: SetVegetableCount(Total(_vegetableCount, amount)); break;
        default: break;
    }
}

Routine LevelManager::DelayCollect(CollectableType type, int amount, float duration) {
    co_await Seconds(duration);
    CollectItem(type, amount);
}

void LevelManager::DelayCollectItem(CollectableType type, int amount, float duration) {
    StartRoutine(DelayCollect(type, amount, duration));
}

bool LevelManager::CheckCollectableCost(CollectableType type, int value) const {
    switch (type) {
        case CollectableType::None: return Rewarded::IsReady();
        case CollectableType::Star: return _starsCount >= value;
        case CollectableType::Money: return _moneysCount >= value;
        case CollectableType::Vegetable: return _vegetableCount >= value;
    }
    return true;
}

void LevelManager::PayCollectables(CollectableType type, int value, std::function<void()> onValidate, const std::string& sourcePayPlacement) {
    if (!CheckCollectableCost(type, value)) return;
    switch (type) {
        case CollectableType::None:
            Rewarded::ShowAd(
                [onValidate = std::move(onValidate)]() {
                    if (onValidate) onValidate();
                },
                sourcePayPlacement);
            return;
        case CollectableType::Star:
        case CollectableType::Money:
        case CollectableType::Vegetable:
            // The purchase completes first; the counter then shows the new total.
            if (onValidate) onValidate();
            break;
        default: return;
    }
    switch (type) {
        case CollectableType::Star: SetStarsCount(Total(_starsCount, -value)); break;
        case CollectableType::Money: SetMoneysCount(Total(_moneysCount, -value)); break;
        case CollectableType::Vegetable: SetVegetableCount(Total(_vegetableCount, -value)); break;
        default: break;
    }
}

void LevelManager::RewardedOffer(CollectableType type, int value) {
    if (type == CollectableType::Money && _moneysCount < value) Raise(_channels.rewardedOffering, SaturatingAdd(value, -_moneysCount));
    else Raise(_channels.rewardedOffering, -1);
}

// --- pet energy ------------------------------------------------------------------------------

void LevelManager::SetCurrentPetEnergy(float v) {
    const float o = _currentPetEnergy;
    const float m = _settings.maxEnergy;
    _currentPetEnergy = v;
    // Full and empty answer every set at or past the bound; the two ratios answer crossings.
    if (v >= m) Raise(_channels.onEnergyFull);
    else if (v <= 0) Raise(_channels.onEnergyEmpty);
    else if ((o / m >= 0.5f) != (v / m >= 0.5f)) Raise(_channels.onEnergyHalf);
    else if ((o / m < 0.2f) != (v / m < 0.2f)) Raise(_channels.onEnergyAlmostEmpty);
}

float LevelManager::EnergyConsumptionRate() const {
    if (auto energy = EquippedPetEnergyAttribute()) return _energyConsumptionRate / *energy;
    return _energyConsumptionRate;
}

// --- saving ----------------------------------------------------------------------------------

void LevelManager::AutoSave() {
    StoredSettings::SetInt("Level", GameFieldIndex());
    StoredSettings::SetInt("Stars", _starsCount);
    StoredSettings::SetInt("Moneys", _moneysCount);
    StoredSettings::SetInt("Vegetables", _vegetableCount);
    StoredSettings::SetInt("Version", _saveVersion);
    StoredSettings::SetString("AppVersion", Application::Version());
    SetFlag("IsFirstBooster", IsFirstBooster);
    SetFlag("IsAlreadyRate", IsAlreadyRate);
    SetFlag("IsUpgradedByRewarded", IsUpgradedByRewarded);
    SetFlag("IsTrackOwn", IsOwnsTruck);
    SetFlag("IsPetOwned", IsOwnsPet);
    SetFlag("IsShopVisited", IsShopVisited);
    SetFlag("IsGDPRConfirmed", IsGDPRConfirmed);
    StoredSettings::SetInt("StartCounter", _levelCounter);
    StoredSettings::SetFloat("CurrentPetEnergy", _currentPetEnergy);
    SaveEquippedItems();
    // Committed at once, one transaction per save point: what the player was just shown (a
    // completed field, a purchase) survives the game being killed a moment later. A failed
    // commit keeps the changes for the next save point.
    StoredSettings::Save();
}

void LevelManager::RateUsDialogue() {
    if (IsAlreadyRate || Time::RealtimeSinceStartup() < 3.0) return;
    // A missing or unreadable date counts as the earliest one.
    const std::string stored = StoredSettings::GetString("RateDateTime", DateTimeText::Format(DateTimeText::Earliest()));
    const LocalDateTime last = DateTimeText::Parse(stored).value_or(DateTimeText::Earliest());
    const LocalDateTime now = DateTimeText::Now();
    if (now > last + std::chrono::days{1}) {
        Raise(_channels.rateUs);
        StoredSettings::SetString("RateDateTime", DateTimeText::Format(now));
    }
}

// --- frame and application -------------------------------------------------------------------

void LevelManager::LateUpdate() {
    const float dt = Time::DeltaTime();
    const CharacterControll* character = Character.Get();
    if (!IsTimersFrozen && !(character && character->IsMount)) AdTimer += dt;
    LevelTimer += dt;
    CheckCurrentField();
}

void LevelManager::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) AutoSave();
}

void LevelManager::OnApplicationPause(bool paused) {
    if (paused) AutoSave();
}

RectTransform* LevelManager::GetCollectableUIRect(CollectableType type) const {
    const UISystem& ui = UISystem::Of(GetWorld());
    switch (type) {
        case CollectableType::Star: return ui.FindElement("StarsCounter");
        case CollectableType::Money: return ui.FindElement("MoneyCounter");
        case CollectableType::Vegetable: return ui.FindElement("VegetablesCounter");
        default: return nullptr;
    }
}

}  // namespace gr
