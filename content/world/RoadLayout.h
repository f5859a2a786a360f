#pragma once
// Where the world's life stands beside the fields (a field covers z -20..20 of its sector, its
// far fence stands at z 20.5, the roadside props at z 24..27), and the pieces that put it there.
#include "engine/core/Math.h"
#include "engine/scene/Template.h"

#include <vector>

namespace gr {
class Node;
class World;
}  // namespace gr

namespace gr::content::world {

inline constexpr float kPavementZ = 22.6f;
inline constexpr float kPavementWidth = 2.8f;
inline constexpr float kRoadZ = 32.0f;
inline constexpr float kRoadWidth = 7.0f;

void AddRoadTraffic(World& world);
void AddCrossroad(World& world);
// A cheering fan beyond the far fence at the end of every sector built from `sectors`.
void AddBystanders(World& world, const std::vector<Ref<Template>>& sectors);
// A round bystander under `parent` who waves once per enabling when the saw comes near.
void AddGreeter(World& world, Node* parent, const Vector3& at);

}  // namespace gr::content::world
