#pragma once
// The game's event channels: one asset per kind of notification, created once per world before
// any scene is built (so that no listener enables before its channel is loaded). Raisers and
// listeners find them by these names.
#include "game/core/LevelManager.h"

namespace gr {
class World;
namespace content {

namespace channels {
inline constexpr const char* kFieldCompleted = "FieldCompleted";            // IntEvent: level number
inline constexpr const char* kStarCollect = "StarCollect";                  // IntEvent: stars total
inline constexpr const char* kMoneyCollect = "MoneyCollect";                // IntEvent: money total
inline constexpr const char* kVegetableCollect = "VegetableCollect";        // IntEvent: vegetables total
inline constexpr const char* kRewardedOffering = "RewardedOffering";        // IntEvent: money short, or -1
inline constexpr const char* kRateUs = "RateUs";                            // VoidEvent
inline constexpr const char* kRemoveAds = "RemoveAds";                      // VoidEvent
inline constexpr const char* kEnergyFull = "EnergyFull";                    // VoidEvent
inline constexpr const char* kEnergyEmpty = "EnergyEmpty";                  // VoidEvent
inline constexpr const char* kEnergyHalf = "EnergyHalf";                    // VoidEvent
inline constexpr const char* kEnergyAlmostEmpty = "EnergyAlmostEmpty";      // VoidEvent
inline constexpr const char* kMovingToNextLevel = "MovingToNextLevel";      // VoidEvent
inline constexpr const char* kDifferentVersion = "DifferentVersion";        // VoidEvent
inline constexpr const char* kAutoSave = "AutoSave";                        // VoidEvent
inline constexpr const char* kNotEnoughMoney = "NotEnoughMoney";            // ActionEvent
inline constexpr const char* kNotEnoughMoneyAmount = "NotEnoughMoneyAmount";  // IntEvent
inline constexpr const char* kCrossroadReplace = "CrossroadReplace";        // Vector3Event: crossroad start
}  // namespace channels

// Creates every channel asset (idempotent: an asset already loaded under its name is kept).
void LoadGameChannels(World& world);
// The level manager's channels, as loaded in the world.
LevelManager::Channels LevelManagerChannels(World& world);

}  // namespace content
}  // namespace gr
