#pragma once
// World: scenes, nodes, components, assets, time, input and the engine's systems, and the
// frame that runs them.
//
// One frame (Frame):
//   poll input, then systems' AfterInput (outside services deliver their notifications; a
//       full-screen overlay may take the frame's input)
//   pending Start calls (repeated until none are added)
//   fixed steps (0..n, fixed dt, catch-up capped): FixedUpdate -> systems' FixedStep (physics
//       step, trigger callbacks) -> FixedTick waits resume
//   pending Start calls again
//   delayed destroys that are due
//   Update (execution order)
//   timed sequences resume
//   systems' AfterRoutines (animators)
//   LateUpdate (execution order)
//   systems' AfterLateUpdate (particles, audio), then Render (cameras, UI)
//   EndOfFrame waits resume
//   memory of destroyed objects freed
#include "engine/input/Input.h"
#include "engine/routine/Routine.h"
#include "engine/scene/DataAsset.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/scene/Time.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gr {

// An engine subsystem attached to the world (physics, renderer, audio, UI, animation).
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    // Right after input is read, before any Start or tick of the frame.
    virtual void AfterInput() {}
    virtual void FixedStep(float /*dt*/) {}
    virtual void AfterRoutines() {}
    virtual void AfterLateUpdate() {}
    virtual void Render() {}
    virtual void EndOfFrame() {}
    // Systems run in ascending order at each point.
    virtual int SystemOrder() const { return 0; }
};

enum class LoadMode { Single, Additive };

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that static helpers (Time, Input, Instantiate, Destroy, Find*) act on: the most
    // recently created one still alive, or the one made current.
    static World* Current();
    void MakeCurrent();

    // --- scenes ----------------------------------------------------------------------------
    // Loads a registered scene. Single unloads every other scene first (nodes marked to survive
    // stay). Returns nullptr when no scene of that name is registered.
    Scene* LoadScene(const std::string& name, LoadMode mode = LoadMode::Single);
    // A new empty scene (made active if there is none).
    Scene* CreateScene(const std::string& name);
    // Builds a scene with `builder` as if it had been registered and loaded.
    Scene* BuildScene(const std::string& name, const Scene::Builder& builder, LoadMode mode = LoadMode::Additive);
    void UnloadScene(Scene* scene);
    Scene* ActiveScene() const { return _activeScene; }
    void SetActiveScene(Scene* scene) { _activeScene = scene; }
    std::vector<Scene*> Scenes() const;
    Scene* FindScene(const std::string& name) const;
    // Moves a root node (or the root of its tree) to the scene that survives scene loads.
    void DontDestroyOnLoad(Node* node);

    // --- nodes and components --------------------------------------------------------------
    // A new node under `parent`, or a root of the active scene. Live at once (active).
    Node* CreateNode(const std::string& name, Node* parent = nullptr);
    // Builds the template's tree, then wakes it (Awake -> OnEnable depth first) if it is active.
    Node* Instantiate(const Template& t, Node* parent = nullptr);
    Node* Instantiate(const Template& t, const Vector3& position, const Quaternion& rotation, Node* parent = nullptr);
    // Builds a node tree with `build` as one unit: nothing wakes until build returns.
    Node* Construct(const std::string& name, const std::function<void(Node&)>& build, Node* parent = nullptr, bool active = true);

    // Destroys a node (with its subtree), a component, or a data asset. From the call on it gets
    // no callbacks, is not found, and Refs to it read empty; memory is freed at the end of the
    // frame. Idempotent. With a delay (scaled seconds) it happens later, if the target lives.
    void Destroy(Object* object);
    void Destroy(Object* object, float delaySeconds);

    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& e : ComponentsOfType<T>()) {
            const Component* c = e.component.Get();
            if (!c) continue;
            if (!includeInactive && !c->GetNode()->ActiveInHierarchy()) continue;
            return e.object;
        }
        return nullptr;
    }
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& e : ComponentsOfType<T>()) {
            const Component* c = e.component.Get();
            if (!c) continue;
            if (!includeInactive && !c->GetNode()->ActiveInHierarchy()) continue;
            out.push_back(e.object);
        }
        return out;
    }
    // A live node by name anywhere (active only unless includeInactive), or nullptr.
    Node* FindNode(std::string_view name, bool includeInactive = false) const;

    // --- frame -----------------------------------------------------------------------------
    // Runs one frame of `dt` seconds (clamped to maximumDeltaTime).
    void Frame(float dt);
    TimeState& GetTime() { return _time; }
    InputState& GetInput() { return _input; }
    AssetRegistry& Assets() { return _assets; }
    RoutineScheduler& Routines() { return _routines; }

    // --- systems ---------------------------------------------------------------------------
    template <class T> T* GetSystem() const {
        for (auto& s : _systems)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        for (auto& s : _joiningSystems)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    // The system of type T, created (default constructed with this world) when missing.
    template <class T> T& System() {
        if (auto* t = GetSystem<T>()) return *t;
        auto s = std::make_unique<T>(*this);
        T* raw = s.get();
        AddSystem(std::move(s));
        return *raw;
    }
    void AddSystem(std::unique_ptr<WorldSystem> system);

    // --- application -----------------------------------------------------------------------
    // Focus and pause callbacks; the stored settings are flushed right after each.
    void SendApplicationFocus(bool hasFocus);
    void SendApplicationPause(bool paused);
    // Ends the run: focus loss and pause, stored settings flushed, OnApplicationQuit, then every
    // scene torn down (OnDisable, OnDestroy) and the stored settings flushed again. Idempotent.
    // Called from inside a frame (a component's callback), it happens at that frame's end, so
    // that nothing is freed while the frame still runs.
    void Quit();
    bool IsQuitting() const { return _quitting; }
    // True while the world itself is being destroyed.
    bool IsTearingDown() const { return _tearingDown; }

    // Called by the engine, never by game code.
    void RegisterComponent(Component* c);
    void ActivateTree(Node* node);
    void DeactivateTree(Node* node);
    void RefreshActivity(Node* node);
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    std::size_t ComponentCount() const { return _components.size(); }
    // How many components were ever registered: a cache of found components is stale once it changes.
    std::uint64_t RegisteredComponents() const { return _nextSerial - 1; }
    // How many components are in each tick's list (only those whose class overrides the tick).
    struct TickCounts {
        std::size_t fixedUpdate = 0, update = 0, lateUpdate = 0;
    };
    TickCounts TickListSizes();

private:
    friend class Node;
    void FrameBody(float dt);
    Node* Build(const Template& t, Node* parent, const Vector3* position, const Quaternion* rotation);
    void DrainStarts();
    static bool TickOrder(const Component* a, const Component* b);
    void MergePending();
    void FreeDestroyed();
    void DestroyNode(Node* node);
    void DestroyComponent(Component* c);
    void TearDownNode(Node* node);
    void MarkTreeDying(Node* node);
    void ProcessDelayedDestroys();
    std::unique_ptr<Node> Detach(Node* node);
    void CollectTree(Node* n, std::vector<Node*>& out, bool onlyActiveSelf);
    template <class F> void ForEachLiveComponent(F&& f);

    TimeState _time;
    InputState _input;
    AssetRegistry _assets;
    RoutineScheduler _routines;
    std::vector<std::unique_ptr<WorldSystem>> _systems;
    // Systems created while the systems are being called (a trigger callback that makes the
    // first particle effect): they join once that loop is over.
    std::vector<std::unique_ptr<WorldSystem>> _joiningSystems;
    int _systemLoops = 0;
    template <class F> void ForEachSystem(F&& f) {
        ++_systemLoops;
        for (auto& s : _systems) f(*s);
        if (--_systemLoops == 0 && !_joiningSystems.empty()) JoinSystems();
    }
    void JoinSystems();

    std::vector<std::unique_ptr<Scene>> _scenes;
    Scene* _activeScene = nullptr;

    std::vector<Component*> _components;   // every live component, creation order
    // One list per tick, each sorted by (order, serial); a component is only in the lists of the
    // ticks its class overrides.
    std::vector<Component*> _fixedUpdates;
    std::vector<Component*> _updates;
    std::vector<Component*> _lateUpdates;
    std::vector<Component*> _pendingTick;  // created since the last merge, with any tick
    std::vector<Component*> _mergeScratch;
    void MergeInto(std::vector<Component*>& list, std::uint8_t tick);
    std::vector<Component*> _pendingStart;
    std::vector<Component*> _startBatch;
    // Node lists of (de)activations in progress, one per level: a callback may (de)activate
    // another tree while one is being walked. Kept between calls so that pooled objects going
    // in and out of use allocate nothing.
    std::vector<std::unique_ptr<std::vector<Node*>>> _treeBuffers;
    std::size_t _treeBuffersInUse = 0;
    struct TreeBuffer {
        World& world;
        std::vector<Node*>& nodes;
        explicit TreeBuffer(World& w);
        ~TreeBuffer() { --world._treeBuffersInUse; }
        TreeBuffer(const TreeBuffer&) = delete;
        TreeBuffer& operator=(const TreeBuffer&) = delete;
    };

    std::vector<std::unique_ptr<Node>> _deadNodes;
    std::vector<Node*> _compactNodes;  // nodes holding slots of components destroyed this frame
    std::vector<std::unique_ptr<Scene>> _deadScenes;
    bool _anyDead = false;

    struct Delayed {
        Ref<Object> target;
        double at;
    };
    std::vector<Delayed> _delayed;

    // Every component of class T (or derived from it) in creation order; one destroyed reads as
    // an empty Ref. A list takes in the components registered since it was last read (the
    // last ones of _components, whose serials grow) and drops the freed ones after a free, so
    // the searches above cost a short list instead of a type test of every component of the
    // world.
    template <class T> struct TypedComponent {
        T* object;
        Ref<Component> component;
    };
    template <class T> const std::vector<TypedComponent<T>>& ComponentsOfType() const {
        struct Cache {
            std::uint64_t world = 0, frees = 0, lastSerial = 0;
            std::vector<TypedComponent<T>> list;
        };
        static thread_local Cache cache;
        if (cache.world != _id) {
            cache.world = _id;
            cache.frees = _componentFrees;
            cache.lastSerial = 0;
            cache.list.clear();
        }
        if (cache.frees != _componentFrees) {
            cache.frees = _componentFrees;
            std::erase_if(cache.list, [](const TypedComponent<T>& e) { return !e.component; });
        }
        std::size_t from = _components.size();
        while (from > 0 && _components[from - 1]->_serial > cache.lastSerial) --from;
        for (std::size_t i = from; i < _components.size(); ++i)
            if (auto* t = dynamic_cast<T*>(_components[i])) cache.list.push_back({t, Ref<Component>(_components[i])});
        if (!_components.empty()) cache.lastSerial = std::max(cache.lastSerial, _components.back()->_serial);
        return cache.list;
    }
    const std::uint64_t _id = NextWorldId();  // unique for the process's lifetime
    static std::uint64_t NextWorldId();
    std::uint64_t _componentFrees = 0;  // passes of FreeDestroyed that took components out

    std::uint64_t _nextSerial = 1;
    bool _quitting = false;
    bool _quitRequested = false;
    int _frameDepth = 0;
    bool _tearingDown = false;
};

// --- static helpers on the current world --------------------------------------------------
inline Node* Instantiate(const Template& t, Node* parent = nullptr) { return World::Current()->Instantiate(t, parent); }
inline Node* Instantiate(const Template& t, const Vector3& p, const Quaternion& r, Node* parent = nullptr) {
    return World::Current()->Instantiate(t, p, r, parent);
}
inline void Destroy(Object* o) { if (o) World::Current()->Destroy(o); }
inline void Destroy(Object* o, float delay) { if (o) World::Current()->Destroy(o, delay); }
template <class T> T* FindObjectOfType(bool includeInactive = false) { return World::Current()->FindObjectOfType<T>(includeInactive); }
template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return World::Current()->FindObjectsOfType<T>(includeInactive);
}

}  // namespace gr
