// The physics world: setup, filtering, registration, keeping Bullet in step with the nodes,
// and the fixed step.
#include "engine/physics/PhysicsWorldParts.h"

namespace gr {

namespace {

// Pairs of colliders are tested by this code after the step, never by Bullet's narrow phase.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // A skipped pair stays in the broadphase cache but gets no algorithm or contact manifold; a
    // pair with a body in it goes on to Bullet's default handling.
    if (a->getUserIndex() == kColliderObject && b->getUserIndex() == kColliderObject) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

}  // namespace

// --- construction --------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : _world(world), _impl(std::make_unique<Impl>()) {
    // All bits set: all layers touch. Bit b of row a always equals bit a of row b, which lets
    // PairAllowed look at one side only.
    _matrix.fill(~0u);
    // Bullet keeps pools of 4096 contact manifolds and 4096 collision algorithms by default, some
    // 4.4 MB written through at creation. Pairs of colliders never reach its narrow phase (see
    // NearCallback), and the queries and rigid bodies of a whole run hold a handful at a time;
    // past the pools Bullet takes them from the heap, so nothing plays differently.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 256;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    _config = std::make_unique<btDefaultCollisionConfiguration>(pools);
    _dispatcher = std::make_unique<btCollisionDispatcher>(_config.get());
    _dispatcher->setNearCallback(&NearCallback);
    _broadphase = std::make_unique<btDbvtBroadphase>();
    _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    // Bullet keeps raw pointers to these four parts and owns none of them, so they are created
    // first and must outlive it.
    _dynamics = std::make_unique<btDiscreteDynamicsWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(), _config.get());
    _dynamics->setGravity(ToBt(_gravity));
    _dynamics->setForceUpdateAllAabbs(false);
    // The owner is set before any object is added, because adding one can already run the filter.
    _impl->filter.owner = this;
    _dynamics->getPairCache()->setOverlapFilterCallback(&_impl->filter);
}

PhysicsWorld::~PhysicsWorld() {
    // Colliders and bodies are still alive here and keep their Bullet objects, so each is taken
    // out and loses its pointers into this world.
    for (Collider* c : _colliders) {
        _dynamics->removeCollisionObject(c->_object.get());
        c->_physics = nullptr;
        c->_body = nullptr;
    }
    for (Rigidbody* b : _bodies) {
        if (b->_inDynamics) _dynamics->removeRigidBody(b->_body.get());
        b->_inDynamics = false;
        b->_physics = nullptr;
        b->_colliders.clear();
        b->_children.clear();
    }
    // Reverse order of creation: the dynamics world uses the broadphase and dispatcher while it
    // goes, and the dispatcher uses pools that belong to the configuration.
    _dynamics.reset();
    _solver.reset();
    _broadphase.reset();
    _dispatcher.reset();
    _config.reset();
}

void PhysicsWorld::SetGravity(const Vector3& g) {
    _gravity = g;
    _dynamics->setGravity(ToBt(g));
    // Bullet passes a new gravity to awake bodies only. Sleeping ones get it here and are woken,
    // or they would hang where they rest. Bodies not yet added receive it from addRigidBody.
    for (Rigidbody* b : _bodies)
        if (b->_inDynamics && b->_useGravity && !b->_kinematic) {
            b->_body->setGravity(ToBt(g));
            b->_body->activate(true);
        }
}

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount) {
        Log::Error("IgnoreLayerCollision: layers must be 0..31 (got {} and {})", layer1, layer2);
        return;
    }
    // Both rows change together to stay symmetric: ignoring 3 and 5 clears bit 5 of row 3 and bit
    // 3 of row 5. The old rows are kept so that a call without effect skips the costly
    // refiltering.
    std::uint32_t before1 = _matrix[layer1], before2 = _matrix[layer2];
    if (ignore) {
        _matrix[layer1] &= ~(1u << layer2);
        _matrix[layer2] &= ~(1u << layer1);
    } else {
        _matrix[layer1] |= 1u << layer2;
        _matrix[layer2] |= 1u << layer1;
    }
    if (before1 == _matrix[layer1] && before2 == _matrix[layer2]) return;
    // Existing broadphase pairs were filtered with the old matrix: filter everything again.
    for (Collider* c : _colliders) Refilter(c->_object.get());
    // Bodies cache matrix rows in _collideMask; the rebuild at the next sync computes it anew and
    // adds the body again, which refilters its pairs.
    for (Rigidbody* b : _bodies) b->_dirty = true;
    _anyShapeDirty = true;
}

// --- filtering -----------------------------------------------------------------------------

bool PhysicsWorld::PairAllowed(const btCollisionObject* oa, const btCollisionObject* ob) const {
    Collider* ca = AsCollider(oa);
    Collider* cb = AsCollider(ob);
    Rigidbody* ra = AsBody(oa);
    Rigidbody* rb = AsBody(ob);
    if (ca && cb) {
        // Solid contact runs through the bodies' compound shapes, so a pair of colliders matters
        // only when one of them is a trigger.
        if (!ca->_trigger && !cb->_trigger) return false;
        if (!LayersCollide(ca->_layer, cb->_layer)) return false;
        // Parts of one body, or of one node without a body, never touch each other.
        const void* ownerA = ca->_body ? static_cast<const void*>(ca->_body) : static_cast<const void*>(ca->GetNode());
        const void* ownerB = cb->_body ? static_cast<const void*>(cb->_body) : static_cast<const void*>(cb->GetNode());
        // Without a body the owner is the node itself: two colliders on one node are the same
        // owner, but one on a child node counts as another.
        return ownerA != ownerB;
    }
    if (ra && rb) {
        if (ra->_kinematic && rb->_kinematic) return false;
        // The mask joins the matrix rows of all solid parts, so this says only that some part of
        // one may touch some part of the other. A body without parts has zero bits and meets
        // nothing.
        return (ra->_collideMask & rb->_layerBits) != 0;
    }
    Rigidbody* r = ra ? ra : rb;
    Collider* c = ca ? ca : cb;
    if (!r || !c) return false;
    // A body meets static solid colliders; its own colliders and triggers are handled apart.
    if (r->_kinematic || c->_body || c->_trigger) return false;
    return ((r->_collideMask >> c->_layer) & 1u) != 0;
}

void PhysicsWorld::Refilter(btCollisionObject* o) {
    // An object outside the broadphase has no pairs yet; it is filtered when it is added.
    if (!o || !o->getBroadphaseHandle()) return;
    if (Collider* c = AsCollider(o)) c->_changedRun = _pairRun;
    // Taking an object out and putting it back drops its pairs and runs them through the filter
    // again. Bodies need addRigidBody, which also enters them in Bullet's list of moving bodies
    // and sets their gravity.
    if (auto* body = btRigidBody::upcast(o)) {
        _dynamics->removeRigidBody(body);
        _dynamics->addRigidBody(body, 1, -1);
    } else {
        _dynamics->removeCollisionObject(o);
        _dynamics->addCollisionObject(o, 1, -1);
    }
}

bool PhysicsWorld::Queryable(const Collider* c, int layerMask, QueryTriggerInteraction q) const {
    // The cast makes the shift a logical one for negative masks such as kAllLayers. With mask 8 (1
    // << 3), a collider on layer 3 gives 1 and passes, while layer 2 gives 2, whose lowest bit is
    // 0.
    if (!((static_cast<std::uint32_t>(layerMask) >> (c->_layer & 31)) & 1u)) return false;
    if (c->_trigger) {
        // Collide passes both tests, so it reports triggers whatever the global setting is. Solid
        // colliders do not look at q at all.
        if (q == QueryTriggerInteraction::Ignore) return false;
        if (q == QueryTriggerInteraction::UseGlobal && !_queriesHitTriggers) return false;
    }
    return true;
}

// --- registration --------------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider* c) {
    c->_physics = this;
    ++c->_epoch;
    c->_layer = c->node().Layer() & 31;
    // A sorted insert keeps _colliders in IdLess order, however often and in whatever order
    // colliders are enabled.
    auto it = std::lower_bound(_colliders.begin(), _colliders.end(), c, IdLess);
    _colliders.insert(it, c);
    // These lists are in order of arrival, not sorted. Removal looks in the list named by _layer,
    // so the field and the list must change together.
    _byLayer[c->_layer].push_back(c);
    // The object survives RemoveCollider, so a collider that is enabled again reuses it.
    if (!c->_object) {
        c->_object = std::make_unique<btCollisionObject>();
        c->_object->setUserIndex(kColliderObject);
        c->_object->setUserPointer(c);
    }
    // The shape comes first because the pose update scales or replaces it. The object is not in
    // the broadphase yet, so its bounds there are made by the add at the end.
    BuildShape(c);
    UpdateColliderPose(c);
    c->_body = nullptr;
    // The nearest body above; a body enabled later finds it again.
    for (Node* n = c->GetNode(); n && !c->_body; n = n->Parent())
        for (auto& comp : n->Components())
            if (auto* b = dynamic_cast<Rigidbody*>(comp.get()); b && !b->IsDestroyed() && b->InWorld()) {
                c->_body = b;
                break;
            }
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c->_trigger || c->_body) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c->_object->setCollisionFlags(flags);
    // Bullet skips sleeping objects when it refreshes bounds in a step (see
    // setForceUpdateAllAabbs), so a collider costs nothing there; UpdateColliderPose refreshes
    // them when the node moves.
    c->_object->setActivationState(ISLAND_SLEEPING);
    if (c->_body) {
        auto& list = c->_body->_colliders;
        list.insert(std::lower_bound(list.begin(), list.end(), c, IdLess), c);
        c->_body->_dirty = true;
        _anyShapeDirty = true;
    }
    // Added last: the filter runs at once and reads the layer, trigger flag and body set above.
    _dynamics->addCollisionObject(c->_object.get(), 1, -1);
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    if (c->_physics != this) return;
    _dynamics->removeCollisionObject(c->_object.get());
    std::erase(_colliders, c);
    std::erase(_byLayer[c->_layer], c);
    if (c->_body) {
        std::erase(c->_body->_colliders, c);
        // The rebuild at the next sync takes this collider's shape out of the body's compound.
        c->_body->_dirty = true;
        _anyShapeDirty = true;
        c->_body = nullptr;
    }
    c->_physics = nullptr;
    c->_compoundIndex = -1;
    std::erase_if(_contacts, [&](const Contact& k) { return k.a == c || k.b == c; });
    // Leaving while inside: the other side hears it now (if it heard the enter); this side hears
    // nothing more.
    std::vector<Collider*> others;
    for (auto it = _pairs.begin(); it != _pairs.end();) {
        if (it->a == c || it->b == c) {
            // If c is side a, the other side is b and kHeardB decides; if c is side b, it is
            // kHeardA. Receivers are only collected here, so that _pairs is not being walked while
            // SendTrigger runs.
            if (it->heard & (it->a == c ? kHeardB : kHeardA)) others.push_back(it->a == c ? it->b : it->a);
            it = _pairs.erase(it);
        } else {
            ++it;
        }
    }
    // A world being shut down tells nobody: everything is going away together.
    if (_world.IsQuitting() || _world.IsTearingDown()) return;
    for (Collider* other : others)
        if (other->_physics == this) SendTrigger(other, c, 2);
}

void PhysicsWorld::ColliderChanged(Collider* c) {
    // Only flags are set, so several changes before the next sync cost one rebuild.
    c->_shapeDirty = true;
    _anyShapeDirty = true;
}

void PhysicsWorld::AddBody(Rigidbody* b) {
    b->_physics = this;
    auto it = std::lower_bound(_bodies.begin(), _bodies.end(), b,
                               [](const Rigidbody* x, const Rigidbody* y) { return x->InstanceId() < y->InstanceId(); });
    _bodies.insert(it, b);
    b->_dirty = true;
    // Nothing reaches Bullet yet. The next sync gives the body the colliders at and below its
    // node, then RebuildBody creates and adds the Bullet body.
    _structureDirty = true;
}

void PhysicsWorld::RemoveBody(Rigidbody* b) {
    if (b->_physics != this) return;
    if (b->_inDynamics) {
        // The velocities are saved because RebuildBody sets them again if the body comes back.
        b->_velocity = FromBt(b->_body->getLinearVelocity());
        b->_angularVelocity = FromBt(b->_body->getAngularVelocity());
        _dynamics->removeRigidBody(b->_body.get());
        b->_inDynamics = false;
    }
    std::erase(_bodies, b);
    b->_physics = nullptr;
    // Its colliders stay where they are, static or with the next body above.
    std::vector<Collider*> colliders = b->_colliders;
    // The loop uses a copy, since SetColliderBody erases from the body's own list. A body further
    // up is found by ResolveBodies at the next sync.
    for (Collider* c : colliders) SetColliderBody(c, nullptr);
    b->_colliders.clear();
    b->_children.clear();
    _structureDirty = true;
}

void PhysicsWorld::BodyChanged(Rigidbody* b) {
    b->_dirty = true;
    _anyShapeDirty = true;
}

// --- keeping Bullet in step with the nodes ---------------------------------------------------

void PhysicsWorld::BuildShape(Collider* c) {
    c->_shapeDirty = false;
    switch (c->Shape()) {
        case ColliderShape::Box:
            c->_shape = std::make_unique<btBoxShape>(ToBt(glm::max(c->_size * 0.5f, Vector3(1e-4f))));
            break;
        case ColliderShape::Sphere: c->_shape = std::make_unique<btSphereShape>(std::max(c->_radius, 1e-4f)); break;
        // A placeholder: the sizes of -1 set below make UpdateColliderPose replace it with a
        // capsule of the right axis and size.
        case ColliderShape::Capsule: c->_shape = std::make_unique<btCapsuleShape>(1.0f, 1.0f); break;
        case ColliderShape::Mesh: {
            auto* m = static_cast<MeshCollider*>(c);
            // The wrapper adds a scale per collider around the shared triangle tree, so a scaled
            // node needs no new tree.
            if (m->_meshShape) c->_shape = std::make_unique<btScaledBvhTriangleMeshShape>(m->_meshShape.get(), btVector3(1, 1, 1));
            else c->_shape = std::make_unique<btEmptyShape>();
            break;
        }
    }
    c->_world.radius = -1;
    c->_world.halfHeight = -1;  // capsule: rebuild its Bullet shape at the next pose update
    if (c->_object) {
        // The old shape was freed by the assignment above, so the object must get the new one now;
        // pairs also drop algorithms that were made for the old shape.
        c->_object->setCollisionShape(c->_shape.get());
        if (c->_object->getBroadphaseHandle())
            _broadphase->getOverlappingPairCache()->cleanProxyFromPairs(c->_object->getBroadphaseHandle(), _dispatcher.get());
    }
    if (c->_body) c->_body->_dirty = true;
    c->_poseVersion = 0;
}

void PhysicsWorld::UpdateColliderPose(Collider* c) {
    Node& n = c->node();
    Collider::WorldShape& w = c->_world;
    // A mirrored node has negative scale, but sizes must stay positive.
    Vector3 s = glm::abs(n.LossyScale());
    Quaternion rot = c->_upright ? Math::kIdentity : n.Rotation();
    w.rotation = rot;
    w.center = n.TransformPoint(c->_center);
    btTransform tr = MakeTransform(w.center, rot);
    switch (c->Shape()) {
        case ColliderShape::Box: {
            w.halfExtents = c->_size * 0.5f * s;
            c->_shape->setLocalScaling(ToBt(glm::max(s, Vector3(1e-4f))));
            glm::mat3 m = glm::mat3_cast(rot);
            Vector3 ext(0);
            // Each box axis adds its share to the world bounds. A box of half extents (1, 1, 1)
            // turned 45 degrees about z gets x and y extents of 0.707 + 0.707 = 1.414, and z stays
            // 1.
            for (int i = 0; i < 3; ++i) ext += glm::abs(m[i]) * w.halfExtents[i];
            w.bounds = Bounds::FromMinMax(w.center - ext, w.center + ext);
            break;
        }
        case ColliderShape::Sphere: {
            // A sphere cannot become an ellipsoid, so the largest scale wins: radius 0.5 under
            // scale (1, 2, 3) becomes 1.5.
            w.radius = c->_radius * MaxComponent(s);
            static_cast<btSphereShape*>(c->_shape.get())->setUnscaledRadius(std::max(w.radius, 1e-4f));
            w.bounds = Bounds::FromMinMax(w.center - Vector3(w.radius), w.center + Vector3(w.radius));
            break;
        }
        case ColliderShape::Capsule: {
            int axis = c->_direction;
            // The radius follows the larger scale across the axis, and the half height is never
            // below it, so a short capsule becomes a sphere. With radius 0.5, height 2, axis y and
            // scale (1, 2, 1), r is 0.5, half is 2, and p0 and p1 lie 1.5 from the center.
            float r = c->_radius * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            float half = std::max(c->_height * s[axis] * 0.5f, r);
            Vector3 localAxis(0);
            localAxis[axis] = 1;
            Vector3 dir = rot * localAxis;
            w.p0 = w.center - dir * (half - r);
            w.p1 = w.center + dir * (half - r);
            if (std::abs(r - w.radius) > 1e-6f || std::abs(half - w.halfHeight) > 1e-6f) {
                // Bullet's capsule keeps its size at construction: a new size is a new shape.
                w.radius = r;
                w.halfHeight = half;
                std::unique_ptr<btCollisionShape> shape;
                float rr = std::max(r, 1e-4f), hh = 2 * (half - r);
                if (axis == 0) shape = std::make_unique<btCapsuleShapeX>(rr, hh);
                else if (axis == 2) shape = std::make_unique<btCapsuleShapeZ>(rr, hh);
                else shape = std::make_unique<btCapsuleShape>(rr, hh);
                c->_object->setCollisionShape(shape.get());
                if (c->_object->getBroadphaseHandle())
                    _broadphase->getOverlappingPairCache()->cleanProxyFromPairs(c->_object->getBroadphaseHandle(), _dispatcher.get());
                if (c->_body) {
                    c->_body->_dirty = true;  // its compound still points at the old shape
                    _anyShapeDirty = true;
                }
                // The old shape is freed only here, after the object has been pointed at the new
                // one.
                c->_shape = std::move(shape);
            }
            w.bounds = Bounds::FromMinMax(glm::min(w.p0, w.p1) - Vector3(r), glm::max(w.p0, w.p1) + Vector3(r));
            break;
        }
        case ColliderShape::Mesh: {
            w.position = n.Position();
            // The signed scale is kept, unlike for the other shapes, so a mirrored node mirrors
            // its mesh.
            w.scale = n.LossyScale();
            tr = MakeTransform(w.position, rot);
            c->_shape->setLocalScaling(ToBt(w.scale));
            btVector3 mn, mx;
            c->_shape->getAabb(tr, mn, mx);
            w.bounds = Bounds::FromMinMax(FromBt(mn), FromBt(mx));
            break;
        }
    }
    c->_object->setWorldTransform(tr);
    if (c->_object->getBroadphaseHandle()) _dynamics->updateSingleAabb(c->_object.get());
    c->_poseVersion = n.PoseVersion();
    c->_changedRun = _pairRun;
}

void PhysicsWorld::ResolveBodies() {
    _structureDirty = false;
    for (Collider* c : _colliders) {
        Rigidbody* found = nullptr;
        for (Node* n = c->GetNode(); n && !found; n = n->Parent())
            for (auto& comp : n->Components())
                if (auto* b = dynamic_cast<Rigidbody*>(comp.get()); b && !b->IsDestroyed() && b->_physics == this) {
                    found = b;
                    break;
                }
        // Only real changes go through, because SetColliderBody takes the collider out of the
        // broadphase and adds it again.
        if (found != c->_body) SetColliderBody(c, found);
    }
}

void PhysicsWorld::SetColliderBody(Collider* c, Rigidbody* body) {
    if (c->_body) {
        std::erase(c->_body->_colliders, c);
        c->_body->_dirty = true;
    }
    c->_body = body;
    // The collider is in no compound until its new body is rebuilt.
    c->_compoundIndex = -1;
    if (body) {
        auto& list = body->_colliders;
        list.insert(std::lower_bound(list.begin(), list.end(), c, IdLess), c);
        body->_dirty = true;
    }
    // Static solid colliders are what bodies bounce off; the rest only report.
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c->_trigger || c->_body) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c->_object->setCollisionFlags(flags);
    // The owner decides which pairs PairAllowed accepts, so the old pairs no longer hold.
    Refilter(c->_object.get());
    _anyShapeDirty = true;
}

void PhysicsWorld::RebuildBody(Rigidbody* b) {
    b->_dirty = false;
    Node& n = b->node();
    bool wasIn = b->_inDynamics;
    if (!b->_body) {
        btRigidBody::btRigidBodyConstructionInfo info(b->_mass, nullptr, nullptr);
        b->_body = std::make_unique<btRigidBody>(info);
        b->_body->setUserIndex(kBodyObject);
        b->_body->setUserPointer(b);
    }
    btRigidBody* body = b->_body.get();
    // The flag still shows the state before this rebuild. A body that was kinematic keeps its
    // stored velocity instead of taking over Bullet's value.
    if (wasIn && !(body->getCollisionFlags() & btCollisionObject::CF_KINEMATIC_OBJECT)) {
        b->_velocity = FromBt(body->getLinearVelocity());
        b->_angularVelocity = FromBt(body->getAngularVelocity());
    }
    if (wasIn) {
        // Shape, mass and flags are changed while the body is outside the world; it is added again
        // at the end, when all are set.
        _dynamics->removeRigidBody(body);
        b->_inDynamics = false;
    }
    b->_children.clear();
    b->_layerBits = 0;
    b->_collideMask = 0;
    // Solid colliders make the body's shape; a mesh only on a kinematic body.
    float volume = 0;
    Vector3 weighted(0);
    for (Collider* c : b->_colliders) {
        c->_compoundIndex = -1;
        if (c->_trigger) continue;
        if (c->Shape() == ColliderShape::Mesh && !b->_kinematic) continue;
        if (c->node().PoseVersion() != c->_poseVersion) UpdateColliderPose(c);
        b->_children.push_back(c);
        b->_layerBits |= 1u << c->_layer;
        b->_collideMask |= _matrix[c->_layer];
        const auto& w = c->_world;
        // The small start value gives flat colliders and meshes some weight and keeps the division
        // below away from zero.
        float v = 1e-6f;
        switch (c->Shape()) {
            case ColliderShape::Box: v += 8 * w.halfExtents.x * w.halfExtents.y * w.halfExtents.z; break;
            case ColliderShape::Sphere: v += 4.18879f * w.radius * w.radius * w.radius; break;
            case ColliderShape::Capsule:
                v += 4.18879f * w.radius * w.radius * w.radius + Math::kPi * w.radius * w.radius * Math::Distance(w.p0, w.p1);
                break;
            case ColliderShape::Mesh: break;
        }
        volume += v;
        weighted += n.InverseTransformPoint(w.center) * v;
    }
    // The center of mass is the average of the collider centers weighted by volume, in node space:
    // a box of volume 8 at x = 0 and one of volume 1 at x = 4.5 give x = 0.5.
    if (!b->_customCom) b->_com = volume > 0 ? weighted / volume : Vector3(0);
    Vector3 nodePos = n.Position();
    Quaternion nodeRot = n.Rotation();
    Vector3 worldCom = n.TransformPoint(b->_com);
    // Rotation is taken out but scale stays in, so position + rotation * offset gives the world
    // center of mass without the scale: with node scale 2, a _com of (1, 0, 0) gives an offset of
    // (2, 0, 0).
    b->_comOffset = glm::inverse(nodeRot) * (worldCom - nodePos);
    btTransform bodyTr = MakeTransform(worldCom, nodeRot);
    btTransform invBody = bodyTr.inverse();

    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b->_children.size()));
    for (std::size_t i = 0; i < b->_children.size(); ++i) {
        Collider* c = b->_children[i];
        // A Bullet body has its origin at the center of mass, so child poses are stored relative
        // to that and not to the node.
        compound->addChildShape(invBody * c->_object->getWorldTransform(), c->_shape.get());
        c->_compoundIndex = static_cast<int>(i);
    }
    body->setCollisionShape(compound.get());
    b->_compound = std::move(compound);

    int flags = body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b->_kinematic) {
        body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Zero mass means unmovable to Bullet: the body pushes others but is not pushed.
        body->setMassProps(0, btVector3(0, 0, 0));
        body->setActivationState(DISABLE_DEACTIVATION);
    } else {
        body->setCollisionFlags(flags);
        btVector3 inertia(0, 0, 0);
        float mass = std::max(b->_mass, 1e-4f);
        // An empty compound has no extent to derive inertia from, so a body without solid
        // colliders gets a tenth of its mass on each axis and can still be turned.
        if (!b->_children.empty()) b->_compound->calculateLocalInertia(mass, inertia);
        else inertia = btVector3(mass, mass, mass) * 0.1f;
        body->setMassProps(mass, inertia);
        // Forced, because the plain setter does not leave DISABLE_DEACTIVATION, the state of a
        // body that was kinematic.
        body->forceActivationState(ACTIVE_TAG);
        body->setDeactivationTime(0);
    }
    // FixedStep applies drag itself, so Bullet's damping must stay off or it would count twice.
    body->setDamping(0, 0);
    int bflags = body->getFlags();
    // This must be set before addRigidBody, which hands out world gravity according to this flag.
    if (b->_useGravity && !b->_kinematic) body->setFlags(bflags & ~BT_DISABLE_WORLD_GRAVITY);
    else {
        body->setFlags(bflags | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
    }
    body->setWorldTransform(bodyTr);
    body->setInterpolationWorldTransform(bodyTr);
    // The world inertia depends on both the new mass properties and the rotation just set.
    body->updateInertiaTensor();
    if (b->_kinematic) {
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
    } else {
        body->setLinearVelocity(ToBt(b->_velocity));
        body->setAngularVelocity(ToBt(b->_angularVelocity));
    }
    _dynamics->addRigidBody(body, 1, -1);
    b->_inDynamics = true;
    b->_poseVersion = n.PoseVersion();
}

void PhysicsWorld::SyncIfNeeded() {
    // Comparing a few flags and global counters makes a query cheap when nothing has moved.
    if (_structureDirty || _anyShapeDirty || Node::AnyPoseVersion() != _syncedPoseVersion ||
        Node::AnyHierarchyVersion() != _syncedHierarchyVersion)
        SyncTransforms();
}

void PhysicsWorld::SyncTransforms() {
    if (Node::AnyHierarchyVersion() != _syncedHierarchyVersion) {
        _syncedHierarchyVersion = Node::AnyHierarchyVersion();
        _structureDirty = true;
    }
    if (_structureDirty) ResolveBodies();
    // Cleared after ResolveBodies, which sets it through SetColliderBody; the loops below deal
    // with the dirty colliders and bodies it stands for.
    _anyShapeDirty = false;
    // Colliders go before bodies, because the body loop reads their new world transforms and the
    // dirty marks they leave.
    for (Collider* c : _colliders) {
        if (c->_shapeDirty) BuildShape(c);
        int layer = c->node().Layer() & 31;
        if (layer != c->_layer) {
            // The erase needs the old layer and Refilter the new one, so _layer changes between
            // them.
            std::erase(_byLayer[c->_layer], c);
            _byLayer[layer].push_back(c);
            c->_layer = layer;
            Refilter(c->_object.get());
            if (c->_body) c->_body->_dirty = true;
        }
        if (c->node().PoseVersion() != c->_poseVersion) UpdateColliderPose(c);
    }
    for (Rigidbody* b : _bodies) {
        if (b->_dirty) {
            RebuildBody(b);
            continue;
        }
        Node& n = b->node();
        if (n.PoseVersion() == b->_poseVersion) continue;
        // The node was moved by the game: the body goes where the node is.
        Quaternion rot = n.Rotation();
        btTransform tr = MakeTransform(n.Position() + rot * b->_comOffset, rot);
        btRigidBody* body = b->_body.get();
        body->setWorldTransform(tr);
        if (!b->_kinematic) {
            // Matching both transforms makes this a jump without motion in between. A kinematic
            // body keeps its old one, from which Bullet derives the velocity it pushes others
            // with.
            body->setInterpolationWorldTransform(tr);
            body->activate(true);
        }
        _dynamics->updateSingleAabb(body);
        // Colliders on child nodes may have moved relative to the body.
        btTransform inv = tr.inverse();
        bool childMoved = false;
        for (Collider* c : b->_children) {
            // Colliders on the body's own node move rigidly with it, so their relative pose stays
            // the same.
            if (c->GetNode() == &n || c->_compoundIndex < 0) continue;
            btTransform rel = inv * c->_object->getWorldTransform();
            const btTransform& old = b->_compound->getChildTransform(c->_compoundIndex);
            // Tolerances of 0.0001 units and a tiny angle ignore rounding. The absolute value is
            // needed because q and -q are the same rotation.
            if ((rel.getOrigin() - old.getOrigin()).length2() > 1e-8f ||
                std::abs(rel.getRotation().dot(old.getRotation())) < 1 - 1e-6f) {
                // Passing false puts off the compound's bounds until all children are updated.
                b->_compound->updateChildTransform(c->_compoundIndex, rel, false);
                childMoved = true;
            }
        }
        if (childMoved) b->_compound->recalculateLocalAabb();
        b->_poseVersion = n.PoseVersion();
    }
    _syncedPoseVersion = Node::AnyPoseVersion();
}

void PhysicsWorld::WriteBackBodies() {
    for (Rigidbody* b : _bodies) {
        if (!b->_inDynamics) continue;
        Node& n = b->node();
        btRigidBody* body = b->_body.get();
        bool moved = b->_hasMovePosition || b->_hasMoveRotation;
        b->_hasMovePosition = b->_hasMoveRotation = false;
        // A kinematic node is written only after a requested move, a dynamic one only while awake.
        // The requests are cleared before this test, so each lasts one step.
        if (b->_kinematic ? !moved : !body->isActive()) continue;
        const btTransform& tr = body->getWorldTransform();
        Quaternion rot = glm::normalize(FromBt(tr.getRotation()));
        // Undoes the offset to the center of mass: a center at (0, 5, 0) with offset (0, 1, 0) and
        // no rotation puts the node at (0, 4, 0).
        n.SetPositionAndRotation(FromBt(tr.getOrigin()) - rot * b->_comOffset, rot);
        // Stamping the new version keeps the next sync from taking this write for a move by the
        // game.
        b->_poseVersion = n.PoseVersion();
    }
}

// --- the fixed step ----------------------------------------------------------------------------

void PhysicsWorld::FixedStep(float dt) {
    SyncIfNeeded();
    for (Rigidbody* b : _bodies) {
        if (!b->_inDynamics) continue;
        btRigidBody* body = b->_body.get();
        if (b->_hasMovePosition || b->_hasMoveRotation) {
            // A request may set only position or only rotation; the other part comes from the
            // node.
            Quaternion rot = b->_hasMoveRotation ? b->_moveRotation : b->node().Rotation();
            Vector3 pos = b->_hasMovePosition ? b->_movePosition : b->node().Position();
            btTransform tr = MakeTransform(pos + rot * b->_comOffset, rot);
            body->setWorldTransform(tr);
            if (!b->_kinematic) {
                body->setInterpolationWorldTransform(tr);
                body->activate(true);
            }
        }
        if (b->_kinematic) continue;
        if (auto* cf = b->node().GetComponent<ConstantForce>(); cf && cf->IsActiveAndEnabled()) {
            btMatrix3x3 basis = body->getWorldTransform().getBasis();
            btVector3 f = ToBt(cf->Force) + basis * ToBt(cf->RelativeForce);
            btVector3 t = ToBt(cf->Torque) + basis * ToBt(cf->RelativeTorque);
            // Zero vectors must not wake the body, or a node with an empty ConstantForce would
            // never sleep.
            if (!f.fuzzyZero() || !t.fuzzyZero()) {
                body->applyCentralForce(f);
                body->applyTorque(t);
                body->activate();
            }
        }
        if (!Math::IsNearlyZero(b->_pendingAngularVelocityChange)) {
            body->setAngularVelocity(body->getAngularVelocity() + ToBt(b->_pendingAngularVelocityChange));
            b->_pendingAngularVelocityChange = Vector3(0);
        }
        if (body->isActive()) {
            // Dividing instead of subtracting keeps the direction at any drag: drag 100 with dt
            // 0.02 leaves a third of the speed, where 1 - 2 would reverse it.
            if (b->_drag > 0) body->setLinearVelocity(body->getLinearVelocity() * (1.0f / (1.0f + b->_drag * dt)));
            if (b->_angularDrag > 0)
                body->setAngularVelocity(body->getAngularVelocity() * (1.0f / (1.0f + b->_angularDrag * dt)));
        }
    }
    // Zero substeps tells Bullet to take one step of exactly dt instead of cutting time into its
    // own steps.
    _dynamics->stepSimulation(dt, 0, dt);
    // The nodes take the results first, then the sync moves the colliders along, so that trigger
    // pairs are computed from the poses after the step.
    WriteBackBodies();
    SyncIfNeeded();
    ComputeTriggerPairs();
    DeliverTriggers();
    DeliverCollisions();
}

}  // namespace gr
