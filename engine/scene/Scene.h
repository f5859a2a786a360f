#pragma once
// Scene: a named set of root nodes. Scenes are registered by name with a builder and loaded by
// the World, alone or additively.
#include "engine/scene/Node.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gr {

class Scene {
public:
    Scene(World& world, std::string name) : _world(&world), _name(std::move(name)) {}
    const std::string& Name() const { return _name; }
    World& GetWorld() const { return *_world; }
    bool IsLoaded() const { return _loaded; }

    int RootCount() const { return static_cast<int>(_roots.size()); }
    Node* Root(int index) const { return _roots[index].get(); }
    std::vector<Node*> Roots() const;
    // A root by name, or nullptr.
    Node* FindRoot(std::string_view name) const;

    using Builder = std::function<void(Scene&)>;
    static void Register(const std::string& name, Builder builder);
    static const Builder* Find(const std::string& name);
    static std::vector<std::string> RegisteredNames();
    // Tests: forgets every registered scene.
    static void ResetRegistryForTesting();

private:
    friend class World;
    friend class Node;
    World* _world;
    std::string _name;
    std::vector<std::unique_ptr<Node>> _roots;
    bool _loaded = false;
    bool _building = false;
    bool _persistent = false;  // the scene of nodes marked to survive scene loads
};

}  // namespace gr
