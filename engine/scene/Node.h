#pragma once
// Node: a scene object with a name, a layer, an active flag, a parent and children, a pose, and
// the components it owns. Nodes are made by World::CreateNode, Instantiate or a scene's builder.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gr {

class Scene;
class World;

enum class Space { Self, World };

class Node : public Object {
public:
    explicit Node(std::string name = "Node");
    ~Node() override;

    World& GetWorld() const { return *_world; }
    Scene* GetScene() const { return _scene; }
    // The name of the scene this node belongs to ("" if none).
    const std::string& SceneName() const;

    // --- hierarchy -------------------------------------------------------------------------
    Node* Parent() const { return _parent; }
    Node* Root();
    int ChildCount() const { return static_cast<int>(_children.size()); }
    Node* Child(int index) const;
    // A direct child by name, or nullptr.
    Node* FindChild(std::string_view name) const;
    // A descendant by a path of names separated by '/' ("Body/Head").
    Node* Find(std::string_view path) const;
    bool IsChildOf(const Node* ancestor) const;  // true for itself too
    // Moves this node under `parent` (nullptr: a root of its scene). With worldPositionStays the
    // world pose is kept; otherwise the local pose is. Enable/disable callbacks run when the
    // activity in the hierarchy changes.
    void SetParent(Node* parent, bool worldPositionStays = true);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    const std::vector<std::unique_ptr<Node>>& Children() const { return _children; }

    // --- activity and layer ----------------------------------------------------------------
    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);
    int Layer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer; }
    void SetLayerRecursively(int layer);
    std::string tag;

    // --- pose ------------------------------------------------------------------------------
    const Vector3& LocalPosition() const { return _localPosition; }
    const Quaternion& LocalRotation() const { return _localRotation; }
    const Vector3& LocalScale() const { return _localScale; }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Math::Euler(e)); }
    Vector3 LocalEulerAngles() const { return Math::EulerAngles(_localRotation); }

    Vector3 Position() const;
    Quaternion Rotation() const;
    Vector3 LossyScale() const;
    Vector3 EulerAngles() const { return Math::EulerAngles(Rotation()); }
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetEulerAngles(const Vector3& e) { SetRotation(Math::Euler(e)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 Forward() const { return Rotation() * Math::kForward; }
    Vector3 Right() const { return Rotation() * Math::kRight; }
    Vector3 Up() const { return Rotation() * Math::kUp; }
    void SetForward(const Vector3& f) { SetRotation(Math::LookRotation(f, Math::kUp, Rotation())); }

    const Matrix4& LocalToWorld() const;
    Matrix4 WorldToLocal() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return Rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(Rotation()) * d; }
    Vector3 TransformVector(const Vector3& v) const;

    void Translate(const Vector3& delta, Space space = Space::Self);
    void Rotate(const Vector3& eulerDeg, Space space = Space::Self);
    void Rotate(const Vector3& axis, float angleDeg, Space space = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float angleDeg);
    void LookAt(const Vector3& target, const Vector3& up = Math::kUp);

    // Bumped whenever this node's world pose may have changed (own or an ancestor's change).
    std::uint64_t PoseVersion() const { return _poseVersion; }
    // Bumped whenever any node's pose may have changed / any node changed parent, so that a
    // cache over many nodes (the physics colliders) can tell cheaply that nothing moved.
    static std::uint64_t AnyPoseVersion() { return s_anyPoseVersion; }
    static std::uint64_t AnyHierarchyVersion() { return s_anyHierarchyVersion; }

    // --- components ------------------------------------------------------------------------
    // Adds a component. On a node active in the hierarchy its Awake and OnEnable run at once
    // and its Start before its first tick; on an inactive node they wait for activation.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c), TicksOf<T>());
        return raw;
    }
    // Lookups pass over destroyed components (their slots stay until the frame's end).
    template <class T> T* GetComponent() const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
        return out;
    }
    // Depth first, this node first. Inactive nodes are skipped unless includeInactive.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : _children)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // This node, then its ancestors.
    template <class T> T* GetComponentInParent(bool includeInactive = false) const {
        for (const Node* n = this; n; n = n->_parent) {
            if (!includeInactive && !n->_activeInHierarchy) continue;
            if (auto* t = n->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    // Every slot, in the order components were added. A component destroyed this frame keeps its
    // slot (IsDestroyed() is true) until the frame's end, so that a loop over the list by index
    // never skips one because of a Destroy made inside it.
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !_activeInHierarchy) return;
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
        for (auto& ch : _children) ch->CollectInChildren<T>(out, includeInactive);
    }

private:
    friend class World;
    friend class Scene;
    void AttachComponent(std::unique_ptr<Component> c, std::uint8_t ticks);
    void MarkPoseDirty();
    void UpdateWorldMatrix() const;

    World* _world = nullptr;
    Scene* _scene = nullptr;
    Node* _parent = nullptr;
    std::vector<std::unique_ptr<Node>> _children;
    std::vector<std::unique_ptr<Component>> _components;

    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _constructing = false;  // being built by a template or scene builder: not yet live
    bool _compactComponents = false;  // a component slot died this frame
    int _layer = 0;

    Vector3 _localPosition{0};
    Quaternion _localRotation{1, 0, 0, 0};
    Vector3 _localScale{1};
    mutable Matrix4 _worldMatrix{1};
    mutable Quaternion _worldRotation{1, 0, 0, 0};
    mutable bool _worldDirty = true;
    std::uint64_t _poseVersion = 1;
    static inline std::uint64_t s_anyPoseVersion = 1;
    static inline std::uint64_t s_anyHierarchyVersion = 1;
};

// --- Component shortcuts -------------------------------------------------------------------
template <class T> T* Component::GetComponent() const { return _node->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inc) const { return _node->GetComponentInChildren<T>(inc); }
template <class T> T* Component::GetComponentInParent(bool inc) const { return _node->GetComponentInParent<T>(inc); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const { return _node->GetComponentsInChildren<T>(inc); }

}  // namespace gr
