#pragma once
// The world's light and fog settings, read by every lit shader.
#include "engine/render/Color.h"

namespace gr {

struct RenderSettings {
    Color ambientLight{0.45f, 0.5f, 0.55f, 1.0f};  // added to every lit surface
    bool fog = false;
    Color fogColor{0.75f, 0.85f, 0.95f, 1.0f};
    float fogStartDistance = 30.0f;  // linear fog by distance from the camera
    float fogEndDistance = 120.0f;
    // The colour shadowed surfaces are tinted toward (blob shadows, the grass shadow map).
    Color shadowColor{0.16f, 0.26f, 0.2f, 1.0f};

    // The current world's settings.
    static RenderSettings& Current();
};

}  // namespace gr
