#include "game/core/Extensions.h"

namespace gr {

Vector3 Extensions::GetScreenPosition(const UIRect& rect) { return GetScreenPosition(rect.WorldCorners()); }

bool Extensions::IsObjectVisible(const Camera& camera, const Renderer& renderer) {
    const auto planes = camera.FrustumPlanes();
    return TestPlanesAABB(planes.data(), static_cast<int>(planes.size()), renderer.GetBounds());
}

}  // namespace gr
