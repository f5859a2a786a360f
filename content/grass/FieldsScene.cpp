#include "content/grass/FieldsScene.h"

#include "content/grass/GrassContent.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "game/grass/GrassGenerator.h"

namespace gr::content::grass {

void RegisterFieldsScene() {
    // Three sectors along the road, each generated on its own, with the stand-ins: a look at the
    // fields outside the chain of the game.
    Scene::Register("fields", [](Scene& scene) {
        World& world = scene.GetWorld();
        auto templates = SectorTemplates(world);
        for (int i = 0; i < 3; ++i) {
            Node* sector = world.Instantiate(*templates[i], Vector3(i * kSectorLength, 0, 0), Math::kIdentity);
            for (auto& child : sector->Children())
                if (child->GetComponent<GrassGenerator>()) child->AddComponent<Generate>();
        }
        AddStandIns(world);
        world.System<RenderSystem>().settings.fogColor = Colors::FromHex(0xc7e6f7);
    });
}

}  // namespace gr::content::grass
