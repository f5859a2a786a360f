#include "engine/anim/IKSolver.h"

#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace gr::IKSolver {

namespace {
float AngleBetween(const Vector3& a, const Vector3& b) {
    Vector3 na = Math::SafeNormalize(a), nb = Math::SafeNormalize(b);
    return std::acos(Math::Clamp(glm::dot(na, nb), -1.0f, 1.0f));
}
void RotateWorld(Node& n, const Quaternion& delta) { n.SetRotation(glm::normalize(delta * n.Rotation())); }
}  // namespace

void TwoBone(Node& upper, Node& lower, Node& end, const Vector3& target, float weight, const Vector3& bendHint) {
    weight = Math::Clamp01(weight);
    if (weight <= 0) return;
    const Vector3 a = upper.Position(), b = lower.Position(), c = end.Position();
    const Vector3 t = c + (target - c) * weight;
    const float l1 = Math::Distance(a, b), l2 = Math::Distance(b, c);
    if (l1 < Math::kEpsilon || l2 < Math::kEpsilon) return;
    // Keep the wanted reach a hair inside the limb's range so the angles stay defined.
    const float eps = 1e-4f * (l1 + l2);
    const float d = Math::Clamp(Math::Distance(a, t), std::fabs(l1 - l2) + eps, l1 + l2 - eps);

    const Vector3 ab = b - a, ac = c - a;
    Vector3 axis = glm::cross(ac, ab);
    if (Math::IsNearlyZero(axis, 1e-12f)) axis = glm::cross(ac, bendHint);
    if (Math::IsNearlyZero(axis, 1e-12f)) axis = glm::cross(ac, Math::kRight);
    if (Math::IsNearlyZero(axis, 1e-12f)) axis = glm::cross(ac, Math::kForward);
    axis = Math::SafeNormalize(axis);

    // Law of cosines: the angle at the root between the limb's reach and the upper bone, and
    // the angle at the middle joint, for a reach of d.
    const float rootNow = AngleBetween(ac, ab);
    const float midNow = AngleBetween(a - b, c - b);
    const float rootWant = std::acos(Math::Clamp((l1 * l1 + d * d - l2 * l2) / (2 * l1 * d), -1.0f, 1.0f));
    const float midWant = std::acos(Math::Clamp((l1 * l1 + l2 * l2 - d * d) / (2 * l1 * l2), -1.0f, 1.0f));

    RotateWorld(upper, glm::angleAxis(rootWant - rootNow, axis));
    RotateWorld(lower, glm::angleAxis(midWant - midNow, axis));
    // The reach is now d long; swing it onto the target.
    RotateWorld(upper, Math::FromToRotation(end.Position() - a, t - a));
}

void LookAt(Node& node, const Vector3& target, float weight, float maxAngleDeg) {
    weight = Math::Clamp01(weight);
    const Vector3 to = target - node.Position();
    if (weight <= 0 || Math::IsNearlyZero(to)) return;
    Quaternion delta = Math::FromToRotation(node.Forward(), to);
    const float angle = Math::Angle(Math::kIdentity, delta);
    float share = weight;
    if (angle > maxAngleDeg && angle > 0) share *= maxAngleDeg / angle;
    RotateWorld(node, Math::Slerp(Math::kIdentity, delta, share));
}

}  // namespace gr::IKSolver
