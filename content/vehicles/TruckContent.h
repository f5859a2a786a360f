#pragma once
// The truck: a pickup of primitives with two pet seats on its bed ("PetClimbSocket" at the tail,
// "PetIdleSocket" on the bed), wheels, dust, the inventory and pet trigger volumes, and a front
// trigger volume that stops it before obstacles. The chained truck stands in a rig of six posts,
// each chained to it, and a main chain over its bed. The designer values are data/truck.json.
#include "engine/scene/Object.h"

namespace gr {
class World;
class Node;
class TruckHandler;
namespace content::vehicles {

inline constexpr const char* kTruckFile = "content/data/truck.json";
// Channels of the truck (created by AddTruck when missing).
inline constexpr const char* kTruckReceived = "TruckReceived";      // VoidEvent
inline constexpr const char* kChainBroke = "TruckChainBroke";        // VoidEvent
inline constexpr const char* kInventoryActivate = "InventoryActivate";  // BoolEvent
inline constexpr const char* kFeedPetActivate = "FeedPetActivate";      // BoolEvent
inline constexpr const char* kTruckEarn = "TruckEarn";                  // VoidEvent: the truck earned

// Reads data/truck.json; false (error logged, naming the file and field) when it is broken.
bool LoadTruckAssets(World& world);
// The truck handler with the chained truck and the owned truck (both inactive until shown).
TruckHandler* AddTruck(World& world);

}  // namespace content::vehicles
}  // namespace gr
