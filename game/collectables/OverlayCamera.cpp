/*
 * Gives its node a camera of its own at start-up, then keeps that camera's pose, field of view and
 * clip planes equal to the main camera's.
 */
#include "game/collectables/OverlayCamera.h"

#include "engine/render/Camera.h"
#include "engine/scene/Node.h"

namespace gr {

void OverlayCamera::Awake() {
    Camera* c = GetComponent<Camera>();
    if (!c) c = node().AddComponent<Camera>();
    c->clearFlags = CameraClearFlags::Depth;
    c->cullingMask = 1u << kOverlayLayer;
    c->depth = 50;
}

void OverlayCamera::LateUpdate() {
    Camera* own = GetComponent<Camera>();
    Camera* main = Camera::Main();
    // Nothing is copied when this camera is itself the main one.
    if (!own || !main || main == own) return;
    node().SetPosition(main->node().Position());
    node().SetRotation(main->node().Rotation());
    own->fieldOfView = main->fieldOfView;
    own->nearClipPlane = main->nearClipPlane;
    own->farClipPlane = main->farClipPlane;
}

}  // namespace gr
