#pragma once
// The level designer's pickups and mowing effects: the star, coin and vegetable pickup
// templates, the grass-clippings particle template, the reward ring of stars at each completed
// field, the saw's cutting parts and the camera that draws flying pickups.
#include "engine/scene/Template.h"
#include "game/core/CollectableType.h"

namespace gr {
class Node;
class World;
}

namespace gr::content::collectables {

inline constexpr const char* kCollectableInteract = "CollectableInteract";  // VoidEvent: a pickup starts flying
inline constexpr const char* kMoneyReceived = "MoneyReceived";              // IntEvent: money won in a lump sum
inline constexpr int kRewardStars = 6;

// Made once per world and kept in its assets.
Ref<Template> PickupTemplate(World& world, CollectableType type);
Ref<Template> MowingParticleTemplate(World& world);
// A star and a number on a world-space canvas that faces the camera and fades.
Ref<Template> CurrencyPopupTemplate(World& world);

// Adds the mower mount, the field-complete reward, the currency popups and the overlay camera to
// the scene.
void AddMowingAndRewards(World& world);

// The body and the two colliders of a pickup (both colliders off: the hop turns them on).
void AddPickupBody(Node& root);

}  // namespace gr::content::collectables
