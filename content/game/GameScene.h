#pragma once
// The game scene: the level manager with its designer values and channels, and what the game's
// subsystems add to the road.
namespace gr {
class Scene;
class World;
namespace content {

// How the game scene is built. The game always builds it whole; the switches are for benches
// and tests that measure or isolate a part.
struct GameSceneOptions {
    // Cars, pedestrians, rodents, the crossroad's scenes, the hay truck and the bystanders.
    bool worldLife = true;
};

// Builds the game scene into `scene` (its assets must be loaded: LoadGameAssets).
void BuildGameScene(Scene& scene, const GameSceneOptions& options);
inline void BuildGameScene(Scene& scene) { BuildGameScene(scene, GameSceneOptions{}); }
// Loads the channels first, then the designer values; false (error logged) when a file is broken.
bool LoadGameAssets(World& world);

}  // namespace content
}  // namespace gr
