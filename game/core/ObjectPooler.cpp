/*
 * Builds one queue of inactive instances per tag in Awake, then serves spawns by rotating that
 * queue. A taken instance goes straight to the back and never leaves the queue, so nothing has to
 * be handed back: its own active flag tells whether it is free. One spawn method takes only
 * inactive instances, while the other takes whatever is in front, even if still in use.
 */
#include "game/core/ObjectPooler.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

namespace gr {

void ObjectPooler::Awake() {
    s_instance = Ref<ObjectPooler>(this);
    poolDictionary.clear();
    World& world = GetWorld();
    for (const Pool& pool : pools) {
        Node* container = world.CreateNode(pool.Tag() + "_Pool", GetNode());
        Queue queue;
        // A pool without a prefab still gets an empty queue, so its tag is known but yields no
        // objects.
        if (Template* prefab = pool.Prefab()) {
            for (int i = 0; i < pool.Size(); ++i) {
                Node* copy = world.Instantiate(*prefab, container);
                copy->SetActive(false);
                queue.emplace_back(copy);
            }
        }
        poolDictionary[pool.Tag()] = std::move(queue);
    }
}

ObjectPooler::Queue* ObjectPooler::FindPool(const std::string& tag) {
    auto it = poolDictionary.find(tag);
    if (it == poolDictionary.end()) {
        Log::Warning("Pool with tag " + tag + "doesn't exist.");
        return nullptr;
    }
    return &it->second;
}

// Only the first live component that implements IPooledObject is told; the search stops there.
void ObjectPooler::NotifySpawn(Node& node) {
    for (auto& c : node.Components())
        if (auto* pooled = dynamic_cast<IPooledObject*>(c.get()); pooled && !c->IsDestroyed()) {
            pooled->OnObjectSpawn();
            return;
        }
}

int ObjectPooler::GetCountSpawnedObjectsByTag(const std::string& tag) const {
    auto it = poolDictionary.find(tag);
    if (it == poolDictionary.end()) return 0;
    int count = 0;
    for (const Ref<Node>& n : it->second)
        if (n && n->ActiveSelf()) ++count;
    return count;
}

Node* ObjectPooler::SpawnFromPoolIfDisabled(const std::string& tag, const Vector3& position, const Quaternion& rotation) {
    Queue* queue = FindPool(tag);
    if (!queue) return nullptr;
    // Also covers an empty queue, since 0 >= 0.
    if (GetCountSpawnedObjectsByTag(tag) >= static_cast<int>(queue->size())) return nullptr;
    // Once round the queue at most: instances destroyed from outside are passed over.
    for (std::size_t tries = queue->size(); tries > 0; --tries) {
        Ref<Node> front = queue->front();
        queue->pop_front();
        queue->push_back(front);
        Node* n = front.Get();
        // Skipped instances have already moved to the back, so the search changes the queue order.
        if (!n || n->ActiveSelf()) continue;
        n->SetActive(true);
        n->SetPositionAndRotation(position, rotation);
        NotifySpawn(*n);
        return n;
    }
    return nullptr;
}

Node* ObjectPooler::SpawnFromPool(const std::string& tag, const Vector3& position, const Quaternion& rotation, const Vector3& forward) {
    Queue* queue = FindPool(tag);
    if (!queue || queue->empty()) return nullptr;
    Ref<Node> front = queue->front();
    queue->pop_front();
    queue->push_back(front);
    Node* n = front.Get();
    // A destroyed instance uses up this call; the next call tries the one behind it.
    if (!n) return nullptr;
    n->SetActive(true);
    n->SetPosition(position);
    n->SetRotation(rotation);
    // Applied after the rotation, so the facing direction has the last word.
    n->SetForward(forward);
    NotifySpawn(*n);
    return n;
}

}  // namespace gr
