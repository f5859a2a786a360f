#include "game/core/Extensions.h"

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace gr {

bool Extensions::IsObjectVisible(const Camera& camera, const Renderer& renderer) {
    const auto planes = camera.FrustumPlanes();
    return TestPlanesAABB(planes.data(), static_cast<int>(planes.size()), renderer.GetBounds());
}

}  // namespace gr
