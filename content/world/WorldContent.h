#pragma once
// The world's life on the road: rodents in the uncut grass (the grid over the current field, a
// pool of rodent structures and their spawners), pedestrians and cars on the road, the
// crossroad with its scenes and the hay truck, and the roadside bystanders and props.
#include "engine/scene/Template.h"

namespace gr {
class Node;
class World;
}  // namespace gr

namespace gr::content::world {

inline constexpr const char* kRodentTag = "RodentStruct";
inline constexpr int kRodentCount = 3;

// The rodent structure: "RodentStruct" with the rodent ("Rodent") and its target ("Target").
Ref<Template> RodentTemplate(World& world);
// A volume around the saw of `character`, on the saw layer, for the boxes that react to it.
void AddSawSense(World& world, Node* character);
// The grid over the current field, the pooler and the spawners of the rodents.
void AddRodents(World& world);

// The ride-on mower's looks (CarHandler) on the character's grass-cutter mount.
void AddMowerLooks(World& world, Node* character);

// Everything above and the rest of the roadside, wired to the game's channels. Without `alive`
// the road keeps only what play needs (the mower's looks, the road and the pavement, the
// crossroad piece with the shop garage) and nothing lives on it: no cars, pedestrians, rodents,
// crossroad scenes, hay truck or bystanders. That is for measuring what the life costs.
void AddWorldLife(World& world, Node* character, bool alive = true);

// The staged scenes "world-crossroad", "world-shop" and "world-road".
void RegisterWorldScenes();

}  // namespace gr::content::world
