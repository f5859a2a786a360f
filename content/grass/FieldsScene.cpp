#include "content/grass/FieldsScene.h"

#include "content/grass/GrassContent.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "game/grass/FieldData.h"
#include "game/grass/GrassGenerator.h"

#include <cmath>

namespace gr::content::grass {
namespace {

// Mows a winding strip into the field of its grass generator once, to show cut grass.
class MowedPath : public Component {
public:
    void Start() override {
        GrassGenerator* g = GetComponent<GrassGenerator>();
        FieldData* f = g ? g->Field.Get() : nullptr;
        if (!f) return;
        constexpr int N = FieldParams::TEXTURE_SIZE;
        for (int c = 0; c < N; ++c) {
            const int centre = 40 + static_cast<int>(18.0f * std::sin(c * 0.06f));
            for (int r = centre - 7; r <= centre + 7; ++r)
                if (r >= 0 && r < N && c < 90) f->Params.grassColors[r * N + c].w = 0.0f;
        }
    }
};

}  // namespace

void RegisterFieldsScene() {
    // Three sectors along the road, each generated on its own, with the stand-ins: a look at the
    // fields outside the chain of the game.
    Scene::Register("fields", [](Scene& scene) {
        World& world = scene.GetWorld();
        auto templates = SectorTemplates(world);
        for (int i = 0; i < 3; ++i) {
            Node* sector = world.Instantiate(*templates[i], Vector3(i * kSectorLength, 0, 0), Math::kIdentity);
            for (auto& child : sector->Children())
                if (child->GetComponent<GrassGenerator>()) {
                    child->AddComponent<Generate>();
                    if (i == 0) child->AddComponent<MowedPath>();
                }
        }
        AddStandIns(world);
        world.System<RenderSystem>().settings.fogColor = Colors::FromHex(0xc7e6f7);
    });
}

}  // namespace gr::content::grass
