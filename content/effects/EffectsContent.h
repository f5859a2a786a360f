#pragma once
// The decorative effects of the game's scenes: the bonus button of the play screen (three
// spinning saws thrown out of the character, for stars), the sunbursts behind rewards, the
// sparkle under the ride-on car, and the sun's warm flash when a field is done. Other screens
// call these helpers from their own builders.
#include "engine/core/Math.h"
#include "engine/render/Color.h"

namespace gr {
class Node;
class RectTransform;
class World;
}  // namespace gr

namespace gr::content::effects {

inline constexpr const char* kBonusButton = "BonusButton";
inline constexpr const char* kBonusActivated = "BonusActivated";  // VoidEvent: the bonus saws flew out
inline constexpr const char* kSawBonusNode = "SawBonus";          // on the character: where the saws start
// The bonus costs what it takes to be usable: from 25 stars on.
inline constexpr int kBonusPrice = 25;

// The effects' channels (idempotent); made before the level sounds bind theirs.
void LoadEffectsAssets(World& world);

// A sunburst under `parent` that turns slowly (in real time, so it turns in a paused window too).
// The caller puts it before the reward it stands behind.
RectTransform* AddRewardBeams(World& world, Node* parent, Vector2 anchor, Vector2 size, Vector2 pos, Color tint, float degreesPerSecond = 20);

// The ride-on car's sparkle (the node shown once the car waits): two sunbursts on the ground that
// fade in as it appears and turn opposite ways. `groundY` is the ground's height in its space.
void AddCarSparkle(World& world, Node& sparkle, float groundY);

// The sun flashes warm for a moment when a field is completed.
void AddCompletionSplash(World& world);

// The bonus button at the right edge of the play screen, below the upgrade buttons and the
// booster panel; usable from kBonusPrice stars on, when it glows. A tap pays the stars and throws
// three spinning saws out of the character that mow the current field on their way. Returns the
// button's node.
Node* AddBonusButton(World& world);

}  // namespace gr::content::effects
