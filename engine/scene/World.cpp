/*
 * Runs the world: it loads and unloads scenes, builds node trees and steps each frame through a
 * fixed series of phases. Trees are built under a guard flag (_building or _constructing), and
 * RefreshActivity wakes them once the flag is cleared. New components wait in _pendingTick and
 * _pendingStart until FrameBody merges them into the sorted tick lists and DrainStarts starts
 * them. Destroyed objects stay in memory until FreeDestroyed, because the loops here walk raw
 * pointers while callbacks may destroy what they point to.
 */
#include "engine/scene/World.h"

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/storage/StoredSettings.h"

#include <atomic>
#include <algorithm>

namespace gr {
namespace {
// Worlds alive, in creation order; the current one is one of them or none.
std::vector<World*> g_worlds;
World* g_current = nullptr;

}  // namespace

// Reads the order cached at registration: the tick sort makes no virtual call.
bool World::TickOrder(const Component* a, const Component* b) {
    // Lower order runs first and the serial breaks ties: (order 0, serial 7) comes before (0, 9),
    // and both come before (5, 1).
    if (a->_order != b->_order) return a->_order < b->_order;
    return a->_serial < b->_serial;
}

// The first id is 1, so the 0 in a fresh ComponentsOfType cache matches no world. Ids are not
// reused, so a cache filled for a dead world is not mistaken for that of a new one at the same
// address.
std::uint64_t World::NextWorldId() {
    static std::atomic<std::uint64_t> next{0};
    return ++next;
}

World::World() {
    g_worlds.push_back(this);
    g_current = this;
}

World::~World() {
    _tearingDown = true;
    // The roots are copied first because destruction callbacks may change the scenes' root lists.
    // Nodes go before scenes, assets and systems, so those callbacks can still reach all three.
    std::vector<Node*> roots;
    for (auto& s : _scenes)
        for (auto& r : s->_roots) roots.push_back(r.get());
    for (Node* r : roots)
        if (!r->IsDestroyed()) DestroyNode(r);
    FreeDestroyed();
    _scenes.clear();
    _deadScenes.clear();
    _assets.Clear();
    _systems.clear();
    _joiningSystems.clear();
    // This world leaves the list before a successor is picked, so back() is the newest of the
    // remaining worlds.
    std::erase(g_worlds, this);
    if (g_current == this) g_current = g_worlds.empty() ? nullptr : g_worlds.back();
}

World* World::Current() {
    GR_ASSERT(g_current, "no world exists");
    return g_current;
}

void World::MakeCurrent() { g_current = this; }

// --- scenes ----------------------------------------------------------------------------------

Scene* World::CreateScene(const std::string& name) {
    _scenes.push_back(std::make_unique<Scene>(*this, name));
    Scene* s = _scenes.back().get();
    s->_loaded = true;
    if (!_activeScene) _activeScene = s;
    return s;
}

Scene* World::BuildScene(const std::string& name, const Scene::Builder& builder, LoadMode mode) {
    if (mode == LoadMode::Single) {
        // Collected first, since UnloadScene erases from _scenes. The persistent scene is left
        // out, which is how its nodes survive a Single load.
        std::vector<Scene*> old;
        for (auto& s : _scenes)
            if (!s->_persistent) old.push_back(s.get());
        for (Scene* s : old) UnloadScene(s);
    }
    _scenes.push_back(std::make_unique<Scene>(*this, name));
    Scene* scene = _scenes.back().get();
    scene->_building = true;
    // Read after the unloading above, so it cannot name a scene that a Single load has just
    // removed.
    Scene* prevActive = _activeScene;
    _activeScene = scene;  // nodes the builder creates go to this scene
    builder(*scene);
    scene->_building = false;
    scene->_loaded = true;
    // An additive load hands the active role back to the earlier scene. If there was none, or it
    // was the persistent one, the new scene stays active so that later roots do not land among the
    // surviving nodes.
    if (mode == LoadMode::Additive && prevActive && !prevActive->_persistent) _activeScene = prevActive;
    // The whole scene is built: now it wakes, root by root, depth first.
    // Nodes the builder marked to survive loads moved to the persistent scene; they wake too.
    std::vector<Node*> roots;
    for (auto& r : scene->_roots) roots.push_back(r.get());
    for (auto& s : _scenes)
        if (s->_persistent)
            for (auto& r : s->_roots) roots.push_back(r.get());
    // Waking one root may destroy another that comes later in this copy, hence the test before
    // each.
    for (Node* r : roots)
        if (!r->IsDestroyed()) RefreshActivity(r);
    return scene;
}

Scene* World::LoadScene(const std::string& name, LoadMode mode) {
    const Scene::Builder* b = Scene::Find(name);
    if (!b) {
        Log::Error("Scene '{}' is not registered", name);
        return nullptr;
    }
    // Copied because the builder may register its own name again while it runs, which would
    // replace the stored function in the middle of its call.
    Scene::Builder copy = *b;
    return BuildScene(name, copy, mode);
}

void World::UnloadScene(Scene* scene) {
    if (!scene) return;
    std::vector<Node*> roots;
    for (auto& r : scene->_roots) roots.push_back(r.get());
    for (Node* r : roots)
        if (!r->IsDestroyed()) DestroyNode(r);
    scene->_loaded = false;
    auto it = std::find_if(_scenes.begin(), _scenes.end(), [&](auto& s) { return s.get() == scene; });
    if (it != _scenes.end()) {
        // The scene is parked, not deleted: the caller may be a callback of one of its own nodes,
        // or a BuildScene that still has to return this pointer.
        _deadScenes.push_back(std::move(*it));
        _scenes.erase(it);
        _anyDead = true;
    }
    // The front scene takes over, and the loop below then prefers an ordinary scene to the
    // persistent one. With [persistent, A, B] left, the role passes to persistent and then to A,
    // where it stays.
    if (_activeScene == scene) _activeScene = _scenes.empty() ? nullptr : _scenes.front().get();
    for (auto& s : _scenes)
        if (!s->_persistent && _activeScene && _activeScene->_persistent) _activeScene = s.get();
}

std::vector<Scene*> World::Scenes() const {
    std::vector<Scene*> out;
    for (auto& s : _scenes) out.push_back(s.get());
    return out;
}

Scene* World::FindScene(const std::string& name) const {
    for (auto& s : _scenes)
        if (s->Name() == name) return s.get();
    return nullptr;
}

void World::DontDestroyOnLoad(Node* node) {
    if (!node || node->IsDying()) return;
    Node* root = node->Root();
    Scene* target = nullptr;
    for (auto& s : _scenes)
        if (s->_persistent) target = s.get();
    if (!target) {
        _scenes.push_back(std::make_unique<Scene>(*this, "DontDestroyOnLoad"));
        target = _scenes.back().get();
        target->_persistent = true;
        target->_loaded = true;
    }
    if (root->_scene == target) return;
    // Read before the move, because afterwards root->_scene is the persistent scene, which is not
    // being built.
    const bool wasBuilding = root->_scene && root->_scene->_building;
    auto owned = Detach(root);
    target->_roots.push_back(std::move(owned));
    // Each node stores its own scene pointer, so the whole subtree has to be repointed, not just
    // the root.
    std::vector<Node*> stack{root};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        n->_scene = target;
        for (auto& c : n->_children) stack.push_back(c.get());
    }
    // A node marked while its scene is still being built wakes with that scene.
    if (!wasBuilding) RefreshActivity(root);
}

// --- nodes -----------------------------------------------------------------------------------

Node* World::CreateNode(const std::string& name, Node* parent) {
    auto n = std::make_unique<Node>(name);
    Node* raw = n.get();
    raw->_world = this;
    if (parent) {
        GR_ASSERT(!parent->IsDestroyed(), "CreateNode under a destroyed parent");
        raw->_parent = parent;
        raw->_scene = parent->_scene;
        parent->_children.push_back(std::move(n));
    } else {
        Scene* s = _activeScene;
        // CreateScene also makes "Main" the active scene here, so later roots join it instead of
        // each creating another.
        if (!s) s = CreateScene("Main");
        raw->_scene = s;
        s->_roots.push_back(std::move(n));
    }
    RefreshActivity(raw);
    return raw;
}

Node* World::Construct(const std::string& name, const std::function<void(Node&)>& build, Node* parent, bool active) {
    Node* n = CreateNode(name, parent);
    // The guard goes up before build adds anything, so nothing in the tree wakes halfway. It must
    // come down before the last RefreshActivity, which does the waking.
    n->_constructing = true;
    n->_activeSelf = active;
    RefreshActivity(n);
    if (build) build(*n);
    n->_constructing = false;
    // build may destroy its own node; then nothing is woken, but the pointer is still returned.
    if (!n->IsDestroyed()) RefreshActivity(n);
    return n;
}

Node* World::Instantiate(const Template& t, Node* parent) { return Build(t, parent, nullptr, nullptr); }

Node* World::Instantiate(const Template& t, const Vector3& position, const Quaternion& rotation, Node* parent) {
    return Build(t, parent, &position, &rotation);
}

Node* World::Build(const Template& t, Node* parent, const Vector3* position, const Quaternion* rotation) {
    Node* n = CreateNode(t.Name(), parent);
    n->_constructing = true;
    RefreshActivity(n);
    n->_activeSelf = t.defaultActive;
    n->_layer = t.layer;
    n->_localScale = t.scale;
    // Position and rotation come as a pair: both set or both null. Only position is tested before
    // rotation is read.
    if (position) {
        n->SetPositionAndRotation(*position, *rotation);  // a pose in the world
    } else {
        // These fields are written directly, so the pose has to be marked dirty by hand
        // afterwards.
        n->_localPosition = t.position;  // the template's own pose, under the parent
        n->_localRotation = t.rotation;
        n->MarkPoseDirty();
    }
    if (t.build) t.build(*n);
    n->_constructing = false;
    if (!n->IsDestroyed()) RefreshActivity(n);
    return n;
}

Node* World::FindNode(std::string_view name, bool includeInactive) const {
    // Depth first, in scene order and sibling order: the stack holds what comes next on top.
    std::vector<Node*> work;
    for (auto s = _scenes.rbegin(); s != _scenes.rend(); ++s)
        for (auto r = (*s)->_roots.rbegin(); r != (*s)->_roots.rend(); ++r) work.push_back(r->get());
    while (!work.empty()) {
        Node* n = work.back();
        work.pop_back();
        if (n->IsDestroyed()) continue;
        // Skipping a node skips its subtree too, since nothing below an inactive node is active in
        // the hierarchy. For roots A (children A1, A2) and B the visiting order is A, A1, A2, B.
        if (!includeInactive && !n->ActiveInHierarchy()) continue;
        if (n->Name() == name) return n;
        for (auto it = n->_children.rbegin(); it != n->_children.rend(); ++it) work.push_back(it->get());
    }
    return nullptr;
}

// Hands ownership to the caller and keeps the order of the remaining siblings. The node's _parent
// and _scene still hold the old values; updating them is the caller's job.
std::unique_ptr<Node> World::Detach(Node* node) {
    auto& list = node->_parent ? node->_parent->_children : node->_scene->_roots;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == node; });
    GR_ASSERT(it != list.end(), "node not found under its parent");
    auto owned = std::move(*it);
    list.erase(it);
    return owned;
}

// --- frame -----------------------------------------------------------------------------------

void World::MergeInto(std::vector<Component*>& list, std::uint8_t tick) {
    // MergePending has already sorted _pendingTick, so the entries filtered out of it by tick bit
    // are sorted as well.
    _mergeScratch.clear();
    for (Component* c : _pendingTick)
        if (c->_ticks & tick) _mergeScratch.push_back(c);
    if (_mergeScratch.empty()) return;
    // Both runs are sorted: merged from the back into the list's own room, without the buffer
    // that std::inplace_merge takes from the heap on every call. On a tie the list's own entry
    // stays first, as in a stable merge.
    std::size_t i = list.size(), j = _mergeScratch.size();
    list.resize(i + j);
    // w equals i + j at the top of each pass, so a write never lands on an unread entry. Merging
    // [2] into [1, 4] moves 4 to the last slot and puts 2 before it; j is then 0 and 1 is already
    // in place.
    for (std::size_t w = list.size(); j > 0;) {
        if (i > 0 && TickOrder(_mergeScratch[j - 1], list[i - 1])) list[--w] = list[--i];
        else list[--w] = _mergeScratch[--j];
    }
}

// Merging shifts entries of the tick lists, so FrameBody does it before each index loop and not
// inside one. A component created during Update is in the lists by LateUpdate, but is passed over
// there because it has not started yet.
void World::MergePending() {
    if (_pendingTick.empty()) return;
    std::sort(_pendingTick.begin(), _pendingTick.end(), TickOrder);
    MergeInto(_fixedUpdates, kTickFixedUpdate);
    MergeInto(_updates, kTickUpdate);
    MergeInto(_lateUpdates, kTickLateUpdate);
    _pendingTick.clear();
}

World::TickCounts World::TickListSizes() {
    MergePending();
    auto live = [](const std::vector<Component*>& list) {
        return static_cast<std::size_t>(std::count_if(list.begin(), list.end(), [](const Component* c) { return !c->IsDestroyed(); }));
    };
    // Destroyed components can still be in the lists, so they are left out of the count.
    return {live(_fixedUpdates), live(_updates), live(_lateUpdates)};
}

void World::DrainStarts() {
    while (!_pendingStart.empty()) {
        _startBatch.clear();
        // Start may queue further components. They go into the emptied _pendingStart and form the
        // next round, so the batch being walked does not change. The outer loop ends only after a
        // round that queues none.
        _startBatch.swap(_pendingStart);
        // Serials are unique, so no two components tie and a plain sort gives the stable order
        // without the temporary buffer a stable sort allocates on every call.
        std::sort(_startBatch.begin(), _startBatch.end(), TickOrder);
        for (std::size_t i = 0; i < _startBatch.size(); ++i) {
            Component* c = _startBatch[i];
            // Cleared before the checks, so a component skipped here as inactive can be queued
            // again later.
            c->_startQueued = false;
            if (c->IsDestroyed() || c->_started) continue;
            if (!c->IsActiveAndEnabled()) continue;  // queued again when it is enabled again
            // Set before the call, so a component that is queued again from within its own Start
            // is not started twice.
            c->_started = true;
            c->Start();
        }
        _startBatch.clear();
    }
}

void World::Frame(float dt) {
    // While the depth is above zero, Quit only records the request, and the outermost Frame
    // carries it out.
    ++_frameDepth;
    FrameBody(dt);
    --_frameDepth;
    // A Quit asked for inside the frame: every component's frame is over now.
    if (_quitRequested && _frameDepth == 0) Quit();
}

void World::FrameBody(float dt) {
    // Written as a negation so that NaN, which fails every comparison, becomes 0 along with
    // negative values.
    if (!(dt >= 0)) dt = 0;
    // With a maximum of 0.1 and a timeScale of 0.5, a frame of 0.5 s counts as 0.1 s unscaled and
    // 0.05 s scaled.
    float clamped = std::min(dt, _time.maximumDeltaTime);
    _time.unscaledDeltaTime = clamped;
    _time.deltaTime = clamped * _time.timeScale;
    _time.time += _time.deltaTime;
    _time.unscaledTime += clamped;
    _time.realtimeSinceStartup += clamped;
    ++_time.frameCount;
    _routines.SetClocks(_time.time, _time.unscaledTime, _time.frameCount);

    _input.BeginFrame(_time.frameCount);
    ForEachSystem([&](WorldSystem& s) { s.AfterInput(); });

    MergePending();
    DrainStarts();

    if (_time.deltaTime > 0) {
        _time.fixedAccumulator += _time.deltaTime;
        int steps = 0;
        const double step = _time.fixedDeltaTime;
        // The small tolerance lets an accumulator that rounding left just short of a step still
        // count as a full one. A scaled frame of 0.05 with a step of 0.02 runs two steps and
        // carries 0.01 over.
        while (_time.fixedAccumulator + 1e-7 >= step && steps < _time.maxFixedStepsPerFrame) {
            _time.inFixedStep = true;
            _time.fixedTime += step;
            MergePending();
            for (std::size_t i = 0; i < _fixedUpdates.size(); ++i) {
                Component* c = _fixedUpdates[i];
                // Tested right before each call, because an earlier callback in the same loop may
                // have disabled this component.
                if (c->_started && c->IsActiveAndEnabled()) c->FixedUpdate();
            }
            ForEachSystem([&](WorldSystem& s) { s.FixedStep(static_cast<float>(step)); });
            _routines.ResumeFixed();
            _time.inFixedStep = false;
            _time.fixedAccumulator -= step;
            ++steps;
        }
        // Backlog beyond the cap is dropped down to one step, so a slow stretch is not chased for
        // many frames. A scaled frame of 0.2 runs five steps of 0.02, and the 0.1 left over is cut
        // to 0.02.
        if (steps == _time.maxFixedStepsPerFrame && _time.fixedAccumulator > step) _time.fixedAccumulator = step;
    }

    MergePending();
    // Components created during the fixed steps start here, in time for this frame's Update.
    DrainStarts();
    ProcessDelayedDestroys();

    // Merged again because the Start calls and delayed destroys above may have created components.
    MergePending();
    for (std::size_t i = 0; i < _updates.size(); ++i) {
        Component* c = _updates[i];
        if (c->_started && c->IsActiveAndEnabled()) c->Update();
    }

    _routines.ResumeFrame(_time.frameCount, _time.time, _time.unscaledTime);
    ForEachSystem([&](WorldSystem& s) { s.AfterRoutines(); });

    MergePending();
    for (std::size_t i = 0; i < _lateUpdates.size(); ++i) {
        Component* c = _lateUpdates[i];
        if (c->_started && c->IsActiveAndEnabled()) c->LateUpdate();
    }

    ForEachSystem([&](WorldSystem& s) { s.AfterLateUpdate(); });
    ForEachSystem([&](WorldSystem& s) { s.Render(); });
    _routines.ResumeEndOfFrame();
    ForEachSystem([&](WorldSystem& s) { s.EndOfFrame(); });

    FreeDestroyed();
}

void World::AddSystem(std::unique_ptr<WorldSystem> system) {
    // Growing _systems now would invalidate the iterator of the ForEachSystem loop in progress.
    // The parked system misses the current phase and takes part from the next one; GetSystem finds
    // it meanwhile.
    if (_systemLoops > 0) {
        _joiningSystems.push_back(std::move(system));
        return;
    }
    _systems.push_back(std::move(system));
    // The stable sort keeps systems of equal order in the sequence they were added.
    std::stable_sort(_systems.begin(), _systems.end(), [](auto& a, auto& b) { return a->SystemOrder() < b->SystemOrder(); });
}

void World::JoinSystems() {
    auto joining = std::move(_joiningSystems);
    _joiningSystems.clear();
    for (auto& s : joining) AddSystem(std::move(s));
}

// --- application -----------------------------------------------------------------------------

template <class F>
void World::ForEachLiveComponent(F&& f) {
    // Held as Refs because a callback may destroy components later in the list. Those created
    // during the walk are not visited.
    std::vector<Ref<Component>> live;
    live.reserve(_components.size());
    for (Component* c : _components)
        if (c->IsActiveAndEnabled()) live.emplace_back(c);
    for (auto& r : live)
        if (Component* c = r.Get(); c && c->IsActiveAndEnabled()) f(c);
}

void World::SendApplicationFocus(bool hasFocus) {
    ForEachLiveComponent([&](Component* c) { c->OnApplicationFocus(hasFocus); });
    // Saved after the callbacks, so values they store are included.
    if (!hasFocus) StoredSettings::Save();
}

void World::SendApplicationPause(bool paused) {
    ForEachLiveComponent([&](Component* c) { c->OnApplicationPause(paused); });
    if (paused) StoredSettings::Save();
}

void World::Quit() {
    if (_quitting) return;
    if (_frameDepth > 0) {
        _quitRequested = true;
        return;
    }
    // Set before the callbacks below, so a Quit called from one of them returns at the first
    // check.
    _quitting = true;
    // Focus loss and pause first, while every singleton still answers, then a flush, so what
    // the game saves on pause is on disk before anything hears that the application quits.
    SendApplicationFocus(false);
    SendApplicationPause(true);  // flushes the store
    ForEachLiveComponent([&](Component* c) { c->OnApplicationQuit(); });
    // A copy, since UnloadScene erases from _scenes. Unlike a Single load, this takes down the
    // persistent scene too.
    std::vector<Scene*> scenes = Scenes();
    for (Scene* s : scenes) UnloadScene(s);
    FreeDestroyed();
    // Saves again for whatever OnApplicationQuit, OnDisable and OnDestroy have stored since the
    // flush on pause.
    StoredSettings::Save();
}

}  // namespace gr
