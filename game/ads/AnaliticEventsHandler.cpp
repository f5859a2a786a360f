/*
 * Turns game happenings into named events with parameter lists and hands them to the event
 * analytics service. Level and advertisement events come in through static functions, item and
 * milestone events through instance handlers, which check the item's class before reading it. The
 * level's name and counter are read from the level manager at the moment of reporting, with fixed
 * fallbacks when none is found. Level and advertisement events also ask for the buffer to be sent
 * at once; the others leave that to the service.
 */
#include "game/ads/AnaliticEventsHandler.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/services/Services.h"
#include "game/core/LevelManager.h"
#include "game/inventory/InventoryItem.h"

#include <cctype>

namespace gr {
namespace {

// Found, never created: reporting must not start a run.
LevelManager* Manager() {
    // Null is a normal answer here, during shutdown or without a world, so each caller brings its
    // own fallback: level 1, an empty name, a count or time of 0.
    if (LevelManager::IsShuttingDown()) return nullptr;
    World* world = World::Current();
    return world ? world->FindObjectOfType<LevelManager>() : nullptr;
}

int CurrentLevel() {
    const LevelManager* lm = Manager();
    return lm ? lm->Level() : 1;
}
std::string LevelName() {
    const LevelManager* lm = Manager();
    return lm ? AnaliticEventsHandler::Lower(lm->CurrentFieldName()) : std::string();
}
int LevelCount() {
    const LevelManager* lm = Manager();
    return lm ? lm->LevelCounter() : 0;
}
bool Connection() { return Services::Network().IsReachable(); }

const char* RarityName(ItemRarity r) {
    switch (r) {
        case ItemRarity::Common: return "common";
        case ItemRarity::Rare: return "rare";
        case ItemRarity::Epic: return "epic";
        case ItemRarity::Legendary: return "legendary";
    }
    // Reached only by a value outside the four enumerators, which is then reported as common.
    return "common";
}

// The lower-cased name of the price's currency; an advertisement price reports "ads".
const char* UnlockType(const InventoryItem& item) {
    switch (item.Currency) {
        case CollectableType::None: return "ads";
        case CollectableType::Star: return "star";
        case CollectableType::Money: return "money";
        case CollectableType::Vegetable: return "vegetable";
    }
    return "ads";
}

// The cast gives null both for a null item and for one of another class, so callers need a single
// test.
const InventoryUpgradedItem* Upgradable(const InventoryItem* item) { return dynamic_cast<const InventoryUpgradedItem*>(item); }

void Report(const char* name, const AnalyticsParams& params, bool sendNow) {
    EventAnalytics& events = Services::Events();
    events.ReportEvent(name, params);
    // The send comes after the report, so that the buffer can already hold this event.
    if (sendNow) events.SendBufferNow();
}

// A pet's unlock type has two values only: one priced in Star reports "free" here, where
// UnlockType would give "star".
void ReportPet(const char* name, const InventoryItem& item) {
    Report(name,
           {{"pet_name", AnaliticEventsHandler::Lower(item.ItemID)},
            {"pet_rarity", RarityName(item.RarityLevel)},
            {"unlock_type", item.Currency != CollectableType::None ? "free" : "ads"}},
           false);
}

}  // namespace

std::string AnaliticEventsHandler::Lower(std::string text) {
    // A plain char may be negative, which std::tolower does not accept, hence the cast to unsigned
    // char first. The text is changed byte by byte.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void AnaliticEventsHandler::LevelStart(int levelNumber) {
    Report("level_start",
           {{"level_number", levelNumber}, {"level_name", LevelName()}, {"level_count", LevelCount()}, {"level_type", "normal"},
            {"game_mode", "classic"}},
           true);
}

void AnaliticEventsHandler::LevelFinish(int levelNumber, const std::string& result) {
    const LevelManager* lm = Manager();
    // The cast drops the fraction, so a timer of 59.9 is reported as 59.
    const int seconds = lm ? static_cast<int>(lm->LevelTimer) : 0;
    Report("level_finish",
           {{"level_number", levelNumber}, {"level_name", LevelName()}, {"level_count", LevelCount()}, {"level_type", "normal"},
            {"game_mode", "classic"}, {"result", result}, {"time", seconds}},
           true);
}

void AnaliticEventsHandler::VideoAdsStarted(const std::string& adType, const std::string& placement, const std::string& result) {
    // Only the placement is lower-cased; the ad type and result go out as given, so callers must
    // pass them in their final spelling.
    Report("video_ads_started", {{"ad_type", adType}, {"placement", Lower(placement)}, {"result", result}, {"connection", Connection()}}, true);
}

void AnaliticEventsHandler::VideoAdsWatch(const std::string& adType, const std::string& placement, const std::string& result) {
    Report("video_ads_watch",
           {{"ad_type", adType}, {"placement", Lower(placement)}, {"result", result}, {"connection", Connection()},
            {"level_number", CurrentLevel()}, {"level_name", LevelName()}, {"level_count", LevelCount()}},
           true);
}

void AnaliticEventsHandler::VideoAdsAvailable(const std::string& adType, const std::string& placement, bool ready) {
    Report("video_ads_available",
           {{"ad_type", adType}, {"placement", Lower(placement)}, {"result", ready ? "success" : "not_available"}, {"connection", Connection()}},
           true);
}

void AnaliticEventsHandler::OnLevelComplete(int levelNumber) {
    // The finish is reported before the routine starts, so its name, count and time are those held
    // at completion.
    LevelFinish(levelNumber, "win");
    StartRoutine(LevelStartDelay(levelNumber + 1));
}

Routine AnaliticEventsHandler::LevelStartDelay(int levelNumber) {
    // Game time: the wait stands still while an advertisement has stopped the game.
    co_await Seconds(1.0);
    // The number was fixed when the wait began, but the name and count are read only now, from
    // whatever field the manager holds by then.
    LevelStart(levelNumber);
}

void AnaliticEventsHandler::OnRateUs(int answer) {
    // The reason is derived from the level, not from a date: level 2 gives "first_time", level 3
    // gives "next_day".
    Report("rate_us", {{"show_reason", CurrentLevel() <= 2 ? "first_time" : "next_day"}, {"rate_result", answer}}, false);
}

void AnaliticEventsHandler::OnOutfitUnlocked(const InventoryItem* item) {
    if (!dynamic_cast<const InventoryOutfit*>(item)) return;
    Report("skin_unlock",
           {{"skin_type", "cloth"}, {"skin_name", Lower(item->ItemID)}, {"skin_rarity", RarityName(item->RarityLevel)},
            {"unlock_type", UnlockType(*item)}},
           false);
}

void AnaliticEventsHandler::OnSawUnlocked(const InventoryItem* item) {
    // Saws and pets pass the same class test, so it cannot tell them apart: the channel wired to
    // each handler decides which event is sent.
    const InventoryUpgradedItem* saw = Upgradable(item);
    if (!saw) return;
    Report("saw_unlock", {{"skin_name", Lower(saw->ItemID)}, {"skin_rarity", RarityName(saw->RarityLevel)}, {"unlock_type", UnlockType(*saw)}},
           false);
}

void AnaliticEventsHandler::OnPetUnlocked(const InventoryItem* item) {
    const InventoryUpgradedItem* pet = Upgradable(item);
    if (!pet) return;
    Log::Info("Pet Unlocked Event");
    ReportPet("pet_unlock", *pet);
}

void AnaliticEventsHandler::OnPetFirstUnlocked(const InventoryItem* item) {
    const InventoryUpgradedItem* pet = Upgradable(item);
    if (!pet) return;
    Log::Info("Pet First Unlocked Event");
    ReportPet("pet_first_unlock", *pet);
    Log::Info("Pet First Unlocked sent");
}

void AnaliticEventsHandler::OnOutfitSelected(const InventoryItem* item) {
    // Unlike the saw and pet handlers, this one also reports a null or other item, as "default".
    // The item is read only when the cast succeeded.
    const bool outfit = dynamic_cast<const InventoryOutfit*>(item) != nullptr;
    Report("skin_selected", {{"skin_type", "cloth"}, {"skin_name", outfit ? Lower(item->ItemID) : std::string("default")}}, false);
}

void AnaliticEventsHandler::OnSawSelected(const InventoryItem* item) {
    if (const InventoryUpgradedItem* saw = Upgradable(item)) Report("saw_selected", {{"saw_name", Lower(saw->ItemID)}}, false);
}

void AnaliticEventsHandler::OnPetSelected(const InventoryItem* item) {
    if (const InventoryUpgradedItem* pet = Upgradable(item)) Report("pet_selected", {{"pet_name", Lower(pet->ItemID)}}, false);
}

void AnaliticEventsHandler::OnPetFulfilled() {
    Log::Info("Pet Fulfilled Event");
    Services::Events().ReportEvent("pet_fulfilled");
}

void AnaliticEventsHandler::OnTruckReceived() { Services::Events().ReportEvent("truck_received"); }

void AnaliticEventsHandler::OnInventoryActivated(bool value) {
    // Only switching on is an event; false sends nothing.
    if (value) Services::Events().ReportEvent("inventory_activated");
}

}  // namespace gr
