#pragma once
// CharacterController: the capsule mover. An upright capsule on its node (it stays upright
// whatever the node's rotation) that moves only by
// Move(delta), sliding along walls, climbing ledges up to stepOffset high and slopes up to
// slopeLimit, and never ending inside a solid collider. It ignores triggers and the colliders
// of its own node tree (what it carries), and does not push what it hits unless given a push
// power. Setting the node's
// position moves it directly; disabling it removes its capsule from the world.
//
// It is a collider too: a solid capsule that rays and overlaps find, that fires triggers and
// that bodies bounce off.
#include "engine/physics/Collider.h"

#include <cstdint>

namespace gr {

enum CollisionFlags : std::uint8_t {
    CollisionNone = 0,
    CollisionSides = 1,
    CollisionAbove = 2,
    CollisionBelow = 4,
};

class CharacterController : public Collider {
public:
    CharacterController();

    // Capsule size in the node's local units (scaled by the node's scale like a capsule).
    float Height() const { return _height; }
    void SetHeight(float h) { _height = h < 0 ? 0 : h; ShapeChanged(); }
    float Radius() const { return _radius; }
    void SetRadius(float r) { _radius = r < 0 ? 0 : r; ShapeChanged(); }
    const Vector3& Center() const { return _center; }
    void SetCenter(const Vector3& c) { _center = c; ShapeChanged(); }
    float StepOffset() const { return _stepOffset; }
    void SetStepOffset(float s) { _stepOffset = s < 0 ? 0 : s; }
    // Steepest walkable slope, degrees.
    float SlopeLimit() const { return _slopeLimit; }
    void SetSlopeLimit(float deg) { _slopeLimit = Math::Clamp(deg, 0.0f, 180.0f); }
    // Gap kept between the capsule and what it touches.
    float SkinWidth() const { return _skinWidth; }
    void SetSkinWidth(float w) { _skinWidth = w < 0 ? 0 : w; }

    // Horizontal speed given to a dynamic body it walks into; 0 (the default) pushes nothing.
    float PushPower() const { return _pushPower; }
    void SetPushPower(float p) { _pushPower = p < 0 ? 0 : p; }

    // Moves by `delta` (world units) with collision; returns what it touched on the way. Does
    // nothing while the controller is disabled or its node inactive.
    std::uint8_t Move(const Vector3& delta);
    bool isGrounded() const { return (_flags & CollisionBelow) != 0; }
    std::uint8_t collisionFlags() const { return _flags; }
    // Velocity of the last Move (its actual displacement over the frame time).
    const Vector3& Velocity() const { return _velocity; }

private:
    float _stepOffset = 0.3f;
    float _slopeLimit = 45.0f;
    float _skinWidth = 0.01f;
    float _pushPower = 0;
    std::uint8_t _flags = CollisionNone;
    Vector3 _velocity{0};
};

}  // namespace gr
