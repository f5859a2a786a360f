#pragma once
// GridPathfinder: the component that carries a scene's grid graphs. Agents use the first one
// found in the scene unless given another.
#include "engine/nav/GridGraph.h"
#include "engine/scene/Component.h"

#include <memory>
#include <vector>

namespace gr {

class GridPathfinder : public Component {
public:
    GridGraph& AddGraph() { return *_graphs.emplace_back(std::make_unique<GridGraph>()); }
    // The first grid graph, or nullptr when there is none.
    GridGraph* FirstGraph() const { return _graphs.empty() ? nullptr : _graphs.front().get(); }
    GridGraph* Graph(int index) const {
        return index >= 0 && index < int(_graphs.size()) ? _graphs[index].get() : nullptr;
    }
    int GraphCount() const { return int(_graphs.size()); }
    // Rescans every graph (all nodes walkable again).
    void Scan() {
        for (auto& g : _graphs) g->Scan();
    }

private:
    std::vector<std::unique_ptr<GridGraph>> _graphs;
};

}  // namespace gr
