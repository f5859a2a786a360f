#include "content/Content.h"

#include "content/game/GameScene.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"

namespace gr::content {

void RegisterContent() {
    Scene::Register("game", BuildGameScene);
}

bool LoadAssets(World& world) {
    // Channels before anything that listens to them; then the designer data.
    return LoadGameAssets(world);
}

}  // namespace gr::content

namespace gr::content {
void AttachAutopilot(World&) {}
}  // namespace gr::content
