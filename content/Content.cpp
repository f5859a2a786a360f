/*
 * Connects the content to the engine in three separate steps. RegisterContent fills the scene
 * table and sets the shader prelude without needing a world, LoadAssets then prepares a world for
 * the scene to be built in it, and AttachAutopilot adds a node that plays. Scenes are stored as
 * functions under a name, so registering one builds nothing yet.
 */
#include "content/Content.h"

#include "content/ads/AdsContent.h"
#include "content/inventory/InventoryContent.h"
#include "content/anim/AnimShowcase.h"
#include "content/game/GameScene.h"
#include "content/grass/FieldsScene.h"
#include "content/props/PropsContent.h"
#include "content/world/WorldContent.h"
#include "content/services_showcase/ServicesShowcase.h"
#include "content/sounds/GameSounds.h"
#include "content/ui_showcase/UIShowcase.h"
#include "content/vehicles/TruckContent.h"
#include "game/autopilot/Autopilot.h"
#include "content/showcase/Showcase.h"
#include "engine/core/Embedded.h"
#include "engine/core/RunReport.h"
#include "engine/render/Shader.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"

namespace gr::content {

void RegisterContent() {
    // Every stage of every shader starts with the common code: built-in uniforms, attribute
    // locations, fog and lighting.
    const EmbeddedFile* common = Embedded::Find("shaders/include/common.glsl");
    // The text is copied by its stated size, so it need not end in a zero. A missing file gives an
    // empty prelude and no error here.
    Shader::SetPrelude(common ? std::string(common->data, common->size) : std::string());
    // The lambda is needed because BuildGameScene can also take options, while a scene builder
    // receives the scene alone.
    Scene::Register("game", [](Scene& scene) { BuildGameScene(scene); });
    Scene::Register("services-showcase", BuildServicesShowcase);
    grass::RegisterFieldsScene();
    Scene::Register("ui-showcase", BuildUIShowcase);
    RegisterShowcase();
    Scene::Register("anim-showcase", BuildAnimShowcase);
    props::RegisterPropsScenes();
    vehicles::RegisterTruckScenes();
    world::RegisterWorldScenes();
    ads::RegisterPreviews();
    inventory::RegisterPreviews();
}

bool LoadAssets(World& world) {
    // Channels before anything that listens to them; then the designer data.
    SynthesizeSounds(world);
    // This result alone decides whether loading succeeded.
    return LoadGameAssets(world);
}

}  // namespace gr::content

namespace gr::content {
void AttachAutopilot(World& world) {
    world.Construct("Autopilot", [](Node& n) { n.AddComponent<Autopilot>(); });
    // The lambda reads the counter when it is called, not now, so the summary can show fields
    // completed later.
    RunReport::AddSummaryField("fields", [] { return std::to_string(RunReport::Counter("fields")); });
}
}  // namespace gr::content
