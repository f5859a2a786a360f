#pragma once
// Component: a behaviour on a node. The engine calls the virtual callbacks below at fixed points
// of the frame (see World.h for the frame order); each comment says when, and what exists then.
#include "engine/routine/Routine.h"
#include "engine/scene/Object.h"

#include <cstdint>
#include <type_traits>
#include <vector>

namespace gr {

// The ticks a component class overrides; a component is in a tick's list only if its class
// overrides that tick, so colliders, renderers and rectangles cost nothing per frame.
enum TickMask : std::uint8_t { kTickFixedUpdate = 1, kTickUpdate = 2, kTickLateUpdate = 4 };

class Node;
class World;
class Collider;
struct Collision;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    Node* GetNode() const { return _node; }
    Node& node() const { return *_node; }
    World& GetWorld() const;

    bool Enabled() const { return _enabled; }
    // Disabling calls OnDisable (if OnEnable ran) and stops Update/LateUpdate/FixedUpdate and
    // trigger callbacks; it does not stop timed sequences. Enabling calls OnEnable when the node
    // is active in the hierarchy.
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool HasStarted() const { return _started; }
    bool HasAwoken() const { return _awoken; }

    // Execution order of this class: orders Start within a drain, FixedUpdate, Update and
    // LateUpdate. Lower runs first; equal orders keep creation order. Must be constant per class.
    virtual int ExecutionOrder() const { return 0; }

    // --- timed sequences -------------------------------------------------------------------
    // Runs the routine at once up to its first wait. Refused (empty handle, error logged) when
    // the node is not active in the hierarchy.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    // --- shortcuts to the node -------------------------------------------------------------
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // --- callbacks -------------------------------------------------------------------------
    // Awake: once, when the node is first active in the hierarchy (the whole tree it came with
    // is built and every field set). Runs even when the component is disabled.
    virtual void Awake() {}
    // OnEnable: after Awake, and whenever the component becomes enabled and active again.
    virtual void OnEnable() {}
    // Start: once, before the component's first FixedUpdate, trigger callback, Update or
    // LateUpdate; never inside SetActive, Instantiate or AddComponent.
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    // Trigger callbacks: after each fixed step, for pairs where one side is a trigger.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    // Application callbacks, sent to every active and enabled component.
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    // OnDisable: only for a component whose OnEnable ran (also on destruction and deactivation).
    virtual void OnDisable() {}
    // OnDestroy: only for a component that had awoken.
    virtual void OnDestroy() {}

private:
    friend class World;
    friend class Node;
    Node* _node = nullptr;
    // The tick lists' sort key, read at registration: (ExecutionOrder(), creation order).
    std::uint64_t _serial = 0;
    int _order = 0;
    std::uint8_t _ticks = 0;     // TickMask of the class
    bool _enabled = true;
    bool _awoken = false;
    bool _enableCalled = false;  // OnEnable ran and OnDisable did not yet
    bool _started = false;
    bool _startQueued = false;
    bool _destroyingItself = false;  // its own Destroy is running (not its node's)
};

namespace detail {
// True when T inherits the tick from Component unchanged. An override (public or not), or a
// name hidden by another member, reads as "overrides": the component then ticks, as it always did.
template <class T> constexpr bool kInheritsFixedUpdate = requires {
    requires std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
};
template <class T> constexpr bool kInheritsUpdate = requires {
    requires std::is_same_v<decltype(&T::Update), void (Component::*)()>;
};
template <class T> constexpr bool kInheritsLateUpdate = requires {
    requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
};
}  // namespace detail

// The ticks that class T overrides.
template <class T> constexpr std::uint8_t TicksOf() {
    return static_cast<std::uint8_t>((detail::kInheritsFixedUpdate<T> ? 0 : kTickFixedUpdate) |
                                     (detail::kInheritsUpdate<T> ? 0 : kTickUpdate) |
                                     (detail::kInheritsLateUpdate<T> ? 0 : kTickLateUpdate));
}

}  // namespace gr
