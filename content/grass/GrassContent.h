#pragma once
// The level designer's grass: the sector templates of the road of fields, the crossroad, the
// plain field colours, the grass materials, and stand-ins for the character and the game camera
// until those exist.
#include "engine/render/Material.h"
#include "engine/scene/Template.h"
#include "game/core/LevelManager.h"

#include <string>
#include <vector>

namespace gr {
class World;
class Node;
}

namespace gr::content::grass {

// Sector layout along the road (+x): the field covers x 0..40 and z -20..20 of the sector, then
// a short path leads to the next sector.
inline constexpr float kSectorLength = 46.0f;
inline constexpr float kCrossroadLength = 16.0f;
inline constexpr float kBladeHeight = 0.6f;
// The road's solid sides: hedges a little outside the fences (z +-20.5), for the whole length of
// the road. On the far side (+z) the hedge stands beside the kerb of the traffic's road, behind
// the pavement and the roadside props; on the near side beyond the roadside props.
inline constexpr float kRoadFarSideZ = 28.05f;
inline constexpr float kRoadNearSideZ = -30.0f;
inline constexpr float kHedgeDepth = 0.8f;
inline constexpr float kHedgeHeight = 1.3f;
// The ground reaches this far on each side of the road: beyond the fog's end from any place the
// camera can follow the character to.
inline constexpr float kGroundHalfWidth = 200.0f;
// The side road of a crossroad, along z between these x of the crossroad.
inline constexpr float kSideRoadStart = 3.0f;
inline constexpr float kSideRoadEnd = 13.0f;

struct GrassMaterials {
    MaterialPtr grass, shadow, ground, blur, colorBlur, fading, push, meadow, road, wood, leaf, stone, bark, flower, hedge, warning;
};

// Made once per world (materials hold textures of their world).
GrassMaterials& Materials(World& world);

// The sector templates, in road order; made once per world and kept in its assets.
std::vector<Ref<Template>> SectorTemplates(World& world);
Ref<Template> CrossroadTemplate(World& world);
Ref<Template> SalesmanSectorTemplate(World& world);

// The road's templates into the level manager's designer values: the sector templates, the
// crossroad and the salesman sector.
void AddRoadTemplates(World& world, LevelManager::Settings& settings);
// Until the player and the game camera exist: the stand-in character at the start of the first
// field, the camera, the sun and the distance fog.
void AddStandIns(World& world);
// The sun and the distance fog of the road.
void AddSunAndFog(World& world);

// The road's sides (RoadSides.cpp). A hedge from `start` along the node's x (turned by `turn`
// degrees about y), solid to the character; the two hedges of a sector of `length`; the hedges
// and side-road closures of a crossroad.
Node* AddHedge(Node& parent, const std::string& name, const Vector3& start, float length, float turn = 0);
void AddRoadSides(Node& root, float length);
void AddCrossroadSides(Node& root, float sideRoadStart, float sideRoadEnd, const GrassMaterials& m);
// The hedge across the start of the road, behind the run's first field.
Node* AddRoadStart(World& world);

// A stand-in player (a capsule with a CharacterControll, its push shape on layer 13) at
// `position`, and a camera where the game camera will stand, looking over its shoulder.
Node* AddStandInCharacter(World& world, const Vector3& position);
Node* AddStandInCamera(World& world, Node* character);

}  // namespace gr::content::grass
