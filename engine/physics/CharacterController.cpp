/*
 * Moves an upright capsule by collision sweeps instead of forces. Move hands the delta to
 * PhysicsWorld::MoveController, which syncs the shapes, pushes the capsule out of convex overlaps,
 * then tries the move as up, sideways and down sweeps on a local position. Only the final
 * displacement is written to the node, so a rejected try leaves no trace there. Move then derives
 * the velocity from how far the node really went.
 */
#include "engine/physics/CharacterController.h"

#include "engine/physics/PhysicsWorldParts.h"

namespace gr {

CharacterController::CharacterController() : Collider(ColliderShape::Capsule) {
    _radius = 0.5f;
    _height = 2.0f;
    _direction = 1;
    _upright = true;
}

std::uint8_t CharacterController::Move(const Vector3& delta) {
    // Outside the world _physics is null; the flags and velocity of the last move stay as they
    // were.
    if (!InWorld()) return CollisionNone;
    Vector3 before = node().Position();
    _flags = _physics->MoveController(*this, delta);
    float dt = Time::DeltaTime();
    // Measured from the node, so walls shorten it and being pushed out of an overlap counts too:
    // 0.05 units in 0.02 s gives 2.5. A zero frame time gives zero instead of a division by zero.
    _velocity = dt > 0 ? (node().Position() - before) / dt : Vector3(0);
    return _flags;
}

// --- the capsule mover -----------------------------------------------------------------------

std::uint8_t PhysicsWorld::MoveController(CharacterController& cc, const Vector3& delta) {
    // w refers to the cached world shape, so the sync must come before its centre and segment are
    // read.
    SyncIfNeeded();
    Node& self = cc.node();
    const Collider::WorldShape& w = cc._world;
    const float radius = std::max(w.radius, 1e-4f);
    const float skin = cc.SkinWidth();
    // A surface is walkable when its normal's y is at least this: 45 degrees gives about 0.707.
    // The small slack lets a slope exactly at the limit pass.
    const float slopeCos = std::cos(cc.SlopeLimit() * Math::kDeg2Rad) - 1e-4f;
    const Quaternion rot = w.rotation;
    const Vector3 halfSeg = (w.p1 - w.p0) * 0.5f;
    const int layer = cc._layer;
    // Bullet takes the distance between the cap centres, not the total height: radius 0.5 and
    // height 2 at scale 1 give 1.
    btCapsuleShape shape(radius, 2 * Math::Magnitude(halfSeg));
    const Vector3 up = Math::kUp;

    auto accept = [&](Collider* c) {
        return c != &cc && !c->_trigger && LayersCollide(layer, c->_layer) && !c->node().IsChildOf(&self);
    };
    auto capsuleBounds = [&](const Vector3& at) {
        Vector3 e = glm::abs(halfSeg) + Vector3(radius + skin);
        return Bounds::FromMinMax(at - e, at + e);
    };
    // Sweeps the capsule from `from` by `move`; the first blocking hit as a fraction and a
    // normal facing the capsule. Something it already touches blocks only when moving into it.
    Collider* hitCollider = nullptr;
    auto sweep = [&](const Vector3& from, const Vector3& move, float& frac, Vector3& normal) {
        float len = Math::Magnitude(move);
        if (len < 1e-7f) return false;
        Vector3 dir = move / len;
        Bounds box = capsuleBounds(from);
        Bounds end = capsuleBounds(from + move);
        box.Encapsulate(end);
        btTransform tf = MakeTransform(from, rot), tt = MakeTransform(from + move, rot);
        bool hit = false;
        frac = 1;
        _impl->ForEachInBox(_broadphase.get(), box, [&](Collider* c) {
            if (!accept(c) || !c->_world.bounds.Intersects(box)) return;
            btCollisionWorld::ClosestConvexResultCallback cb(tf.getOrigin(), tt.getOrigin());
            btCollisionWorld::objectQuerySingle(&shape, tf, tt, c->_object.get(), c->_object->getCollisionShape(),
                                                c->_object->getWorldTransform(), cb, 0);
            // Keeps the nearest hit, whatever order the colliders are visited in.
            if (!cb.hasHit() || cb.m_closestHitFraction >= frac) return;
            Vector3 n = Math::SafeNormalize(FromBt(cb.m_hitNormalWorld));
            if (glm::dot(n, dir) > 0) n = -n;
            // A capsule resting on a floor would otherwise get a hit near fraction 0 for a
            // sideways move and stick. Mesh shapes are not convex, so the distance test cannot
            // take them.
            if (cb.m_closestHitFraction * len < skin && c->Shape() != ColliderShape::Mesh) {
                // Touching at the start: the contact normal tells whether this move goes into it.
                btVector3 nb;
                float d = ConvexDistance(&shape, tf, static_cast<const btConvexShape*>(c->_shape.get()),
                                         c->_object->getWorldTransform(), &nb);
                if (d < BT_LARGE_FLOAT) {
                    Vector3 away = Math::SafeNormalize(FromBt(nb));
                    if (glm::dot(away, dir) >= -1e-4f) return;
                    n = away;
                }
            }
            frac = cb.m_closestHitFraction;
            normal = n;
            hitCollider = c;
            hit = true;
        });
        return hit;
    };

    Vector3 pos = w.center;
    // Taken before the push-out, so that the correction is part of the final displacement.
    const Vector3 start = pos;
    // Out of anything that moved into the capsule since the last move.
    for (int iter = 0; iter < 4; ++iter) {
        bool pushed = false;
        Bounds box = capsuleBounds(pos);
        btTransform tr = MakeTransform(pos, rot);
        _impl->ForEachInBox(_broadphase.get(), box, [&](Collider* c) {
            if (!accept(c) || c->Shape() == ColliderShape::Mesh || !c->_world.bounds.Intersects(box)) return;
            btVector3 nb;
            float d = ConvexDistance(&shape, tr, static_cast<const btConvexShape*>(c->_shape.get()),
                                     c->_object->getWorldTransform(), &nb);
            if (d < 0 && d > -BT_LARGE_FLOAT) {
                // Half a skin is added to end clear of the surface: 0.05 deep with skin 0.01 moves
                // it 0.055. The transform is rebuilt so that the next collider is tested from the
                // corrected place, and another pass follows because one push may cause a new
                // overlap.
                pos += Math::SafeNormalize(FromBt(nb)) * (-d + skin * 0.5f);
                tr = MakeTransform(pos, rot);
                pushed = true;
            }
        });
        if (!pushed) break;
    }

    Vector3 horizontal(delta.x, 0, delta.z);
    float vertical = delta.y;
    bool walking = !Math::IsNearlyZero(horizontal, 1e-12f);
    const Vector3 from = pos;

    // One try of the move from `from`: up by the step height (to climb ledges) and any upward
    // part, then sideways sliding along what blocks, then down again. Returns false when a
    // step up ended on something too steep to stand on (the try without the step is better).
    Rigidbody* pushed = nullptr;
    auto attempt = [&](float stepUp, Vector3& out, std::uint8_t& flags) {
        flags = CollisionNone;
        pushed = nullptr;
        out = from;
        float upDist = stepUp + std::max(vertical, 0.0f);
        float climbed = 0;
        if (upDist > 0) {
            float f;
            Vector3 n;
            if (sweep(out, up * upDist, f, n)) {
                climbed = std::max(0.0f, f * upDist - skin);
                // A ceiling met by the step alone is not reported, since the caller asked for no
                // upward move.
                if (vertical > 0) flags |= CollisionAbove;
            } else {
                climbed = upDist;
            }
            out += up * climbed;
        }
        // Only the step's share is taken back on the way down: step 0.3 and rise 0.2 sweep up 0.5,
        // stepped is 0.3, and the rise of 0.2 remains.
        float stepped = std::min(climbed, stepUp);

        Vector3 remaining = horizontal;
        for (int iter = 0; iter < 4 && !Math::IsNearlyZero(remaining, 1e-12f); ++iter) {
            float len = Math::Magnitude(remaining);
            float f;
            Vector3 n;
            if (!sweep(out, remaining, f, n)) {
                out += remaining;
                break;
            }
            Vector3 dir = remaining / len;
            if (hitCollider && hitCollider->_body && !hitCollider->_body->_kinematic) pushed = hitCollider->_body;
            // Stops a skin short of the surface: a hit at 0.5 of a 0.2 move with skin 0.01
            // advances 0.09 and leaves 0.11 to slide.
            float advance = std::max(0.0f, f * len - skin);
            out += dir * advance;
            Vector3 rest = dir * (len - advance);
            if (n.y >= slopeCos && n.y > 1e-3f) {
                rest -= n * glm::dot(rest, n);  // a walkable slope: along it, uphill included
            } else {
                flags |= CollisionSides;
                // Too steep to walk: the normal is flattened so that sliding cannot carry the
                // capsule up the slope. A normal with no horizontal part gives nothing to slide
                // along, so the sideways move ends.
                Vector3 wall = Math::SafeNormalize(Vector3(n.x, 0, n.z));
                if (Math::IsNearlyZero(wall)) break;
                rest -= wall * glm::dot(rest, wall);
                rest.y = 0;
            }
            remaining = rest;
        }

        // Down: back from the step, any downward part of the move, and (when not rising) onto
        // ground within the step height, so that walking down stairs and slopes keeps contact.
        float downDist = stepped + std::max(-vertical, 0.0f);
        // After a full step of 0.3 with skin 0.01 and no vertical move, the sweep reaches 0.3 +
        // 0.31 = 0.61 down. The extra 0.31 is used only when walkable ground is found; over a drop
        // the capsule descends by downDist alone. A rising move gets no snap, or a jump would be
        // pulled back to the floor.
        float snap = vertical <= 0 ? cc.StepOffset() + skin : 0;
        float total = downDist + snap;
        if (total > 0) {
            float f;
            Vector3 n;
            if (sweep(out, -up * total, f, n)) {
                float drop = std::max(0.0f, f * total - skin);
                if (n.y >= slopeCos) {
                    out -= up * drop;
                    flags |= CollisionBelow;
                } else {
                    out -= up * std::min(drop, downDist);
                    flags |= CollisionSides;
                    if (stepped > 0) return false;
                }
            } else {
                out -= up * downDist;
            }
        }
        return true;
    };

    std::uint8_t flags;
    // The second try starts from the same place and resets the position, flags and pushed body, so
    // nothing of the failed step survives. Without a step, stepped is 0 and the try cannot be
    // rejected.
    if (!attempt(walking ? cc.StepOffset() : 0, pos, flags)) attempt(0, pos, flags);

    Vector3 moved = pos - start;
    if (!Math::IsNearlyZero(moved, 1e-14f)) {
        // Applied as an offset because pos is the capsule's centre, which may differ from the
        // node's position.
        self.SetPosition(self.Position() + moved);
        UpdateColliderPose(&cc);
    }
    if (pushed && cc.PushPower() > 0) {
        Vector3 dir = Math::SafeNormalize(horizontal);
        Vector3 v = pushed->Velocity();
        // Replaces the horizontal velocity, so repeated contact does not build up speed; the
        // body's vertical velocity is kept.
        pushed->SetVelocity({dir.x * cc.PushPower(), v.y, dir.z * cc.PushPower()});
    }
    return flags;
}

}  // namespace gr
