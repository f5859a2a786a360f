#pragma once
// The level designer's advertisement and analytics wiring of the game scene: the ad controller
// (interstitial schedule and rewarded unit) with its consent window, and the analytics handler
// answering the field-completed and rate-us channels.
namespace gr {
class World;
}

namespace gr::content::ads {

inline constexpr const char* kRateUsAnswer = "RateUsAnswer";  // IntEvent: stars given, 0 when refused

// Creates the channels these pieces raise (idempotent).
void LoadAdsChannels(World& world);
// Adds the ad controller, the consent window and the analytics handler to the scene.
void AddAdsAndAnalytics(World& world);
// Scenes that open one window over the game: "ads-lootbox", "ads-booster", "ads-car" and
// "ads-offer" (the money offer with the booster panel and the energy badge).
void RegisterPreviews();

}  // namespace gr::content::ads
