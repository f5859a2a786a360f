#pragma once
// Template: a named factory that builds a node tree (a prefab). Its name, default-active flag,
// root pose and layer can be read without building it.
#include "engine/core/Math.h"
#include "engine/scene/DataAsset.h"

#include <functional>
#include <string>

namespace gr {

class Node;

class Template : public DataAsset {
public:
    Template() = default;
    Template(std::string name, std::function<void(Node& root)> build) : build(std::move(build)) { SetName(std::move(name)); }

    bool defaultActive = true;
    Vector3 position{0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 scale{1};
    int layer = 0;
    // Adds the template's components and children to `root` (already named, posed and layered).
    // No component of the tree wakes up until the whole tree is built.
    std::function<void(Node& root)> build;
};

}  // namespace gr
