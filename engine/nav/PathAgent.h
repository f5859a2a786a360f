#pragma once
// PathAgent: walks its node along grid paths to a destination (or to a target node it follows).
//
// Every Update (scaled time; it moves nothing while the time scale is 0): the destination is
// taken from `target` when set; the path is planned again at once when the destination moved,
// and every `repathRate` seconds while the graph has changed since the last plan. The agent then
// walks the path at `maxSpeed` on the ground plane: x and z change, its height stays.
//
// Moving the node: by default the agent sets the node's position itself. With `move` set it
// gives the step it wants this frame (a world displacement) to that callback instead, for
// example a capsule mover that resolves collisions (MoveWith); the next frame walks on from
// wherever the node ended up. With `updateRotation` it turns the node toward where it walks, at most
// `rotationSpeed` degrees per second.
//
// A destination that no path reaches (walled in, or no walkable node) leaves the agent standing
// with HasPath() false until a later plan finds one.
#include "engine/core/Math.h"
#include "engine/nav/GridGraph.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

#include <functional>

namespace gr {

class CharacterController;
class GridPathfinder;

class PathAgent : public Component {
public:
    float maxSpeed = 1;
    bool canMove = true;
    float endReachedDistance = 0.2f;
    float repathRate = 0.5f;
    bool updateRotation = true;
    float rotationSpeed = 360;
    Ref<Node> target;                    // followed when set
    Ref<GridPathfinder> pathfinder;      // the scene's first one when empty
    int graphIndex = 0;
    std::function<void(const Vector3& delta)> move;

    // Routes the steps to a capsule mover (nothing moves while it is gone or disabled).
    void MoveWith(CharacterController* mover);

    void SetDestination(const Vector3& p) { _destination = p; }
    Vector3 Destination() const;
    // True once the agent is within `endReachedDistance` of the destination (on the ground
    // plane), or, for a destination on a blocked node, once it has walked its path to the
    // nearest walkable node.
    bool ReachedDestination() const;
    bool HasPath() const { return _hasPath; }
    // True once a plan was made (HasPath then tells whether it found a way).
    bool HasSearched() const { return _searched; }
    // Ground distance still to walk along the path (0 without one).
    float RemainingDistance() const;
    Vector3 Velocity() const { return _velocity; }
    const GridPath& Path() const { return _path; }
    // Plans now, from the node's position to the destination.
    void SearchPath();
    // Puts the node at `p` and plans from there.
    void Teleport(const Vector3& p);
    GridGraph* Graph() const;

    void Update() override;

private:
    Vector3 _destination{0};
    Vector3 _searchedDestination{0};
    bool _searched = false;
    bool _hasPath = false;
    bool _goalBlocked = false;
    std::uint64_t _searchedVersion = 0;
    float _sinceSearch = 0;
    std::size_t _waypoint = 0;
    GridPath _path;
    Vector3 _velocity{0};
    mutable Ref<GridPathfinder> _found;
};

}  // namespace gr
