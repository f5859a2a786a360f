#pragma once
// IKSetup: hand, foot and look-at goals for the inverse-kinematics pass of the animator on the
// same node. Each goal list holds two entries: 0 for walking, 1 for riding the mount.
#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

#include <vector>

namespace gr {

class IKSetup : public Component, public AnimatorIKReceiver {
public:
    std::vector<Ref<Node>> _rightHandGoals{2};
    std::vector<Ref<Node>> _leftHandGoals{2};
    std::vector<Ref<Node>> _rightFootGoals;
    std::vector<Ref<Node>> _leftFootGoals;

    // A goal to look at (2 units above it), or none.
    void SetLookGoal(Node* goal);
    // The walking goal of the left (true) or right hand.
    void SetHandGoalSaw(bool left, Node* target);
    float LookAtWeight() const { return _lookAtWeight; }

    void Awake() override;
    void OnAnimatorIK(int layerIndex) override;

private:
    Ref<Animator> _animator;
    Ref<Node> _lookAtGoal;
    float _lookAtWeight = 0;
};

}  // namespace gr
