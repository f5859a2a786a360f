/*
 * Finds root nodes within a scene and keeps the process-wide table of scene builders that
 * World::LoadScene reads by name. Root lookups pass over destroyed nodes, which can still sit in
 * the root list.
 */
#include "engine/scene/Scene.h"

namespace gr {
namespace {
// A function-local static is built on first use, so a scene may be registered during static
// initialization of another file.
std::map<std::string, Scene::Builder>& Registry() {
    static std::map<std::string, Scene::Builder> registry;
    return registry;
}
}  // namespace

std::vector<Node*> Scene::Roots() const {
    std::vector<Node*> out;
    for (auto& r : _roots)
        if (!r->IsDestroyed()) out.push_back(r.get());
    return out;
}

Node* Scene::FindRoot(std::string_view name) const {
    for (auto& r : _roots)
        if (!r->IsDestroyed() && r->Name() == name) return r.get();
    return nullptr;
}

void Scene::Register(const std::string& name, Builder builder) { Registry()[name] = std::move(builder); }
void Scene::ResetRegistryForTesting() { Registry().clear(); }

// The pointer leads into the map: registering the same name again replaces the builder behind it.
const Scene::Builder* Scene::Find(const std::string& name) {
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : &it->second;
}

std::vector<std::string> Scene::RegisteredNames() {
    std::vector<std::string> out;
    for (auto& [k, v] : Registry()) out.push_back(k);
    return out;
}

}  // namespace gr
