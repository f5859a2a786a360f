#pragma once
// Small physics worlds for tests: nodes with one collider each, and a component that records
// the trigger and collision callbacks it receives.
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace gr::test {

inline Node* BoxAt(World& world, const std::string& name, const Vector3& pos, const Vector3& size = Vector3(1),
                   int layer = 0, bool trigger = false, Node* parent = nullptr) {
    Node* n = world.CreateNode(name, parent);
    n->SetLayer(layer);
    n->SetPosition(pos);
    auto* b = n->AddComponent<BoxCollider>();
    b->SetSize(size);
    b->SetTrigger(trigger);
    return n;
}

inline Node* SphereAt(World& world, const std::string& name, const Vector3& pos, float radius, int layer = 0,
                      bool trigger = false, Node* parent = nullptr) {
    Node* n = world.CreateNode(name, parent);
    n->SetLayer(layer);
    n->SetPosition(pos);
    auto* s = n->AddComponent<SphereCollider>();
    s->SetRadius(radius);
    s->SetTrigger(trigger);
    return n;
}

// Records "Enter:<other>", "Stay:<other>", "Exit:<other>", "Hit:<other>" prefixed by its node name,
// and fails the test when the calls do not pair up: an enter while already inside, a stay or an
// exit without an enter before it. (A side that leaves hears no exit of its own.)
class TriggerRecorder : public Component {
public:
    explicit TriggerRecorder(CallLog* log) : _log(log) {}
    void OnTriggerEnter(Collider& other) override {
        if (!_inside.insert(&other).second) ADD_FAILURE() << node().Name() << ": a second enter from " << other.node().Name();
        _log->Add(node().Name() + ".Enter:" + other.node().Name());
    }
    void OnTriggerStay(Collider& other) override {
        if (!_inside.count(&other)) ADD_FAILURE() << node().Name() << ": a stay without an enter from " << other.node().Name();
        _log->Add(node().Name() + ".Stay:" + other.node().Name());
    }
    void OnTriggerExit(Collider& other) override {
        if (!_inside.erase(&other)) ADD_FAILURE() << node().Name() << ": an exit without an enter from " << other.node().Name();
        _log->Add(node().Name() + ".Exit:" + other.node().Name());
    }
    void OnCollisionEnter(const Collision& c) override { _log->Add(node().Name() + ".Hit:" + c.collider->node().Name()); }

private:
    CallLog* _log;
    std::set<const Collider*> _inside;
};

// One fixed step (the frame time is exactly the fixed step).
inline void FixedFrame(World& world, int frames = 1) { Step(world, frames, world.GetTime().fixedDeltaTime); }

}  // namespace gr::test
