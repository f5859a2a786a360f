#pragma once
// Where the world's life stands beside the fields (a field covers z -20..20 of its sector, its
// far fence stands at z 20.5, the roadside props at z 24..27).
namespace gr::content::world {
inline constexpr float kPavementZ = 22.6f;
inline constexpr float kPavementWidth = 2.8f;
inline constexpr float kRoadZ = 32.0f;
inline constexpr float kRoadWidth = 7.0f;
}
namespace gr { class World; }
namespace gr::content::world {
void AddRoadTraffic(World& world);
}  // namespace gr::content::world
