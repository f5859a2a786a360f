#include "engine/physics/CharacterController.h"

#include "engine/physics/PhysicsWorld.h"

namespace gr {

CharacterController::CharacterController() : Collider(ColliderShape::Capsule) {
    _radius = 0.5f;
    _height = 2.0f;
    _direction = 1;
    _upright = true;
}

std::uint8_t CharacterController::Move(const Vector3& delta) {
    if (!InWorld()) return CollisionNone;
    Vector3 before = node().Position();
    _flags = _physics->MoveController(*this, delta);
    float dt = Time::DeltaTime();
    _velocity = dt > 0 ? (node().Position() - before) / dt : Vector3(0);
    return _flags;
}

}  // namespace gr
