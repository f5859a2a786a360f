/*
 * Keeps a component's own copy of its physical settings and passes changes on to a Bullet body
 * while the physics world holds one. Mass, gravity, kinematic and centre of mass changes are
 * stored first and then reported through BodyChanged. Calls that act on the live body run Touch
 * first, then test _inDynamics and _kinematic. When that test fails, a velocity is still
 * remembered, but a force or torque is dropped. Pose targets are only recorded here, for the fixed
 * step to use.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"

#include <btBulletDynamicsCommon.h>

namespace gr {
namespace {
btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
}  // namespace

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    // Runs before the members are destroyed, so _body and _compound still exist while the world
    // lets go of them.
    if (_physics) _physics->RemoveBody(this);
}

void Rigidbody::OnEnable() { GetWorld().System<PhysicsWorld>().AddBody(this); }

void Rigidbody::OnDisable() {
    if (_physics) _physics->RemoveBody(this);
}

// The body must exist in Bullet before a change that reads or writes its state.
void Rigidbody::Touch() {
    // Without a world this does nothing, so callers must still check _inDynamics before using
    // _body.
    if (_physics) _physics->SyncIfNeeded();
}

void Rigidbody::SetMass(float mass) {
    // Zero, negative and NaN masses all fail the comparison and become 1e-4. Bullet treats a mass
    // of 0 as static, so it must not get through.
    _mass = mass > 1e-4f ? mass : 1e-4f;
    if (_physics) _physics->BodyChanged(this);
}

void Rigidbody::SetKinematic(bool kinematic) {
    if (_kinematic == kinematic) return;
    if (_physics && _inDynamics && !kinematic) {
        // Leaving kinematic: start from rest where the node is.
        _velocity = Vector3(0);
        _angularVelocity = Vector3(0);
    } else if (_physics && _inDynamics) {
        // Turning kinematic: save the live velocities before the world is told of the change. A
        // body outside the dynamics world skips both branches and keeps its stored values.
        _velocity = FromBt(_body->getLinearVelocity());
        _angularVelocity = FromBt(_body->getAngularVelocity());
    }
    _kinematic = kinematic;
    if (_physics) {
        _physics->BodyChanged(this);
        _physics->SyncIfNeeded();
    }
}

void Rigidbody::SetUseGravity(bool use) {
    if (_useGravity == use) return;
    _useGravity = use;
    if (_physics) _physics->BodyChanged(this);
}

Vector3 Rigidbody::Velocity() const {
    if (_inDynamics) return FromBt(_body->getLinearVelocity());
    return _velocity;
}

void Rigidbody::SetVelocity(const Vector3& v) {
    Touch();
    _velocity = v;
    if (_inDynamics && !_kinematic) {
        _body->setLinearVelocity(ToBt(v));
        // Setting a velocity does not wake a sleeping Bullet body, so it is activated explicitly.
        _body->activate(true);
    }
}

Vector3 Rigidbody::AngularVelocity() const {
    if (_inDynamics) return FromBt(_body->getAngularVelocity());
    return _angularVelocity;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    Touch();
    _angularVelocity = w;
    if (_inDynamics && !_kinematic) {
        _body->setAngularVelocity(ToBt(w));
        _body->activate(true);
    }
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    Touch();
    if (!_inDynamics || _kinematic) return;
    btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force: _body->applyCentralForce(f); break;
        // Bullet divides by mass again, so the mass cancels out: an acceleration of 2 on mass 4 is
        // a force of 8, which yields 2.
        case ForceMode::Acceleration: _body->applyCentralForce(f * _mass); break;
        case ForceMode::Impulse: _body->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: _body->setLinearVelocity(_body->getLinearVelocity() + f); break;
    }
    _body->activate(true);
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) { AddForce(Rotation() * force, mode); }

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    Touch();
    if (!_inDynamics || _kinematic) return;
    // Bullet takes the lever arm as a world-space offset from the centre of mass, not from the
    // node's origin.
    btVector3 rel = ToBt(position) - _body->getCenterOfMassPosition();
    btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force: _body->applyForce(f, rel); break;
        case ForceMode::Acceleration: _body->applyForce(f * _mass, rel); break;
        case ForceMode::Impulse: _body->applyImpulse(f, rel); break;
        // At mass 2, a change of 3 becomes an impulse of 6, so the linear velocity changes by 3;
        // the spin still depends on the inertia and the offset.
        case ForceMode::VelocityChange: _body->applyImpulse(f * _mass, rel); break;
    }
    _body->activate(true);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    Touch();
    if (!_inDynamics || _kinematic) return;
    btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force: _body->applyTorque(t); break;
        case ForceMode::Impulse: _body->applyTorqueImpulse(t); break;
        // Mass-independent modes change the spin directly (acceleration over one fixed step).
        case ForceMode::Acceleration: _pendingAngularVelocityChange += torque * Time::FixedDeltaTime(); break;
        case ForceMode::VelocityChange: _body->setAngularVelocity(_body->getAngularVelocity() + t); break;
    }
    _body->activate(true);
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) { AddTorque(Rotation() * torque, mode); }

void Rigidbody::MovePosition(const Vector3& position) {
    _hasMovePosition = true;
    _movePosition = position;
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    _hasMoveRotation = true;
    // Normalized so that a scaled quaternion still gives a pure rotation.
    _moveRotation = glm::normalize(rotation);
}

Vector3 Rigidbody::Position() const { return node().Position(); }
Quaternion Rigidbody::Rotation() const { return node().Rotation(); }

Vector3 Rigidbody::CenterOfMass() const {
    // Attached colliders may have changed since _com was last computed, so sync before reading it.
    if (_physics) _physics->SyncIfNeeded();
    return _com;
}

void Rigidbody::SetCenterOfMass(const Vector3& local) {
    _customCom = true;
    _com = local;
    if (_physics) _physics->BodyChanged(this);
}

void Rigidbody::ResetCenterOfMass() {
    _customCom = false;
    if (_physics) _physics->BodyChanged(this);
}

Vector3 Rigidbody::WorldCenterOfMass() const { return node().TransformPoint(CenterOfMass()); }

bool Rigidbody::IsSleeping() const {
    // Only a body Bullet has put fully to sleep counts; kinematic bodies and those outside the
    // dynamics world report false.
    return _inDynamics && !_kinematic && _body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
    Touch();
    if (!_inDynamics || _kinematic) return;
    // Cleared first, so that a later wake-up starts from rest instead of resuming the old motion.
    _body->setLinearVelocity(btVector3(0, 0, 0));
    _body->setAngularVelocity(btVector3(0, 0, 0));
    _body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    Touch();
    if (_inDynamics && !_kinematic) _body->activate(true);
}

}  // namespace gr
