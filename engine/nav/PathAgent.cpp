/*
 * Walks a node along a planned grid path. Update decides whether the current plan still holds,
 * calls SearchPath when it doesn't, then spends the frame's step on the path's points. SearchPath
 * records the destination, graph version and time of each plan, and Update compares against those
 * records. The _waypoint cursor ties the rest together: Update advances it, a new plan resets it,
 * and the arrival and distance queries read from it.
 */
#include "engine/nav/PathAgent.h"

#include "engine/nav/GridPathfinder.h"
#include "engine/physics/CharacterController.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>

namespace gr {

namespace {
float GroundDistance(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
constexpr float kMoved = 1e-4f;  // a destination that moved less than this did not move
}  // namespace

void PathAgent::MoveWith(CharacterController* mover) {
    Ref<CharacterController> ref(mover);
    move = [ref](const Vector3& delta) {
        if (CharacterController* c = ref.Get()) c->Move(delta);
    };
}

GridGraph* PathAgent::Graph() const {
    GridPathfinder* p = pathfinder.Get();
    if (!p) p = _found.Get();
    return p ? p->Graph(graphIndex) : nullptr;
}

Vector3 PathAgent::Destination() const {
    if (Node* t = target.Get()) return t->Position();
    return _destination;
}

bool PathAgent::ReachedDestination() const {
    const Vector3 dest = Destination();
    if (GroundDistance(GetNode()->Position(), dest) <= endReachedDistance) return true;
    // These flags describe the last plan, so they count only while the destination is still the
    // one that plan was made for.
    return _hasPath && _goalBlocked && _waypoint >= _path.points.size() &&
           GroundDistance(dest, _searchedDestination) < kMoved;
}

float PathAgent::RemainingDistance() const {
    if (!_hasPath) return 0;
    float d = 0;
    Vector3 at = GetNode()->Position();
    for (std::size_t i = _waypoint; i < _path.points.size(); ++i) {
        d += GroundDistance(at, _path.points[i]);
        at = _path.points[i];
    }
    return d;
}

void PathAgent::SearchPath() {
    const Vector3 dest = Destination();
    // Recorded before the graph is looked up, so a search without a graph counts too and Update
    // waits repathRate before it tries again.
    _searched = true;
    _searchedDestination = dest;
    _sinceSearch = 0;
    _waypoint = 0;
    // The scene's pathfinder is looked up here only, not every frame.
    if (!pathfinder && !_found) _found = GetWorld().FindObjectOfType<GridPathfinder>();
    GridGraph* g = Graph();
    if (!g) {
        _hasPath = false;
        _path.Clear();
        return;
    }
    _searchedVersion = g->Version();
    // Room for a path twice across the graph, kept from then on: planning again in play does
    // not grow the lists (only a longer, winding path does, once).
    const std::size_t room = 2 * static_cast<std::size_t>(std::max(g->width, g->depth)) + 1;
    if (_path.nodes.capacity() < room) _path.nodes.reserve(room);
    if (_path.points.capacity() < room) _path.points.reserve(room);
    _hasPath = g->FindPath(GetNode()->Position(), dest, _path);
    const int goalNode = g->NodeAt(dest);
    // FindPath ends at the nearest walkable node when the goal's own is blocked, so
    // ReachedDestination must know that the path stops short.
    _goalBlocked = goalNode < 0 || !g->IsWalkable(goalNode);
}

void PathAgent::Teleport(const Vector3& p) {
    GetNode()->SetPosition(p);
    SearchPath();
}

void PathAgent::Update() {
    const float dt = Time::DeltaTime();
    _velocity = Vector3(0);
    _sinceSearch += dt;
    GridGraph* g = Graph();
    const Vector3 dest = Destination();
    if (!_searched || GroundDistance(dest, _searchedDestination) >= kMoved) {
        SearchPath();
    } else if (_sinceSearch >= repathRate && (!g || g->Version() != _searchedVersion)) {
        SearchPath();  // the graph changed, or there was none to plan on
    }
    if (!canMove || !_hasPath || dt <= 0) return;

    Node& node = *GetNode();
    const Vector3 from = node.Position();
    Vector3 at = from;
    float step = maxSpeed * dt;
    // One step can pass several points: with 0.5 to go and a point 0.3 away, the agent takes it
    // and spends 0.2 towards the next. The division below is reached only when d exceeds a
    // positive step, so d is never zero there.
    while (step > 0 && _waypoint < _path.points.size()) {
        const Vector3 wp(_path.points[_waypoint].x, at.y, _path.points[_waypoint].z);
        const float d = Math::Distance(at, wp);
        if (d <= step) {
            at = wp;
            step -= d;
            ++_waypoint;
        } else {
            at += (wp - at) * (step / d);
            step = 0;
        }
    }
    const Vector3 delta = at - from;
    if (Math::IsNearlyZero(delta)) return;
    if (move) move(delta);
    else node.SetPosition(at);
    // This is the velocity asked for; a mover that shortens the step does not change it.
    _velocity = delta / dt;
    if (updateRotation) {
        const Quaternion want = Math::LookRotation(Vector3(delta.x, 0, delta.z), Math::kUp, node.Rotation());
        node.SetRotation(rotationSpeed > 0 ? Math::RotateTowards(node.Rotation(), want, rotationSpeed * dt) : want);
    }
}

}  // namespace gr
