#pragma once
// Models of the player's content, built from primitives.
#include "engine/render/Color.h"
#include "engine/scene/Template.h"

#include <string>

namespace gr {
class World;
namespace content::player {

enum class SawLook { Disc, Trimmer, Twin };
enum class HatLook { None, Cap, Straw, Ranger, Beanie, Helmet, Tall, Crown, Wizard, Antenna, Ears };

// The saw carried by the character: a shaft from the hands to a spinning cutter head.
Template* SawTemplate(World& world, const std::string& name, SawLook look, const Color& color);
// Pose and layer of a saw in a preview (inventory screen or trade dialogue).
Template* SawPreviewTemplate(World& world, const std::string& name, bool trade);
// An outfit: a shirt skinned to the body's bones and a hat on the head.
Template* OutfitTemplate(World& world, const std::string& name, const Color& shirt, HatLook hat, const Color& hatColor);

}  // namespace content::player
}  // namespace gr
