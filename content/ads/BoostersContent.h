#pragma once
// The level designer's boosters and offers: the booster panel at the right edge with its
// dialogue (the ride-on mower for watching an ad), the car booster's badge and dialogue (the
// mower car of a booster garage), the pet-energy badge, the money offer at the left edge, the
// extra-money dialogue and the rate-us dialogue, wired to the game's channels.
namespace gr {
class World;
class Node;
}

namespace gr::content::ads {

// Raised with true as the pet-energy badge slides in and false as it slides out.
inline constexpr const char* kEnergyBadgeShown = "EnergyBadgeShown";  // BoolEvent

struct BoosterNodes {
    Node* panel = nullptr;      // the booster panel's canvas
    Node* dialogue = nullptr;   // the booster dialogue (closed)
    Node* carDialogue = nullptr;  // the car booster's dialogue (closed)
    Node* energyBadge = nullptr;  // the pet-energy badge
    Node* offer = nullptr;      // the money offer panel
    Node* extraMoney = nullptr; // the extra-money dialogue (closed)
    Node* rateUs = nullptr;     // the rate-us dialogue (closed)
};

BoosterNodes AddBoostersAndOffers(World& world);

}  // namespace gr::content::ads
