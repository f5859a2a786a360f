/*
 * Keeps the node tree, its poses and the attaching of components. A node is owned by its parent's
 * child list or, without a parent, by its scene's root list, and moving it hands that ownership
 * over. Poses are stored relative to the parent; setters mark the whole subtree dirty, and the
 * world matrix and rotation are rebuilt when next read. Changes of parent or active flag end in
 * the world's RefreshActivity, after the node's own fields are up to date.
 */
#include "engine/scene/Node.h"

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"

#include <algorithm>

namespace gr {

Node::Node(std::string name) { _name = std::move(name); }

Node::~Node() = default;

const std::string& Node::SceneName() const {
    static const std::string kNone;
    return _scene ? _scene->Name() : kNone;
}

Node* Node::Root() {
    Node* n = this;
    while (n->_parent) n = n->_parent;
    return n;
}

Node* Node::Child(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return _children[index].get();
}

Node* Node::FindChild(std::string_view name) const {
    for (auto& c : _children)
        if (c->Name() == name) return c.get();
    return nullptr;
}

// Walks one name per turn: "Body/Head" looks for Body here, then Head under it, and a missing name
// ends the loop with nullptr. An empty path returns this node itself.
Node* Node::Find(std::string_view path) const {
    const Node* n = this;
    while (!path.empty() && n) {
        auto slash = path.find('/');
        auto part = path.substr(0, slash);
        n = n->FindChild(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(n);
}

bool Node::IsChildOf(const Node* ancestor) const {
    for (const Node* n = this; n; n = n->_parent)
        if (n == ancestor) return true;
    return false;
}

void Node::SetParent(Node* parent, bool worldPositionStays) {
    if (IsDying() || parent == _parent) return;
    if (parent && parent->IsDying()) {
        // Its subtree would be freed with it without ever being destroyed.
        Log::Error("SetParent: '{}' cannot move under '{}', which is being destroyed", Name(), parent->Name());
        return;
    }
    // A cycle would leave the subtree owning itself. IsChildOf counts the node itself, so this
    // also covers parent == this.
    GR_ASSERT(!parent || !parent->IsChildOf(this), "a node cannot become a child of its own subtree");
    // The world pose is read before relinking, because LossyScale walks the _parent chain and
    // would otherwise multiply in the new parent's scales.
    Vector3 wp = Position();
    Quaternion wr = Rotation();
    Vector3 ws = LossyScale();

    // The local pointer owns this node between the two lists; until it is pushed into the new one,
    // nothing else keeps the node alive.
    auto self = _world->Detach(this);
    _parent = parent;
    Scene* scene = parent ? parent->_scene : _scene;
    if (parent) parent->_children.push_back(std::move(self));
    else scene->_roots.push_back(std::move(self));
    // Each descendant stores its own scene pointer, so a move across scenes must rewrite the whole
    // subtree.
    if (scene != _scene) {
        std::vector<Node*> stack{this};
        while (!stack.empty()) {
            Node* n = stack.back();
            stack.pop_back();
            n->_scene = scene;
            for (auto& c : n->_children) stack.push_back(c.get());
        }
    }
    if (worldPositionStays) {
        Quaternion pr = parent ? parent->Rotation() : Quaternion(1, 0, 0, 0);
        Vector3 ps = parent ? parent->LossyScale() : Vector3(1);
        _localRotation = glm::normalize(glm::inverse(pr) * wr);
        _localPosition = parent ? parent->InverseTransformPoint(wp) : wp;
        // A world scale of 6 under a parent scale of 2 gives a local 3. On an axis where the
        // parent's scale is 0, the world value is taken to avoid dividing by zero.
        _localScale = Vector3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
    }
    ++s_anyHierarchyVersion;
    MarkPoseDirty();
    // This comes last because it may run enable and disable callbacks, which should see the new
    // parent and pose.
    _world->RefreshActivity(this);
}

int Node::SiblingIndex() const {
    const auto& list = _parent ? _parent->_children : _scene->_roots;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void Node::SetSiblingIndex(int index) {
    auto& list = _parent ? _parent->_children : _scene->_roots;
    int cur = SiblingIndex();
    if (cur < 0) return;
    // The index is the final position, counted after removal: moving A to 2 in A B C D first
    // leaves B C D, then gives B C A D.
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    auto self = std::move(list[cur]);
    list.erase(list.begin() + cur);
    list.insert(list.begin() + index, std::move(self));
}

void Node::SetAsLastSibling() {
    auto& list = _parent ? _parent->_children : _scene->_roots;
    SetSiblingIndex(static_cast<int>(list.size()) - 1);
}

void Node::SetAsFirstSibling() { SetSiblingIndex(0); }

void Node::SetActive(bool active) {
    if (IsDying() || _activeSelf == active) return;
    _activeSelf = active;
    _world->RefreshActivity(this);
}

void Node::SetLayerRecursively(int layer) {
    _layer = layer;
    for (auto& c : _children) c->SetLayerRecursively(layer);
}

void Node::MarkPoseDirty() {
    // Children of a dirty node are dirty too: the whole subtree is marked and each pose version
    // bumped, even where a node was dirty already (its version must still change).
    _worldDirty = true;
    ++_poseVersion;
    ++s_anyPoseVersion;
    for (auto& c : _children) c->MarkPoseDirty();
}

void Node::SetLocalPosition(const Vector3& p) {
    _localPosition = p;
    MarkPoseDirty();
}
void Node::SetLocalRotation(const Quaternion& q) {
    _localRotation = glm::normalize(q);
    MarkPoseDirty();
}
void Node::SetLocalScale(const Vector3& s) {
    _localScale = s;
    MarkPoseDirty();
}

// Reading the parent's matrix refreshes dirty ancestors first. A point is scaled, rotated, then
// moved: local x 3 under an unrotated parent at x 10 with scale 2 lands at 16. Rotation is cached
// separately because the matrix mixes it with scale.
void Node::UpdateWorldMatrix() const {
    if (!_worldDirty) return;
    Matrix4 local = glm::translate(Matrix4(1), _localPosition) * glm::mat4_cast(_localRotation) * glm::scale(Matrix4(1), _localScale);
    if (_parent) {
        _worldMatrix = _parent->LocalToWorld() * local;
        _worldRotation = glm::normalize(_parent->Rotation() * _localRotation);
    } else {
        _worldMatrix = local;
        _worldRotation = _localRotation;
    }
    _worldDirty = false;
}

const Matrix4& Node::LocalToWorld() const {
    UpdateWorldMatrix();
    return _worldMatrix;
}
Matrix4 Node::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

Vector3 Node::Position() const { return Vector3(LocalToWorld()[3]); }

Quaternion Node::Rotation() const {
    UpdateWorldMatrix();
    return _worldRotation;
}

// Multiplies scales axis by axis and ignores rotations between the levels, so it is only
// approximate when a rotated node sits under a non-uniform scale.
Vector3 Node::LossyScale() const {
    Vector3 s = _localScale;
    for (const Node* n = _parent; n; n = n->_parent) s *= n->_localScale;
    return s;
}

void Node::SetPosition(const Vector3& p) {
    _localPosition = _parent ? _parent->InverseTransformPoint(p) : p;
    MarkPoseDirty();
}

void Node::SetRotation(const Quaternion& q) {
    // World rotation is parent * local, so the parent's inverse goes on the left to get the local
    // part.
    _localRotation = _parent ? glm::normalize(glm::inverse(_parent->Rotation()) * q) : glm::normalize(q);
    MarkPoseDirty();
}

void Node::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    _localPosition = _parent ? _parent->InverseTransformPoint(p) : p;
    _localRotation = _parent ? glm::normalize(glm::inverse(_parent->Rotation()) * q) : glm::normalize(q);
    // Both parts are set before the single marking, so the subtree is walked once.
    MarkPoseDirty();
}

Vector3 Node::TransformPoint(const Vector3& p) const { return Vector3(LocalToWorld() * Vector4(p, 1)); }
Vector3 Node::InverseTransformPoint(const Vector3& p) const { return Vector3(WorldToLocal() * Vector4(p, 1)); }
// The w of 0 leaves out the translation, so only rotation and scale apply; points use 1.
Vector3 Node::TransformVector(const Vector3& v) const { return Vector3(LocalToWorld() * Vector4(v, 0)); }

void Node::Translate(const Vector3& delta, Space space) {
    // The delta is rotated but not scaled, so its length is in world units in both spaces.
    if (space == Space::Self) SetPosition(Position() + TransformDirection(delta));
    else SetPosition(Position() + delta);
}

void Node::Rotate(const Vector3& eulerDeg, Space space) {
    Quaternion q = Math::Euler(eulerDeg);
    // Multiplying on the right turns about the node's own axes, on the left about the world's.
    if (space == Space::Self) SetLocalRotation(_localRotation * q);
    else SetRotation(q * Rotation());
}

void Node::Rotate(const Vector3& axis, float angleDeg, Space space) {
    Quaternion q = Math::AngleAxis(angleDeg, axis);
    if (space == Space::Self) SetLocalRotation(_localRotation * q);
    else SetRotation(q * Rotation());
}

void Node::RotateAround(const Vector3& point, const Vector3& axis, float angleDeg) {
    Quaternion q = Math::AngleAxis(angleDeg, axis);
    // The offset from the point is turned and added back: with the point at the origin, (1,0,0)
    // turned 180 degrees about Y becomes (-1,0,0).
    SetPositionAndRotation(point + q * (Position() - point), q * Rotation());
}

void Node::LookAt(const Vector3& target, const Vector3& up) {
    SetRotation(Math::LookRotation(target - Position(), up, Rotation()));
}

void Node::AttachComponent(std::unique_ptr<Component> c, std::uint8_t ticks) {
    GR_ASSERT(!IsDestroyed(), "AddComponent on a destroyed node");
    Component* raw = c.get();
    // The back pointer is set before registration and Awake, since the component reaches its node
    // and world through it.
    raw->_node = this;
    raw->_ticks = ticks;
    if (IsDying()) raw->MarkDying();  // added inside its node's destruction: it dies with it
    _components.push_back(std::move(c));
    _world->RegisterComponent(raw);
    if (_activeInHierarchy) {
        if (!raw->_awoken) {
            // Set before the call, so code run from inside Awake already sees the component as
            // awoken.
            raw->_awoken = true;
            raw->Awake();
        }
        // Everything is tested again because Awake may have destroyed or disabled the component or
        // deactivated the node.
        if (!raw->IsDying() && _activeInHierarchy && raw->_enabled) _world->EnableComponent(raw);
    }
}

}  // namespace gr
