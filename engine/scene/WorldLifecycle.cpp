// The world's activation and destruction of nodes and components.
//
// Invariants:
// - A node is active in the hierarchy when it and every ancestor are active, it is not being
//   built (a template or scene builder still running), and it is not dying. ActivateTree first
//   marks the whole subtree active, then runs Awake (once) and OnEnable depth first, so that an
//   Awake finds its active children; DeactivateTree marks the subtree inactive, then stops each
//   component's timed sequences and runs OnDisable.
// - OnEnable and OnDisable alternate: OnDisable runs only for a component whose OnEnable ran
//   (`_enableCalled`), OnDestroy only for one that had awoken. A dying component is never enabled.
// - Destroy marks the target dying before any callback, so a Destroy, SetActive or SetParent
//   made from inside its OnDisable or OnDestroy is ignored or refused. Then: OnDisable (for what
//   was enabled), OnDestroy (for what had awoken), and the object reads as destroyed (Refs empty,
//   lookups pass over it).
// - Memory is freed only in FreeDestroyed, at the end of the frame. Until then a destroyed
//   component keeps its slot in its node's list, so a loop over the list by index never skips
//   or revisits a component because of a Destroy made inside it; FreeDestroyed compacts the
//   lists, then frees components, then nodes, then scenes, and never while a list is walked.
#include "engine/scene/World.h"

#include "engine/core/Assert.h"

#include <algorithm>

namespace gr {

// --- activity --------------------------------------------------------------------------------

void World::RegisterComponent(Component* c) {
    c->_serial = _nextSerial++;
    c->_order = c->ExecutionOrder();
    _components.push_back(c);
    if (c->_ticks) _pendingTick.push_back(c);
}

void World::EnableComponent(Component* c) {
    if (c->_enableCalled || c->IsDying()) return;
    c->_enableCalled = true;
    c->OnEnable();
    if (!c->_started && !c->_startQueued && !c->IsDestroyed()) {
        c->_startQueued = true;
        _pendingStart.push_back(c);
    }
}

void World::DisableComponent(Component* c) {
    if (!c->_enableCalled) return;
    c->_enableCalled = false;
    c->OnDisable();
}

void World::RefreshActivity(Node* node) {
    bool parentActive = node->_parent ? node->_parent->_activeInHierarchy : (node->_scene && !node->_scene->_building);
    bool desired = !node->IsDying() && node->_activeSelf && !node->_constructing && parentActive;
    if (desired == node->_activeInHierarchy) return;
    if (desired) ActivateTree(node);
    else DeactivateTree(node);
}

void World::CollectTree(Node* n, std::vector<Node*>& out, bool activating) {
    out.push_back(n);
    for (auto& c : n->_children) {
        Node* ch = c.get();
        if (ch->IsDestroyed()) continue;
        if (activating) {
            if (ch->_activeSelf && !ch->_constructing && !ch->IsDying()) CollectTree(ch, out, activating);
        } else if (ch->_activeInHierarchy) {
            CollectTree(ch, out, activating);
        }
    }
}

namespace {
std::vector<Node*>& NextTreeBuffer(std::vector<std::unique_ptr<std::vector<Node*>>>& buffers, std::size_t& inUse) {
    if (inUse == buffers.size()) buffers.push_back(std::make_unique<std::vector<Node*>>());
    std::vector<Node*>& b = *buffers[inUse++];
    b.clear();
    return b;
}
}  // namespace

World::TreeBuffer::TreeBuffer(World& w) : world(w), nodes(NextTreeBuffer(w._treeBuffers, w._treeBuffersInUse)) {}

void World::ActivateTree(Node* node) {
    // First the whole subtree counts as active, then the callbacks run depth first, so that an
    // Awake finds its active children.
    TreeBuffer buffer(*this);
    std::vector<Node*>& nodes = buffer.nodes;
    CollectTree(node, nodes, true);
    for (Node* n : nodes) n->_activeInHierarchy = true;
    for (Node* n : nodes) {
        if (n->IsDying() || !n->_activeInHierarchy) continue;
        for (std::size_t i = 0; i < n->_components.size(); ++i) {
            Component* c = n->_components[i].get();
            if (c->IsDying()) continue;
            if (!c->_awoken) {
                c->_awoken = true;
                c->Awake();
            }
            if (n->_activeInHierarchy && c->_enabled && !c->IsDying()) EnableComponent(c);
        }
    }
}

void World::DeactivateTree(Node* node) {
    TreeBuffer buffer(*this);
    std::vector<Node*>& nodes = buffer.nodes;
    CollectTree(node, nodes, false);
    for (Node* n : nodes) n->_activeInHierarchy = false;
    for (Node* n : nodes) {
        for (std::size_t i = 0; i < n->_components.size(); ++i) {
            Component* c = n->_components[i].get();
            _routines.StopAll(c);
            DisableComponent(c);
        }
    }
}

// --- destruction -----------------------------------------------------------------------------

void World::Destroy(Object* object) {
    if (!object || object->IsDying()) return;
    if (auto* n = dynamic_cast<Node*>(object)) DestroyNode(n);
    else if (auto* c = dynamic_cast<Component*>(object)) DestroyComponent(c);
    else if (auto* a = dynamic_cast<DataAsset*>(object)) _assets.Destroy(a);
}

void World::Destroy(Object* object, float delaySeconds) {
    if (!object || object->IsDying()) return;
    if (delaySeconds <= 0) return Destroy(object);
    _delayed.push_back({Ref<Object>(object), _time.time + delaySeconds});
}

void World::ProcessDelayedDestroys() {
    if (_delayed.empty()) return;
    for (std::size_t i = 0; i < _delayed.size();) {
        if (_delayed[i].at <= _time.time || !_delayed[i].target) {
            Object* o = _delayed[i].target.Get();
            _delayed.erase(_delayed.begin() + static_cast<std::ptrdiff_t>(i));
            Destroy(o);
        } else {
            ++i;
        }
    }
}

void World::MarkTreeDying(Node* n) {
    n->MarkDying();
    for (auto& c : n->_components) c->MarkDying();
    for (auto& ch : n->_children) MarkTreeDying(ch.get());
}

void World::TearDownNode(Node* n) {
    for (std::size_t i = 0; i < n->_components.size(); ++i) {
        Component* c = n->_components[i].get();
        // One destroying itself finishes that on its own.
        if (c->IsDestroyed() || c->_destroyingItself) continue;
        _routines.StopAll(c);
        if (c->_awoken) c->OnDestroy();
        _routines.StopAll(c);
        c->MarkDestroyed();
    }
    for (std::size_t i = 0; i < n->_children.size(); ++i) {
        Node* ch = n->_children[i].get();
        if (!ch->IsDestroyed()) {
            ch->MarkDestroyed();
            TearDownNode(ch);
        }
    }
}

void World::DestroyNode(Node* node) {
    if (node->IsDying()) return;
    // The whole subtree is dying before any callback runs: a Destroy, SetActive or SetParent made
    // from its OnDisable or OnDestroy is ignored or refused.
    MarkTreeDying(node);
    if (node->_activeInHierarchy) DeactivateTree(node);
    node->MarkDestroyed();
    TearDownNode(node);
    auto owned = Detach(node);
    node->_parent = nullptr;
    _deadNodes.push_back(std::move(owned));
    _anyDead = true;
}

void World::DestroyComponent(Component* c) {
    if (c->IsDying()) return;
    c->MarkDying();
    c->_destroyingItself = true;
    _routines.StopAll(c);
    DisableComponent(c);
    if (c->_awoken) c->OnDestroy();
    _routines.StopAll(c);
    c->MarkDestroyed();
    // The slot stays in the node's list until the frame's end (see FreeDestroyed).
    Node* n = c->_node;
    if (!n->_compactComponents) {
        n->_compactComponents = true;
        _compactNodes.push_back(n);
    }
    _anyDead = true;
}

void World::FreeDestroyed() {
    _assets.FreeDestroyed();
    if (!_anyDead) return;
    _anyDead = false;
    auto dead = [](const Component* c) { return c->IsDestroyed(); };
    std::erase_if(_components, dead);
    ++_componentFrees;
    std::erase_if(_fixedUpdates, dead);
    std::erase_if(_updates, dead);
    std::erase_if(_lateUpdates, dead);
    std::erase_if(_pendingTick, dead);
    std::erase_if(_pendingStart, dead);
    // Dead component slots leave their nodes' lists (the nodes may be dead too: they are freed
    // below, after their components).
    std::vector<std::unique_ptr<Component>> comps;
    auto compact = std::move(_compactNodes);
    _compactNodes.clear();
    for (Node* n : compact) {
        n->_compactComponents = false;
        for (auto& slot : n->_components)
            if (slot->IsDestroyed()) comps.push_back(std::move(slot));
        std::erase(n->_components, nullptr);
    }
    // Moving out first: a destructor must never see these lists mid-change.
    auto nodes = std::move(_deadNodes);
    auto scenes = std::move(_deadScenes);
    comps.clear();
    nodes.clear();
    scenes.clear();
}

}  // namespace gr
