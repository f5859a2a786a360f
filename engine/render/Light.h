#pragma once
// Lights: one directional light (the sun; the brightest active one is used) and a handful of
// point lights with colour, intensity and range. Ambient light and fog are world settings
// (RenderSettings).
#include "engine/render/Color.h"
#include "engine/scene/Component.h"

namespace gr {

enum class LightType { Directional, Point };

class Light final : public Component {
public:
    LightType type = LightType::Directional;
    Color color = Colors::kWhite;
    float intensity = 1.0f;
    float range = 10.0f;  // point lights: no light at this distance and beyond

    void OnEnable() override;
    void OnDisable() override;
};

// Point lights reaching past this many at once: the nearest to the camera win.
inline constexpr int kMaxPointLights = 8;

}  // namespace gr
