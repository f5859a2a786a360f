/*
 * Tests a renderer's bounds against the camera's frustum planes, and finds a rectangle's centre by
 * handing its world corners to the overload in the header.
 */
#include "game/core/Extensions.h"

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"

namespace gr {

bool Extensions::IsObjectVisible(const Camera& camera, const Renderer& renderer) {
    const auto planes = camera.FrustumPlanes();
    return TestPlanesAABB(planes.data(), static_cast<int>(planes.size()), renderer.GetBounds());
}

Vector3 Extensions::GetScreenPosition(const RectTransform& rect) { return GetScreenPosition(rect.WorldCorners()); }

}  // namespace gr
