#include "content/Content.h"

#include "engine/scene/Scene.h"
#include "engine/scene/World.h"

namespace gr::content {

void RegisterContent() {
    // The game scene grows with the game's subsystems; for now it is an empty field of view.
    Scene::Register("game", [](Scene&) {});
}

bool LoadAssets(World&) { return true; }

}  // namespace gr::content

namespace gr::content {
void AttachAutopilot(World&) {}
}  // namespace gr::content
