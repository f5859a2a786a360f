/*
 * Hands stored goals to the animator during its inverse-kinematics pass. The mount flag of the
 * character on the same node picks the walking or riding entry of each limb's list; the setters
 * only store, and the next pass applies what they stored.
 */
#include "game/player/IKSetup.h"

#include "game/player/CharacterControll.h"

namespace gr {

void IKSetup::Awake() { _animator = Ref<Animator>(GetComponent<Animator>()); }

void IKSetup::SetLookGoal(Node* goal) {
    _lookAtGoal = Ref<Node>(goal);
    _lookAtWeight = goal ? 1.0f : 0.0f;
}

void IKSetup::SetHandGoalSaw(bool left, Node* target) {
    auto& list = left ? _leftHandGoals : _rightHandGoals;
    if (list.empty()) list.resize(2);
    list[0] = Ref<Node>(target);
}

void IKSetup::OnAnimatorIK(int) {
    Animator* animator = _animator.Get();
    if (!animator) return;
    const CharacterControll* character = GetComponent<CharacterControll>();
    const std::size_t i = character && character->IsMount ? 1 : 0;
    // While riding, the body is raised and pushed forward before the limb goals are applied.
    if (i == 1) animator->SetBodyPosition(animator->BodyPosition() + 0.7f * Math::kUp + 0.2f * animator->node().Forward());
    auto apply = [&](const std::vector<Ref<Node>>& list, AvatarIKGoal goal) {
        // A limb with a short list or an empty entry is skipped, which is how feet can go without
        // goals.
        if (list.size() <= i) return;
        if (Node* g = list[i].Get()) {
            animator->SetIKPositionWeight(goal, 1.0f);
            animator->SetIKPosition(goal, g->Position());
        }
    };
    apply(_rightHandGoals, AvatarIKGoal::RightHand);
    apply(_leftHandGoals, AvatarIKGoal::LeftHand);
    apply(_rightFootGoals, AvatarIKGoal::RightFoot);
    apply(_leftFootGoals, AvatarIKGoal::LeftFoot);
    if (Node* look = _lookAtGoal.Get()) {
        animator->SetLookAtWeight(_lookAtWeight);
        animator->SetLookAtPosition(look->Position() + 2.0f * Math::kUp);
    }
}

}  // namespace gr
