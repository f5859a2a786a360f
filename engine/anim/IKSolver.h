#pragma once
// Inverse-kinematics solvers on plain nodes. They rotate nodes (world rotations through the
// nodes' parents) and never move or scale them.
#include "engine/core/Math.h"

namespace gr {

class Node;

namespace IKSolver {

// Turns `upper` and `lower` so that `end` (a descendant of `lower`) reaches `target`, or points
// at it fully stretched when it is out of reach. The limb keeps the bend plane it has; a straight
// limb bends toward `bendHint` (a world direction, e.g. forward for a knee). `weight` 0..1 moves
// the goal from where the end is now to the target.
void TwoBone(Node& upper, Node& lower, Node& end, const Vector3& target, float weight, const Vector3& bendHint);

// Turns `node` so that its forward axis points at `target`, by `weight` 0..1 of the way and by
// at most `maxAngleDeg` degrees.
void LookAt(Node& node, const Vector3& target, float weight, float maxAngleDeg = 180.0f);

}  // namespace IKSolver
}  // namespace gr
