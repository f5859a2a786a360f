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
        Node* character = AddStandInCharacter(world, Vector3(8, 0, -2));
        AddStandInCamera(world, character);
        Node* sun = world.CreateNode("Sun");
        sun->SetRotation(Math::Euler(50, 30, 0));
        sun->AddComponent<Light>();
        RenderSettings& r = world.System<RenderSystem>().settings;
        r.fog = true;
        r.fogColor = Colors::FromHex(0xbfe3f5);
        r.fogStartDistance = 45.0f;
        r.fogEndDistance = 140.0f;
    });
}

}  // namespace gr::content::grass
