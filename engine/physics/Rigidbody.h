#pragma once
// Rigidbody: moves its node (and the colliders on it and below it, down to the next body) by
// the physics. A kinematic body is moved by its node (or MovePosition/MoveRotation) and pushes
// dynamic bodies; a dynamic one falls, bounces and is moved by forces, and writes its pose back
// to its node after each fixed step. Setting a dynamic body's node pose teleports the body.
// Disabling or destroying the component removes the body: its colliders become static.
//
// Velocities are in world space; angular velocity in radians per second.
#include "engine/physics/Physics.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <memory>
#include <vector>

class btRigidBody;
class btCompoundShape;

namespace gr {

class Collider;
class PhysicsWorld;

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float Mass() const { return _mass; }
    void SetMass(float mass);
    bool IsKinematic() const { return _kinematic; }
    void SetKinematic(bool kinematic);
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool use);
    // Velocity lost per second, as v *= 1 / (1 + drag * dt) each fixed step.
    float Drag() const { return _drag; }
    void SetDrag(float drag) { _drag = drag < 0 ? 0 : drag; }
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag) { _angularDrag = drag < 0 ? 0 : drag; }

    Vector3 Velocity() const;
    void SetVelocity(const Vector3& v);
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(const Vector3& w);

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    // Torque about the body's own axes.
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

    // Moves the body to a pose at the next fixed step (a kinematic body sweeps there and pushes
    // what is in the way). The node follows after the step.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);
    // The body's pose (its node's pose, as of the last step or node change).
    Vector3 Position() const;
    Quaternion Rotation() const;

    // Centre of mass in the node's local space: by default the volume-weighted centre of the
    // body's solid colliders; SetCenterOfMass fixes it until ResetCenterOfMass.
    Vector3 CenterOfMass() const;
    void SetCenterOfMass(const Vector3& local);
    void ResetCenterOfMass();
    Vector3 WorldCenterOfMass() const;

    // A body at rest for a while sleeps (it stops moving until something touches or moves it).
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    // The colliders that move with this body, in creation order.
    const std::vector<Collider*>& Colliders() const { return _colliders; }
    bool InWorld() const { return _physics != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    void Touch();  // wake up before a change

    float _mass = 1;
    bool _kinematic = false;
    bool _useGravity = true;
    float _drag = 0;
    float _angularDrag = 0.05f;
    bool _customCom = false;
    Vector3 _com{0};             // node-local centre of mass (when custom, or last computed)
    Vector3 _comOffset{0};       // node rotation frame: body origin minus node position, scaled

    PhysicsWorld* _physics = nullptr;
    std::unique_ptr<btRigidBody> _body;
    std::unique_ptr<btCompoundShape> _compound;
    std::vector<Collider*> _colliders;   // attached colliders (solid and triggers)
    std::vector<Collider*> _children;    // compound child order
    bool _dirty = true;                  // compound or mass properties to rebuild
    bool _inDynamics = false;
    std::uint64_t _poseVersion = 0;      // node pose version last written or read
    std::uint32_t _layerBits = 0;        // layers of its solid colliders
    std::uint32_t _collideMask = 0;      // layers those colliders touch
    bool _hasMovePosition = false, _hasMoveRotation = false;
    Vector3 _movePosition{0};
    Quaternion _moveRotation{1, 0, 0, 0};
    Vector3 _pendingAngularVelocityChange{0};
    // Velocity set while the body was not in the world, applied when it enters.
    Vector3 _velocity{0}, _angularVelocity{0};
};

}  // namespace gr
