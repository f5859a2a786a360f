#pragma once
// The level designer's work: registers every scene and template the program can load.
namespace gr {
class World;
namespace content {

// Registers the scenes by name ("game", the showcases) and gives the renderer the shaders'
// common prelude. Safe to call more than once.
void RegisterContent();
// Loads the shared data assets (channels, catalogues, settings) into a fresh world before any
// scene is built. Returns false with an error logged when a data file is broken.
bool LoadAssets(World& world);
// Lets the autopilot play the loaded scene through synthetic input only (--autoplay).
void AttachAutopilot(World& world);

}  // namespace content
}  // namespace gr
