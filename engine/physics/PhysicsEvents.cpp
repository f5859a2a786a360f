// Trigger and contact events: which pairs entered, stayed or left after a step, and their
// callbacks.
#include "engine/physics/PhysicsWorldParts.h"

namespace gr {

// Rebuilds the set of overlapping trigger pairs from Bullet's broadphase and compares it with the
// previous set to fill _events and _eventKinds. It calls no callbacks; DeliverTriggers sends the
// events afterwards and needs _pairs to be the new set by then, because MarkHeard looks pairs up
// in it.
void PhysicsWorld::ComputeTriggerPairs() {
    _newPairs.clear();
    // A pair where neither side moved or changed since the last pass keeps its last answer
    // (static triggers over static props are most pairs, and cost nothing then).
    const std::uint64_t lastRun = _pairRun++;
    btBroadphasePairArray& pairs = _broadphase->getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        auto* oa = static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
        auto* ob = static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
        Collider* a = AsCollider(oa);
        Collider* b = AsCollider(ob);
        if (!a || !b || !PairAllowed(oa, ob)) continue;
        // Bullet may list the two proxies in either order. Ordering by id gives each pair one key,
        // which the sorting, searching and merging below depend on.
        if (IdLess(b, a)) std::swap(a, b);
        Pair pair{a, b, a->_epoch, b->_epoch};
        // lastRun is the counter's value on entry. If it is 8, two colliders stamped 7 or lower
        // take this shortcut, while a stamp of 8 on either side forces the full test. A pair
        // absent from the old list was not overlapping and stays out.
        if (a->_changedRun < lastRun && b->_changedRun < lastRun) {
            auto old = std::lower_bound(_pairs.begin(), _pairs.end(), pair, PairLess<Pair>);
            if (old != _pairs.end() && PairSame(*old, pair)) {
                pair.heard = old->heard;
                _newPairs.push_back(pair);
            }
            continue;
        }
        // Broadphase boxes can be looser than the shapes, so the cheap bounds test runs first and
        // spares most of the exact ones.
        if (!a->_world.bounds.Intersects(b->_world.bounds)) continue;
        if (!PrimOverlap(PrimOf(*a, a->_world, *a->_object, a->_shape.get()),
                         PrimOf(*b, b->_world, *b->_object, b->_shape.get())))
            continue;
        _newPairs.push_back(pair);
    }
    // The merge and the later binary searches need sorted input, and a pair listed twice would
    // send its event twice.
    std::sort(_newPairs.begin(), _newPairs.end(), PairLess<Pair>);
    _newPairs.erase(std::unique(_newPairs.begin(), _newPairs.end(), PairSame<Pair>), _newPairs.end());

    // Merge old and new (both sorted): stays, enters and exits in one pass, in pair order.
    _events.clear();
    _eventKinds.clear();
    std::size_t i = 0, j = 0;
    while (i < _pairs.size() || j < _newPairs.size()) {
        // Kinds are 0 for enter, 1 for stay and 2 for exit. If the old list holds pairs 1 and 2
        // and the new one 2 and 3, in sorted order, the result is exit 1, stay 2, enter 3.
        if (j >= _newPairs.size() || (i < _pairs.size() && PairLess(_pairs[i], _newPairs[j]))) {
            _events.push_back(_pairs[i++]);
            _eventKinds.push_back(2);
        } else if (i >= _pairs.size() || PairLess(_newPairs[j], _pairs[i])) {
            _events.push_back(_newPairs[j++]);
            _eventKinds.push_back(0);
        } else {
            // The record of who heard the enter has to move to the new entry, since the old list
            // is dropped; without it the later exit would reach nobody.
            _newPairs[j].heard = _pairs[i].heard;
            _events.push_back(_newPairs[j++]);
            _eventKinds.push_back(1);
            ++i;
        }
    }
    _pairs.swap(_newPairs);
}

void PhysicsWorld::DeliverTriggers() {
    if (_events.empty()) return;
    // Callbacks may add, remove or move colliders: the event list is this step's copy, and each
    // event is checked against the colliders' current state before it is sent.
    std::vector<Pair> events;
    std::vector<int> kinds;
    events.swap(_events);
    kinds.swap(_eventKinds);
    // An event counts for a collider only while it is in this world under the epoch recorded with
    // the pair. The check reads the collider itself, so it must stay allocated until delivery
    // ends.
    auto live = [&](Collider* c, std::uint32_t epoch) { return c->_physics == this && c->_epoch == epoch; };
    for (std::size_t k = 0; k < events.size(); ++k) {
        const Pair& p = events[k];
        int kind = kinds[k];
        // Each side is judged alone here, because the other one may be gone already and that can
        // be the very reason for the exit.
        if (kind == 2) {
            // A pair that stopped overlapping: each side still in the world that heard the enter.
            if (live(p.a, p.epochA) && (p.heard & kHeardA)) SendTrigger(p.a, p.b, 2);
            if (live(p.b, p.epochB) && (p.heard & kHeardB)) SendTrigger(p.b, p.a, 2);
            continue;
        }
        if (!live(p.a, p.epochA) || !live(p.b, p.epochB)) continue;
        // Marked before the call, so that the pair already counts as heard while this side's
        // callbacks run.
        if (kind == 0) MarkHeard(p, kHeardA);
        SendTrigger(p.a, p.b, kind);
        // The first side's callbacks may have removed either collider. The second side then gets
        // no enter and no mark, and so no exit later.
        if (!live(p.a, p.epochA) || !live(p.b, p.epochB)) continue;
        if (kind == 0) MarkHeard(p, kHeardB);
        SendTrigger(p.b, p.a, kind);
    }
    events.clear();
    kinds.clear();
    // Hands the emptied vectors back so that their capacity is reused, unless a callback has
    // queued new events meanwhile.
    if (_events.empty()) {
        _events.swap(events);
        _eventKinds.swap(kinds);
    }
}

void PhysicsWorld::MarkHeard(const Pair& p, std::uint8_t side) {
    // The event is a copy, so the flag has to be set on the stored pair. Matching epochs keep an
    // old event from marking a newer pair of the same colliders; with no match nothing happens.
    auto it = std::lower_bound(_pairs.begin(), _pairs.end(), p, PairLess<Pair>);
    if (it != _pairs.end() && PairSame(*it, p) && it->epochA == p.epochA && it->epochB == p.epochB) it->heard |= side;
}

void PhysicsWorld::SendTrigger(Collider* self, Collider* other, int kind) {
    // Components on the collider's node and on its body's node are both told. When these are one
    // node the second entry is cleared, or each component would be called twice.
    Node* nodes[2] = {self->GetNode(), self->_body ? self->_body->GetNode() : nullptr};
    if (nodes[1] == nodes[0]) nodes[1] = nullptr;
    std::uint32_t selfEpoch = self->_epoch, otherEpoch = other->_epoch;
    for (Node* n : nodes) {
        if (!n || n->IsDestroyed()) continue;
        // Indexing and rereading the size let a callback add components, which could invalidate
        // iterators.
        for (std::size_t i = 0; i < n->Components().size(); ++i) {
            Component* comp = n->Components()[i].get();
            if (comp->IsDestroyed() || !comp->HasStarted() || !comp->IsActiveAndEnabled()) continue;
            if (kind != 2 && (self->_physics != this || self->_epoch != selfEpoch || other->_physics != this ||
                              other->_epoch != otherEpoch))
                return;  // one side left during an earlier callback: no more enter or stay
            if (kind == 0) comp->OnTriggerEnter(*other);
            else if (kind == 1) comp->OnTriggerStay(*other);
            else comp->OnTriggerExit(*other);
        }
    }
}

// Reduces Bullet's manifolds to one contact per collider pair and reports those that were absent
// from the previous list. Lasting contacts update the list silently, and ended ones just drop out
// of it.
void PhysicsWorld::DeliverCollisions() {
    _newContacts.clear();
    int count = _dispatcher->getNumManifolds();
    for (int m = 0; m < count; ++m) {
        btPersistentManifold* man = _dispatcher->getManifoldByIndexInternal(m);
        int best = -1;
        // A manifold can hold points that are still apart. Only those within the slop count, and
        // the smallest distance, the deepest penetration, wins: -0.05 beats -0.02.
        float bestDist = kContactSlop;
        for (int p = 0; p < man->getNumContacts(); ++p)
            if (man->getContactPoint(p).getDistance() <= bestDist) {
                bestDist = man->getContactPoint(p).getDistance();
                best = p;
            }
        if (best < 0) continue;
        const btManifoldPoint& pt = man->getContactPoint(best);
        // A body made of several colliders is one Bullet object, so the contact's child index
        // tells which collider was touched. An index outside the list falls back to the first
        // child.
        auto side = [](const btCollisionObject* o, int index) -> Collider* {
            if (Collider* c = AsCollider(o)) return c;
            if (Rigidbody* b = AsBody(o)) {
                if (b->_children.empty()) return nullptr;
                if (index >= 0 && index < static_cast<int>(b->_children.size())) return b->_children[index];
                return b->_children.front();
            }
            return nullptr;
        };
        Collider* a = side(man->getBody0(), pt.m_index0);
        Collider* b = side(man->getBody1(), pt.m_index1);
        if (!a || !b || a == b) continue;
        Vector3 normalOnB = FromBt(pt.m_normalWorldOnB);  // points from b toward a
        // The normal has to turn with the swap to keep pointing from b toward a.
        if (IdLess(b, a)) {
            std::swap(a, b);
            normalOnB = -normalOnB;
        }
        _newContacts.push_back({a, b, a->_epoch, b->_epoch, FromBt(pt.getPositionWorldOnB()), normalOnB});
    }
    // Several manifolds can name the same pair; one contact survives, and which one is not
    // specified.
    std::sort(_newContacts.begin(), _newContacts.end(), PairLess<Contact>);
    _newContacts.erase(std::unique(_newContacts.begin(), _newContacts.end(), PairSame<Contact>), _newContacts.end());
    _contactEvents.clear();
    for (const Contact& k : _newContacts)
        if (!std::binary_search(_contacts.begin(), _contacts.end(), k, PairLess<Contact>)) _contactEvents.push_back(k);
    // Stored before any callback runs and before the early return, so the next call compares
    // against the full current set.
    _contacts.swap(_newContacts);
    if (_contactEvents.empty()) return;
    std::vector<Contact> events;
    events.swap(_contactEvents);
    // Colliders without a simulated body count as standing still. The velocity is read at
    // delivery, not when the contact was found.
    auto velocityOf = [](Collider* c) {
        return c->_body && c->_body->_inDynamics ? FromBt(c->_body->_body->getLinearVelocity()) : Vector3(0);
    };
    for (const Contact& k : events) {
        if (k.a->_physics != this || k.a->_epoch != k.epochA || k.b->_physics != this || k.b->_epoch != k.epochB) continue;
        // Each side sees the other's velocity relative to its own and a normal pointing toward
        // itself. If a rests and b moves at -3 along x, a receives -3 and b receives +3.
        Collision toA{k.b, k.b->_body, k.point, k.normalOnB, velocityOf(k.b) - velocityOf(k.a)};
        Collision toB{k.a, k.a->_body, k.point, -k.normalOnB, velocityOf(k.a) - velocityOf(k.b)};
        SendCollision(k.a, toA);
        if (k.b->_physics == this && k.a->_physics == this) SendCollision(k.b, toB);
    }
    if (_contactEvents.empty()) {
        events.clear();
        _contactEvents.swap(events);
    }
}

void PhysicsWorld::SendCollision(Collider* self, const Collision& c) {
    Node* nodes[2] = {self->GetNode(), self->_body ? self->_body->GetNode() : nullptr};
    if (nodes[1] == nodes[0]) nodes[1] = nullptr;
    for (Node* n : nodes) {
        if (!n || n->IsDestroyed()) continue;
        for (std::size_t i = 0; i < n->Components().size(); ++i) {
            Component* comp = n->Components()[i].get();
            if (comp->IsDestroyed() || !comp->HasStarted() || !comp->IsActiveAndEnabled()) continue;
            comp->OnCollisionEnter(c);
        }
    }
}

}  // namespace gr
