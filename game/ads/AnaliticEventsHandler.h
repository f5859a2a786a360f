#pragma once
// AnaliticEventsHandler: composes every game event for the event analytics service. Its
// class-wide operations are called directly (level start and finish, the advertisement events);
// its instance operations answer channels (level completed, rate-us answer, items unlocked and
// selected, milestones). Names and values the analysis groups by are lower-cased.
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/services/Analytics.h"

#include <string>

namespace gr {

class InventoryItem;

class AnaliticEventsHandler : public Component {
public:
    static void LevelStart(int levelNumber);
    static void LevelFinish(int levelNumber, const std::string& result);
    static void VideoAdsStarted(const std::string& adType, const std::string& placement, const std::string& result);
    static void VideoAdsWatch(const std::string& adType, const std::string& placement, const std::string& result);
    static void VideoAdsAvailable(const std::string& adType, const std::string& placement, bool ready);

    // "level_finish" (n, "win") now, "level_start" (n + 1) after one second of game time.
    void OnLevelComplete(int levelNumber);
    void OnRateUs(int answer);
    void OnOutfitUnlocked(const InventoryItem* item);
    void OnSawUnlocked(const InventoryItem* item);
    void OnPetUnlocked(const InventoryItem* item);
    void OnPetFirstUnlocked(const InventoryItem* item);
    void OnOutfitSelected(const InventoryItem* item);
    void OnSawSelected(const InventoryItem* item);
    void OnPetSelected(const InventoryItem* item);
    void OnPetFulfilled();
    void OnTruckReceived();
    void OnInventoryActivated(bool value);

    // Lower-cased text, as the analysis groups by it.
    static std::string Lower(std::string text);

private:
    Routine LevelStartDelay(int levelNumber);
};

}  // namespace gr
