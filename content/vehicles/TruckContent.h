#pragma once
// The truck: a pickup of primitives with two pet seats on its bed ("PetClimbSocket" at the tail,
// "PetIdleSocket" on the bed), wheels, dust, the inventory and pet trigger volumes, and a front
// trigger volume that stops it before obstacles. The chained truck stands in a rig of six posts,
// each chained to it, and a main chain over its bed. The designer values are data/truck.json.
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"

namespace gr {
class World;
class Node;
class Truck;
class TruckHandler;
namespace content::vehicles {

inline constexpr const char* kTruckFile = "content/data/truck.json";
// Channels of the truck (created by AddTruck when missing).
inline constexpr const char* kTruckReceived = "TruckReceived";      // VoidEvent
inline constexpr const char* kChainBroke = "TruckChainBroke";        // VoidEvent
inline constexpr const char* kInventoryActivate = "InventoryActivate";  // BoolEvent
inline constexpr const char* kFeedPetActivate = "FeedPetActivate";      // BoolEvent
inline constexpr const char* kTruckEarn = "TruckEarn";                  // VoidEvent: the truck earned
// The truck garage and its truck.
inline constexpr const char* kTruckGarageSpawn = "TruckGarageSpawn";    // Vector3Event: a truck garage that can open stands there
inline constexpr const char* kTruckGarageReached = "TruckGarageReached";  // Vector3Event: the player came before it (its truck's place)
inline constexpr const char* kTruckGarageOpened = "TruckGarageOpened";  // VoidEvent
inline constexpr const char* kGarageTruckStopped = "GarageTruckStopped";  // VoidEvent: out of its garage
inline constexpr const char* kGarageTruckReached = "GarageTruckReached";  // VoidEvent: the player came to the waiting truck
inline constexpr const char* kTruckActivate = "TruckActivate";          // VoidEvent: the player takes it
inline constexpr const char* kGarageTruckOnRoad = "GarageTruckOnRoad";  // VoidEvent

// Reads data/truck.json; false (error logged, naming the file and field) when it is broken.
bool LoadTruckAssets(World& world);
// The truck handler with the chained truck and the owned truck (both inactive until shown), and
// what takes a garage truck to the road and hands it over to the owned truck there; the
// truck-unlocked pop-up.
TruckHandler* AddTruck(World& world);
// The garage truck under `root`, which its garage turns to face out of the door (the truck drives
// along root's forward axis).
Truck* BuildGarageTruck(World& world, Node& root);
// The truck garage (a garage kind of the road's garage slots), its truck inside.
Ref<Template> TruckGarageTemplate(World& world);
// The truck garage stands at the levels that are multiples of this (0: none).
int TruckGarageEveryLevels(World& world);
// The staged scenes "truck-garage" and "truck-unlocked".
void RegisterTruckScenes();
// The pop-up that shows when a truck becomes the player's (made once).
Node* AddTruckUnlockedPopup(World& world);

}  // namespace content::vehicles
}  // namespace gr
