#pragma once
// OverlayCamera: draws layer 14 (pickups flying to their counters) over the scene from the main
// camera's point of view, clearing only depth so that the pickups are never hidden by the world.
#include "engine/scene/Component.h"

namespace gr {

class OverlayCamera : public Component {
public:
    static constexpr int kOverlayLayer = 14;
    void Awake() override;
    void LateUpdate() override;
};

}  // namespace gr
