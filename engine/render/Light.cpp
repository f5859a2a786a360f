/*
 * Registers each enabled light with its world's render system, which also holds the current
 * world's render settings.
 */
#include "engine/render/Light.h"

#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"

namespace gr {

void Light::OnEnable() { GetWorld().System<RenderSystem>().Add(this); }
void Light::OnDisable() {
    // Unlike System, this lookup is tested for null before use.
    if (auto* rs = GetWorld().GetSystem<RenderSystem>()) rs->Remove(this);
}

RenderSettings& RenderSettings::Current() { return World::Current()->System<RenderSystem>().settings; }

}  // namespace gr
