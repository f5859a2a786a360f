#pragma once
// The game scene: the level manager with its designer values and channels, and what the game's
// subsystems add to the road.
namespace gr {
class Scene;
class World;
namespace content {

// Builds the game scene into `scene` (its assets must be loaded: LoadGameAssets).
void BuildGameScene(Scene& scene);
// Loads the channels first, then the designer values; false (error logged) when a file is broken.
bool LoadGameAssets(World& world);

}  // namespace content
}  // namespace gr
