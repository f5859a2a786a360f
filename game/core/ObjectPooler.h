#pragma once
// ObjectPooler: tagged pools of pre-made scene objects that come and go (rodents), reused
// instead of created and destroyed. Taking an object activates the next instance of its pool
// and puts it at the back of the queue; an object becomes available again by deactivating
// itself.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace gr {

class Node;

// Called on a component of an object each time it is taken from a pool.
class IPooledObject {
public:
    virtual ~IPooledObject() = default;
    virtual void OnObjectSpawn() = 0;
};

class Pool {
public:
    Pool() = default;
    Pool(std::string tag, Ref<Template> prefab, int size) : tag(std::move(tag)), prefab(std::move(prefab)), size(size) {}
    const std::string& Tag() const { return tag; }
    Template* Prefab() const { return prefab.Get(); }
    int Size() const { return size; }

private:
    std::string tag;
    Ref<Template> prefab;
    int size = 0;
};

class ObjectPooler : public Component {
public:
    // The most recently created pooler (set when it is created, before its first frame).
    static ObjectPooler* Instance() { return s_instance.Get(); }
    static void ResetForTesting() { s_instance.Reset(); }

    // The pools to build; set before the pooler wakes.
    void SetPools(std::vector<Pool> pools) { this->pools = std::move(pools); }

    void Awake() override;

    // Instances of the pool whose own active flag is set; 0 for a tag without a pool.
    int GetCountSpawnedObjectsByTag(const std::string& tag) const;
    // The first inactive instance in queue order, activated and placed; nullptr when every
    // instance is active or there is no such pool.
    Node* SpawnFromPoolIfDisabled(const std::string& tag, const Vector3& position, const Quaternion& rotation);
    // The instance at the front of the queue, active or not, activated and placed so that it
    // faces `forward`; nullptr when the pool is empty or missing.
    Node* SpawnFromPool(const std::string& tag, const Vector3& position, const Quaternion& rotation, const Vector3& forward);

private:
    using Queue = std::deque<Ref<Node>>;
    Queue* FindPool(const std::string& tag);
    static void NotifySpawn(Node& node);

    std::vector<Pool> pools;
    std::map<std::string, Queue> poolDictionary;
    inline static Ref<ObjectPooler> s_instance;
};

}  // namespace gr
