#pragma once
// The level designer's loot boxes: two money boxes and two star boxes, small creatures of
// primitives that run on four legs (the star boxes also hop with little wings) and burst into
// confetti; and the reward window that offers their stars or money for watching an ad.
#include "engine/scene/Template.h"

#include <vector>

namespace gr {
class World;
class Node;
}

namespace gr::content::collectables {

inline constexpr const char* kLootBoxStarOpen = "LootBoxStarOpen";    // VoidEvent: a star box burst
inline constexpr const char* kLootBoxMoneyOpen = "LootBoxMoneyOpen";  // VoidEvent: a money box burst
inline constexpr const char* kLootBoxExplosion = "LootBoxExplosion";  // VoidEvent: any box burst
inline constexpr int kLootBoxStars = 25;
inline constexpr int kLootBoxMoney = 150;

// The four templates, in the iterator's order (money, star, money, star).
std::vector<Ref<Template>> LootBoxTemplates(World& world);
// The reward window, closed; listens to the boxes' channels.
Node* BuildLootBoxWindow(World& world);

}  // namespace gr::content::collectables
