// The animator's inverse-kinematics pass: after the pose is written, the IK receivers on the
// animator's node set goals for the four limbs, the body and the gaze; the limbs are then solved
// with two bones each, and what the pass moved is put back before the next evaluation.
#include "engine/anim/Animator.h"

#include "engine/anim/IKSolver.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

namespace gr {

// Holds the goals as shared state between callbacks and solver: the setters only store values, and
// RunIK turns nodes once every receiver has been called. RunIK zeroes the weights first, so a
// weight set outside OnAnimatorIK is lost before it could be used. Nodes go through RememberForIK
// before they are changed, which lets RestoreIK undo the pass.
void Animator::SetIKPosition(AvatarIKGoal g, const Vector3& p) { _goals[int(g)].position = p; }
void Animator::SetIKRotation(AvatarIKGoal g, const Quaternion& q) { _goals[int(g)].rotation = q; }
void Animator::SetIKPositionWeight(AvatarIKGoal g, float w) { _goals[int(g)].positionWeight = Math::Clamp01(w); }
void Animator::SetIKRotationWeight(AvatarIKGoal g, float w) { _goals[int(g)].rotationWeight = Math::Clamp01(w); }
Vector3 Animator::GetIKPosition(AvatarIKGoal g) const { return _goals[int(g)].position; }
Quaternion Animator::GetIKRotation(AvatarIKGoal g) const { return _goals[int(g)].rotation; }
float Animator::GetIKPositionWeight(AvatarIKGoal g) const { return _goals[int(g)].positionWeight; }

void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float clampWeight) {
    _lookWeight = Math::Clamp01(weight);
    _lookBody = Math::Clamp01(bodyWeight);
    _lookHead = Math::Clamp01(headWeight);
    _lookClamp = Math::Clamp01(clampWeight);
}

// The first record of a node wins: a second one in the same pass would save a pose IK has already
// changed. Local values do not depend on the order in which parents and children are restored.
void Animator::RememberForIK(Node* n) {
    if (!n) return;
    for (auto& r : _restore)
        if (r.node.Get() == n) return;
    _restore.push_back({n, n->LocalPosition(), n->LocalRotation()});
}

void Animator::RestoreIK() {
    for (auto& r : _restore) {
        if (Node* n = r.node.Get()) {
            if (n->LocalPosition() != r.position) n->SetLocalPosition(r.position);
            if (n->LocalRotation() != r.rotation) n->SetLocalRotation(r.rotation);
        }
    }
    _restore.clear();
}

void Animator::RunIK() {
    const auto& comps = GetNode()->Components();
    const std::uint64_t registered = GetWorld().RegisteredComponents();
    // The casts are repeated only when one of these two counts changes. The cached indices serve
    // just the early exit below; the callback loop casts again.
    if (registered != _ikScanRegistered || comps.size() != _ikScanCount) {
        _ikScanRegistered = registered;
        _ikScanCount = comps.size();
        _ikReceivers.clear();
        for (std::size_t i = 0; i < comps.size(); ++i)
            if (dynamic_cast<AnimatorIKReceiver*>(comps[i].get())) _ikReceivers.push_back(i);
    }
    bool any = false;
    for (std::size_t i : _ikReceivers)
        if (!comps[i]->IsDestroyed()) { any = true; break; }
    if (!any) return;

    // Goals start each pass where the limbs are, with no weight.
    for (int g = 0; g < 4; ++g) {
        Goal& goal = _goals[g];
        // A limb that no receiver gives a weight is skipped by the solve loop.
        goal.positionWeight = goal.rotationWeight = 0;
        if (Node* end = _limbs[g].end.Get()) {
            goal.position = end->Position();
            goal.rotation = end->Rotation();
        }
    }
    _lookWeight = 0;
    Node* body = _hips.Get() ? _hips.Get() : GetNode();
    _bodyPosition = body->Position();
    _bodyRotation = body->Rotation();
    _bodyPositionSet = _bodyRotationSet = false;

    // The list is read afresh on each turn because a callback may add or remove components.
    for (std::size_t i = 0; i < GetNode()->Components().size(); ++i) {
        Component* comp = GetNode()->Components()[i].get();
        auto* r = dynamic_cast<AnimatorIKReceiver*>(comp);
        if (!r || comp->IsDestroyed() || !comp->Enabled()) continue;
        r->OnAnimatorIK(0);
        // A callback may destroy this animator, so no member is touched after that.
        if (!Alive()) return;
    }

    // The hips move before the limbs are solved. Goals were captured earlier in world space, so a
    // foot given only weight 1 returns to its old place if it can reach it. Without hips, a body
    // pose that was set has no effect.
    if (Node* hips = _hips.Get()) {
        if (_bodyPositionSet || _bodyRotationSet) RememberForIK(hips);
        if (_bodyPositionSet) hips->SetPosition(_bodyPosition);
        if (_bodyRotationSet) hips->SetRotation(_bodyRotation);
    }
    const Vector3 forward = GetNode()->Forward();
    for (int g = 0; g < 4; ++g) {
        const Goal& goal = _goals[g];
        Node* upper = _limbs[g].upper.Get();
        Node* lower = _limbs[g].lower.Get();
        Node* end = _limbs[g].end.Get();
        if (!upper || !lower || !end || (goal.positionWeight <= 0 && goal.rotationWeight <= 0)) continue;
        RememberForIK(upper);
        RememberForIK(lower);
        RememberForIK(end);
        // Knees bend forward, elbows backward, when a limb is straight.
        const bool leg = g == int(AvatarIKGoal::LeftFoot) || g == int(AvatarIKGoal::RightFoot);
        IKSolver::TwoBone(*upper, *lower, *end, goal.position, goal.positionWeight, leg ? forward : -forward);
        // This comes after TwoBone, since turning the upper and lower bones carries the end along.
        if (goal.rotationWeight > 0) end->SetRotation(Math::Slerp(end->Rotation(), goal.rotation, goal.rotationWeight));
    }
    if (_lookWeight > 0) {
        // A clamp of 0 allows 180 degrees, 0.5 allows 90 and 1 allows no turn. With 0.5, a target
        // 120 degrees away and a combined weight of 0.2, LookAt turns 0.2 * 90 / 120 = 0.15 of the
        // way, 18 degrees.
        const float maxAngle = 180.0f * (1.0f - _lookClamp);
        if (Node* spine = _spine.Get(); spine && _lookBody > 0) {
            RememberForIK(spine);
            IKSolver::LookAt(*spine, _lookAtPosition, _lookWeight * _lookBody, maxAngle);
        }
        // The head is solved last, from the pose the spine's turn leaves it in.
        if (Node* head = _head.Get()) {
            RememberForIK(head);
            IKSolver::LookAt(*head, _lookAtPosition, _lookWeight * _lookHead, maxAngle);
        }
    }
}

}  // namespace gr
