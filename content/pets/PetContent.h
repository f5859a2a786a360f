#pragma once
// The pets: twelve small animals of primitives (three per rarity) with the pet controller's
// idle, run, attack, climb, tired and dismount animations, their cutting volume and mowing
// particles; the pet handler with the game's pet holder, the vegetables it throws and the egg
// the pets hatch from; the food cloud over the truck. Designer values: data/pets.json.
namespace gr {
class World;
class Node;
class PetHandler;
class Template;
namespace content::pets {

inline constexpr const char* kPetsFile = "content/data/pets.json";
// Channels of the pets.
inline constexpr const char* kPetChanged = "PetChanged";          // VoidEvent
inline constexpr const char* kPetsInitialized = "PetsInitialized";  // ComponentEvent
inline constexpr const char* kFeedPet = "FeedPet";                  // IntEvent
inline constexpr const char* kPetFulfilled = "PetFulfilled";        // VoidEvent
inline constexpr const char* kPetOnTruck = "PetOnTruck";            // BoolEvent
inline constexpr const char* kPetUnlocked = "PetUnlocked";          // DataAssetEvent
inline constexpr const char* kEggBroke = "EggBroke";                // VoidEvent

// Reads data/pets.json into the item catalogue (after the player's items are loaded); false
// (error logged, naming the file and the field) when it is broken.
bool LoadPetAssets(World& world);
// The pet handler and its holder, the vegetables, the food clouds on the trucks and the bindings.
PetHandler* AddPets(World& world);
// A pet's template by item id (nullptr when unknown), for previews and tests.
Template* PetTemplate(World& world, const char* itemId);

}  // namespace content::pets
}  // namespace gr
