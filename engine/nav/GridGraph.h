#pragma once
// GridGraph: a flat grid of square nodes for path planning on the ground.
//
// Layout: `width` nodes along x by `depth` along z, each `nodeSize` wide, centred on `center`.
// Node (x, z) has index z * width + x (row-major, x fastest, like a field's cells) and sits at
// center + ((x + 0.5 - width / 2) * nodeSize, 0, (z + 0.5 - depth / 2) * nodeSize). Changing the
// settings takes effect at the next Scan(), which rebuilds every node walkable; nodes are then
// blocked (or opened) one by one with SetWalkable.
//
// Paths: A* over the 8 neighbours (straight steps cost 1, diagonal ones sqrt 2, times the node
// size). A diagonal step is taken only when both straight nodes beside it are walkable, so a
// path never cuts the corner of a blocked node. Start and goal snap to their nearest walkable
// nodes. With `smoothPaths` the points to walk skip every node that a straight line can pass
// over walkable nodes only (corners included), so walkers cross open ground in straight lines
// instead of the grid's 45-degree steps. Searches reuse the graph's buffers: no allocation once
// they have grown.
#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace gr {

struct GridNode {
    bool walkable = true;
};

struct GridPath {
    std::vector<int> nodes;       // node indices from the start's node to the goal's
    std::vector<Vector3> points;  // where to walk: node centres (fewer when smoothed), the exact
                                  // goal last when it is walkable
    void Clear() { nodes.clear(); points.clear(); }
};

class GridGraph {
public:
    int width = 0;
    int depth = 0;
    float nodeSize = 1;
    Vector3 center{0};
    bool smoothPaths = true;

    void SetDimensions(int width, int depth, float nodeSize);
    // Rebuilds the nodes from the settings above: all walkable.
    void Scan();

    int NodeCount() const { return int(_nodes.size()); }
    const std::vector<GridNode>& Nodes() const { return _nodes; }
    bool IsWalkable(int index) const { return index >= 0 && index < NodeCount() && _nodes[index].walkable; }
    bool IsWalkable(int x, int z) const { return InGrid(x, z) && _nodes[z * _width + x].walkable; }
    void SetWalkable(int index, bool walkable);
    void SetWalkable(int x, int z, bool walkable) { if (InGrid(x, z)) SetWalkable(z * _width + x, walkable); }

    Vector3 NodePosition(int index) const;
    // The node whose square holds `p` (x and z only), or -1 when `p` is outside the grid.
    int NodeAt(const Vector3& p) const;
    // The walkable node nearest to `p` (inside the grid or not), or -1 when none is walkable.
    int NearestWalkable(const Vector3& p) const;

    // Plans from `start` to `goal`. False (and an empty path) when no walkable node is
    // reachable from the start's nearest walkable node to the goal's.
    bool FindPath(const Vector3& start, const Vector3& goal, GridPath& out);

    // True when the straight line between the centres of nodes a and b crosses walkable nodes
    // only, and passes a corner only where both nodes beside it are walkable.
    bool LineOfSight(int a, int b) const;

    // Changes whenever a scan or a walkable flag changes what paths can be found.
    std::uint64_t Version() const { return _version; }

private:
    bool InGrid(int x, int z) const { return x >= 0 && z >= 0 && x < _width && z < _depth; }
    struct Open {
        float f, h;
        int node;
    };

    // The scanned shape (the public settings may have changed since).
    int _width = 0, _depth = 0;
    float _nodeSize = 1;
    Vector3 _center{0};
    std::vector<GridNode> _nodes;
    std::uint64_t _version = 0;

    // Search buffers, valid where the stamp matches the current search.
    std::vector<float> _g;
    std::vector<int> _parent;
    std::vector<std::uint32_t> _seen, _closed;
    std::vector<Open> _open;
    std::uint32_t _search = 0;
};

}  // namespace gr
