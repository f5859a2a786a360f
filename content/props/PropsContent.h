#pragma once
// The level designer's props along the road: cuttable fences (their loose rails fly off), crates,
// giant carrots, the garage slot of every sector (normal, booster and loot garages with doors and
// beams), the chest field and its puzzle pictures, the shop van with its seller, and the chest
// offer and trade dialogue windows, wired to their channels.
#include "engine/scene/Template.h"
#include "game/core/LevelManager.h"

namespace gr {
class Node;
class World;
}

namespace gr::content::props {

// The channels of the props (made by LoadPropsAssets).
inline constexpr const char* kPropCut = "PropCut";                    // VoidEvent: a fence or prop flew apart
inline constexpr const char* kCrateCrush = "CrateCrush";              // VoidEvent
inline constexpr const char* kCarrotSlicing = "CarrotSlicing";        // VoidEvent
inline constexpr const char* kCarrotAssembly = "CarrotAssembly";      // VoidEvent
inline constexpr const char* kChestOffer = "ChestOffer";              // VoidEvent: the player stepped on a loot field
inline constexpr const char* kChestPaid = "ChestPaid";                // VoidEvent: the chest was paid
inline constexpr const char* kShardComplete = "ShardComplete";        // IntEvent: piece index
inline constexpr const char* kCarEnabled = "CarBoosterEnabled";       // VoidEvent
inline constexpr const char* kCarBoosterOffer = "CarBoosterOffer";    // VoidEvent: the player reached the car
inline constexpr const char* kShopInRange = "ShopInRange";            // VoidEvent: the player reached the van
inline constexpr const char* kTradeFinished = "TradeFinished";        // VoidEvent: the trade dialogue closed
inline constexpr const char* kPurchaseMade = "PurchaseMade";          // VoidEvent

// The channels and the puzzle pictures of the shard outfits (their icons, when they have none).
void LoadPropsAssets(World& world);

// Fences, carrots and the garage slot go into every sector template; the prop layer touches
// only the saw's cutting volume.
void AddRoadProps(World& world, LevelManager::Settings& settings);
// The van, the chest offer and the trade dialogue, in the current scene.
void AddShopAndOffers(World& world);

// The prop layer touches only the saw's cutting volume (in the current world).
void ConfigurePropLayers();

// Templates (made once per world).
Ref<Template> CrateTemplate(World& world, bool bonus);
Ref<Template> CarrotTemplate(World& world);
Ref<Template> GarageTemplate(World& world, int kind);  // GarageHandler::GarageType
Ref<Template> PuzzleTemplate(World& world);
Ref<Template> FlyingShardTemplate(World& world, int piece);
Ref<Template> VanTemplate(World& world);
// The house every garage kind stands in (its door a GarageDoor on the root), and the door's
// sound and light pool.
void BuildGarageHouse(Node& root, const Color& doorColor, const Color& roofColor);
void AddDoorLightAndSound(Node& root, bool beam);
// Gives a fence segment its loose part and its channels (once).
void FitFenceSegment(Node& segment, World& world, bool withStar);

// The staged scenes "props-fence", "props-garage", "props-chest", "props-puzzle", "props-trade".
void RegisterPropsScenes();

// The windows (children of the props canvas).
Node* ChestOfferWindow(World& world);
Node* TradeWindow(World& world);

}  // namespace gr::content::props
