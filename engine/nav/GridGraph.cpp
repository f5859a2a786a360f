#include "engine/nav/GridGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gr {

namespace {
constexpr float kSqrt2 = 1.41421356f;
}

// Only stores the wish: the grid in use keeps its old size until the next Scan.
void GridGraph::SetDimensions(int w, int d, float size) {
    width = w;
    depth = d;
    nodeSize = size;
}

void GridGraph::Scan() {
    _width = std::max(width, 0);
    _depth = std::max(depth, 0);
    _nodeSize = nodeSize > 0 ? nodeSize : 1.0f;
    _center = center;
    _nodes.assign(std::size_t(_width) * std::size_t(_depth), GridNode{});
    _g.assign(_nodes.size(), 0);
    _parent.assign(_nodes.size(), -1);
    _seen.assign(_nodes.size(), 0);
    _closed.assign(_nodes.size(), 0);
    // The open list of a search across the grid holds about its border's worth of nodes.
    _open.reserve(std::min(_nodes.size(), 8 * std::size_t(_width + _depth)));
    _search = 0;
    ++_version;
}

void GridGraph::SetWalkable(int index, bool walkable) {
    // Setting the same value again leaves the version alone, so it moves only on a real change.
    if (index < 0 || index >= NodeCount() || _nodes[index].walkable == walkable) return;
    _nodes[index].walkable = walkable;
    ++_version;
}

Vector3 GridGraph::NodePosition(int index) const {
    const int x = index % std::max(_width, 1), z = index / std::max(_width, 1);
    // The centre of the node. With width 4, node size 1 and the grid centred on 0, columns 0 to 3
    // lie at x = -1.5, -0.5, 0.5 and 1.5.
    return _center + Vector3((x + 0.5f - _width * 0.5f) * _nodeSize, 0, (z + 0.5f - _depth * 0.5f) * _nodeSize);
}

int GridGraph::NodeAt(const Vector3& p) const {
    if (_nodes.empty()) return -1;
    const float fx = (p.x - _center.x) / _nodeSize + _width * 0.5f;
    const float fz = (p.z - _center.z) / _nodeSize + _depth * 0.5f;
    // Written as a negated test so that NaN coordinates also count as outside.
    if (!(fx >= 0 && fz >= 0 && fx < _width && fz < _depth)) return -1;
    return int(fz) * _width + int(fx);
}

int GridGraph::NearestWalkable(const Vector3& p) const {
    if (_nodes.empty()) return -1;
    const float fx = (p.x - _center.x) / _nodeSize + _width * 0.5f;
    const float fz = (p.z - _center.z) / _nodeSize + _depth * 0.5f;
    const int cx = Math::Clamp(int(std::floor(fx)), 0, _width - 1);
    const int cz = Math::Clamp(int(std::floor(fz)), 0, _depth - 1);
    if (_nodes[cz * _width + cx].walkable) return cz * _width + cx;
    // Square rings around the node under p, nearest first; a ring r+1 node is at least r + 0.5
    // nodes away, so the search stops once the best found is closer than that. A point off the
    // grid is farther still from every node: the rings beyond r lie in up to four bands of the
    // grid (right, left, above, below the ring), and once the best found is closer than the
    // nearest of those bands, no later node can beat it. Rings are walked within the grid only.
    const float gapX = std::max({0.0f, 0.5f - fx, fx - (_width - 0.5f)});
    const float gapZ = std::max({0.0f, 0.5f - fz, fz - (_depth - 0.5f)});
    int best = -1;
    float bestD = 0;
    auto consider = [&](int i) {
        if (!_nodes[i].walkable) return;
        const Vector3 d = NodePosition(i) - p;
        const float dist = d.x * d.x + d.z * d.z;
        if (best < 0 || dist < bestD) { best = i; bestD = dist; }
    };
    const int maxR = std::max(_width, _depth);
    for (int r = 1; r <= maxR; ++r) {
        const int z0 = std::max(cz - r, 0), z1 = std::min(cz + r, _depth - 1);
        const int x0 = std::max(cx - r, 0), x1 = std::min(cx + r, _width - 1);
        for (int z = z0; z <= z1; ++z) {
            if (z == cz - r || z == cz + r) {
                for (int x = x0; x <= x1; ++x) consider(z * _width + x);
            } else {
                if (cx - r >= 0) consider(z * _width + cx - r);
                if (cx + r < _width) consider(z * _width + cx + r);
            }
        }
        const float reach = (r + 0.5f) * _nodeSize;
        if (best >= 0 && bestD <= reach * reach) break;
        // The nearest band of the rings beyond this one, in nodes squared (none left: done).
        float band = std::numeric_limits<float>::max();
        auto bandAt = [&](float ax, float az) { band = std::min(band, ax * ax + az * az); };
        if (cx + r + 1 < _width) bandAt(std::max(0.0f, cx + r + 1.5f - fx), gapZ);
        if (cx - r - 1 >= 0) bandAt(std::max(0.0f, fx - (cx - r - 0.5f)), gapZ);
        if (cz + r + 1 < _depth) bandAt(gapX, std::max(0.0f, cz + r + 1.5f - fz));
        if (cz - r - 1 >= 0) bandAt(gapX, std::max(0.0f, fz - (cz - r - 0.5f)));
        if (band == std::numeric_limits<float>::max()) break;
        // A margin keeps rounding from ending the search a ring early.
        if (best >= 0 && bestD <= band * _nodeSize * _nodeSize * 0.999f) break;
    }
    return best;
}

bool GridGraph::FindPath(const Vector3& start, const Vector3& goal, GridPath& out) {
    out.Clear();
    const int s = NearestWalkable(start), g = NearestWalkable(goal);
    if (s < 0 || g < 0) return false;

    if (s != g) {
        // A node counts as seen or closed only if its stamp equals _search, so a new search needs
        // no clearing of the arrays.
        if (++_search == 0) {  // the stamps wrapped: start them afresh
            std::fill(_seen.begin(), _seen.end(), 0);
            std::fill(_closed.begin(), _closed.end(), 0);
            _search = 1;
        }
        const int gx = g % _width, gz = g / _width;
        auto heuristic = [&](int i) {
            const int dx = std::abs(i % _width - gx), dz = std::abs(i / _width - gz);
            // The cost of an unblocked walk: 5 columns and 2 rows take 3 straight and 2 diagonal
            // steps, about 5.83 node sizes. It must not exceed the real cost, or the first path
            // found might not be the shortest.
            return (float(std::max(dx, dz) - std::min(dx, dz)) + kSqrt2 * float(std::min(dx, dz))) * _nodeSize;
        };
        // Lowest f first; on ties the one nearer the goal, then the lower index: every run of the
        // same search gives the same path.
        auto later = [](const Open& a, const Open& b) {
            if (a.f != b.f) return a.f > b.f;
            if (a.h != b.h) return a.h > b.h;
            return a.node > b.node;
        };
        _open.clear();
        _g[s] = 0;
        _parent[s] = -1;
        _seen[s] = _search;
        _open.push_back({heuristic(s), heuristic(s), s});
        bool found = false;
        static constexpr int kDx[8] = {1, -1, 0, 0, 1, 1, -1, -1};
        static constexpr int kDz[8] = {0, 0, 1, -1, 1, -1, 1, -1};
        while (!_open.empty()) {
            std::pop_heap(_open.begin(), _open.end(), later);
            const Open cur = _open.back();
            _open.pop_back();
            if (_closed[cur.node] == _search) continue;  // a stale, costlier entry
            _closed[cur.node] = _search;
            if (cur.node == g) { found = true; break; }
            const int x = cur.node % _width, z = cur.node / _width;
            for (int k = 0; k < 8; ++k) {
                const int nx = x + kDx[k], nz = z + kDz[k];
                if (!IsWalkable(nx, nz)) continue;
                const bool diagonal = kDx[k] != 0 && kDz[k] != 0;
                if (diagonal && (!IsWalkable(nx, z) || !IsWalkable(x, nz))) continue;  // no corner cutting
                const int n = nz * _width + nx;
                if (_closed[n] == _search) continue;
                const float cost = _g[cur.node] + (diagonal ? kSqrt2 : 1.0f) * _nodeSize;
                if (_seen[n] == _search && cost >= _g[n]) continue;
                _seen[n] = _search;
                _g[n] = cost;
                _parent[n] = cur.node;
                const float h = heuristic(n);
                // A cheaper way to a node adds a second entry instead of changing the first; the
                // closed check after the pop skips the old one.
                _open.push_back({cost + h, h, n});
                std::push_heap(_open.begin(), _open.end(), later);
            }
        }
        if (!found) return false;
        // Follows the parents back from the goal; the -1 stored for the start ends the loop.
        for (int n = g; n >= 0; n = _parent[n]) out.nodes.push_back(n);
        std::reverse(out.nodes.begin(), out.nodes.end());
    } else {
        out.nodes.push_back(s);
    }

    // The start's own node is skipped when the walker already stands in it.
    const std::size_t n = out.nodes.size();
    if (!(n > 1 && NodeAt(start) == s)) out.points.push_back(NodePosition(out.nodes[0]));
    std::size_t anchor = 0;  // the node of the last point
    for (std::size_t i = 1; i < n;) {
        // Smoothing: go straight on to the last node still in sight of the anchor.
        std::size_t j = i;
        // If node 0 sees nodes 1 to 3 but not 4, only node 3 becomes a point, and the next stretch
        // is tested from there. Without smoothing each node gets a point.
        if (smoothPaths)
            while (j + 1 < n && LineOfSight(out.nodes[anchor], out.nodes[j + 1])) ++j;
        out.points.push_back(NodePosition(out.nodes[j]));
        anchor = j;
        i = j + 1;
    }
    // The last point becomes the exact goal only if the goal lies in the node reached. If it was
    // blocked or off the grid, the path ends at the centre of the nearest walkable node.
    if (NodeAt(goal) == g) {
        const Vector3 exact(goal.x, _center.y, goal.z);
        if (out.nodes.size() == 1 && NodeAt(start) == s) out.points.clear();
        if (out.points.empty()) out.points.push_back(exact);
        else out.points.back() = exact;
    }
    return true;
}

// Visits the nodes the segment crosses by always stepping over the nearer border. For 2 columns
// and 1 row, nextX starts at 0.25 and nextZ at 0.5, so the steps go x, z, x.
bool GridGraph::LineOfSight(int a, int b) const {
    if (!IsWalkable(a) || !IsWalkable(b)) return false;
    int x = a % _width, z = a / _width;
    const int bx = b % _width, bz = b / _width;
    const int dx = bx - x, dz = bz - z;
    const int stepX = dx > 0 ? 1 : -1, stepZ = dz > 0 ? 1 : -1;
    // Along the segment from centre to centre, t runs 0..1; the first border on each axis is
    // half a node away.
    constexpr double kNever = 1e30;
    const double deltaX = dx != 0 ? 1.0 / std::abs(dx) : kNever;
    const double deltaZ = dz != 0 ? 1.0 / std::abs(dz) : kNever;
    double nextX = dx != 0 ? 0.5 * deltaX : kNever;
    double nextZ = dz != 0 ? 0.5 * deltaZ : kNever;
    while (x != bx || z != bz) {
        // Compared with a tolerance, because repeated additions can leave two equal crossings
        // slightly apart.
        if (std::fabs(nextX - nextZ) < 1e-9) {
            // Through a corner: both nodes beside it must be open, as for a diagonal step.
            if (!IsWalkable(x + stepX, z) || !IsWalkable(x, z + stepZ)) return false;
            x += stepX;
            z += stepZ;
            nextX += deltaX;
            nextZ += deltaZ;
        } else if (nextX < nextZ) {
            x += stepX;
            nextX += deltaX;
        } else {
            z += stepZ;
            nextZ += deltaZ;
        }
        if (!IsWalkable(x, z)) return false;
    }
    return true;
}

}  // namespace gr
