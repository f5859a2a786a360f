/*
 * Goes through the listed names in order and skips scenes already loaded, so none is added twice.
 */
#include "game/core/SceneLoader.h"

#include "engine/scene/World.h"

namespace gr {

void SceneLoader::Start() {
    World& world = GetWorld();
    for (const std::string& name : _scenesNames) {
        Scene* loaded = world.FindScene(name);
        if (!loaded || !loaded->IsLoaded()) world.LoadScene(name, LoadMode::Additive);
    }
}

}  // namespace gr
