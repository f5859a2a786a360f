#pragma once
// Where the world's life stands beside the fields (a field covers z -20..20 of its sector, its
// far fence stands at z 20.5, the roadside props at z 24..27), and the pieces that put it there.
#include "engine/core/Math.h"
#include "engine/scene/Template.h"

#include <vector>

namespace gr {
class CloudPopUp;
class Node;
class PlateSwitch;
class Sprite;
class VoidEvent;
class World;
}  // namespace gr

namespace gr::content::world {

inline constexpr float kPavementZ = 22.6f;
inline constexpr float kPavementWidth = 2.8f;
inline constexpr float kRoadZ = 32.0f;
inline constexpr float kRoadWidth = 7.0f;

// Raised by a shop crossroad with where its shop stands (Vector3Event).
inline constexpr const char* kShopBusReplaced = "ShopBusReplaced";

// The road and the pavement, which follow the camera along the road.
void AddMainRoad(World& world);
// The cars on the road and the pedestrians on the pavement.
void AddRoadTraffic(World& world);
// The hay-truck driver's ride offer (a window, switched off) and the mower ride it lends,
// on `truck`.
Node* AddRideWindow(World& world, Node& truck);
// The shop garage, shown at every shop crossroad's spot.
void AddShopGarage(World& world);
// The crossroad piece the field chain moves ahead, with the spots of the hay truck and the shop;
// with `scenes`, also what lives there: the red car, the lady, the hay truck and its driver, the
// greeter and the pressure plates.
void AddCrossroad(World& world, bool scenes);
// The crossroads counted along the road (1 the first) from the game-wide index of the field
// being mowed when the chain places one; every second one is a shop crossroad.
int CrossroadOrdinal(int gameFieldIndex, int every);
bool IsShopCrossroad(int gameFieldIndex, int every);
// A cheering fan beyond the far fence at the end of every sector built from `sectors`.
void AddBystanders(World& world, const std::vector<Ref<Template>>& sectors);
// A round bystander under `parent` who waves once per enabling when the saw comes near.
// Returns his thought cloud (it pops up with a star when he greets).
CloudPopUp* AddGreeter(World& world, Node* parent, const Vector3& at);
// A thought cloud over someone's head at `at` under `parent`, holding `picture`; PopUp shows it.
CloudPopUp* AddThoughtCloud(World& world, Node& parent, const Vector3& at, Sprite* picture);
// A pressure plate at `at` under `parent` that raises `plateOn` when stepped on.
PlateSwitch* AddPressurePlate(World& world, Node& parent, const Vector3& at, VoidEvent* plateOn);

}  // namespace gr::content::world
