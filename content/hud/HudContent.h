#pragma once
// The level designer's heads-up display, laid out for a phone held upright (1080 x 1920
// reference): the currency counters, the level number and the mowing bar, the locations map,
// the field-complete pop-up and the flying money packs, wired to the game's channels.
namespace gr {
class Node;
class World;
}

namespace gr::content::hud {

inline constexpr int kHudSortingOrder = 10;

// Builds the HUD canvas in the current scene; returns its root.
Node* BuildHud(World& world);

}  // namespace gr::content::hud
