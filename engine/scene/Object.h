#pragma once
// Object: the base of nodes, components and data assets; Ref<T>: the only way to hold one of
// them across frames. A Ref reads as empty once its target is destroyed, so a missing optional
// reference is skipped instead of followed.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace gr {

class Object;

// Shared by an object and every Ref to it; the object clears `target` when it is destroyed.
struct ObjectLink {
    Object* target = nullptr;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    // Unique per process, in creation order.
    std::uint64_t InstanceId() const { return _id; }
    // True once the object's destruction callbacks (OnDisable, OnDestroy) have run; from then on
    // every Ref to it reads empty.
    bool IsDestroyed() const { return _link->target == nullptr; }
    // True from the moment Destroy was called on the object (or on a node above it), while its
    // destruction callbacks may still be running. A dying object ignores further Destroy calls,
    // is never enabled or activated again, and takes no new parent.
    bool IsDying() const { return _dying || IsDestroyed(); }

    const std::shared_ptr<ObjectLink>& Link() const { return _link; }

protected:
    // Called by the engine when the object is destroyed; afterwards every Ref reads empty.
    void MarkDestroyed() { _link->target = nullptr; }
    void MarkDying() { _dying = true; }
    friend class World;
    friend class Node;
    friend class AssetRegistry;

    std::string _name;

private:
    std::shared_ptr<ObjectLink> _link;
    std::uint64_t _id;
    bool _dying = false;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : _link(target ? target->Link() : nullptr) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : _link(other.RawLink()) {}

    // The target, or nullptr when there is none or it was destroyed.
    T* Get() const { return _link && _link->target ? static_cast<T*>(_link->target) : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() { _link.reset(); }

    const std::shared_ptr<ObjectLink>& RawLink() const { return _link; }

private:
    std::shared_ptr<ObjectLink> _link;
};


}  // namespace gr
