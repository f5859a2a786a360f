#pragma once
// The level designer's grass: the sector templates of the road of fields, the crossroad, the
// plain field colours, the grass materials, and stand-ins for the character and the game camera
// until those exist.
#include "engine/render/Material.h"
#include "engine/scene/Template.h"
#include "game/core/LevelManager.h"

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

struct GrassMaterials {
    MaterialPtr grass, shadow, ground, blur, colorBlur, fading, push, meadow, road, wood, leaf, stone, bark, flower;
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

// A stand-in player (a capsule with a CharacterControll, its push shape on layer 13) at
// `position`, and a camera where the game camera will stand, looking over its shoulder.
Node* AddStandInCharacter(World& world, const Vector3& position);
Node* AddStandInCamera(World& world, Node* character);

}  // namespace gr::content::grass
