#pragma once
// StateMachineBehaviour: game code attached to a state of an AnimatorController (the game's SM...
// classes). Each animator has its own instance per state. The callbacks run inside the
// animator's evaluation (see Animator for the order): OnStateEnter when the state starts (the
// first frame of a transition into it), OnStateUpdate on every evaluation while it plays
// (during transitions for both states), OnStateExit when it stops (the end of the transition out
// of it). Deactivating the animator's node calls no exit; re-activation enters the default state.
#include "engine/anim/AnimatorStateInfo.h"

namespace gr {

class Animator;

class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layerIndex*/) {}
    virtual void OnStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layerIndex*/) {}
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layerIndex*/) {}
};

}  // namespace gr
