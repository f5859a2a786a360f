#pragma once
// AnimatorController: the shared description of an animation state machine (our controller
// asset). Animators that use it keep their own parameter values, state and behaviours.
//
// - Parameters: float, int, bool and trigger, each with a default. Names are looked up by
//   Animator::StringToHash.
// - States play a clip, a blend tree, or nothing (an empty state lasts one second per cycle).
//   A state's speed is `speed`, times the float parameter `speedParameter` when set, times the
//   animator's own speed.
// - Transitions leave a state (or any state) when all their conditions hold and, with an exit
//   time, once the state's normalised time reaches it: on a looping motion an exit time below 1
//   is tested on every cycle as the time passes it; on a motion that does not loop (it holds its
//   last frame) the transition may fire any time after it. A transition with neither conditions
//   nor an exit time never fires. Triggers are consumed by the transition that used them.
// - The controller's first state is the default unless `defaultState` names another.
#include "engine/anim/AnimationClip.h"
#include "engine/core/Math.h"
#include "engine/scene/DataAsset.h"
#include "engine/scene/Object.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gr {

class StateMachineBehaviour;

// Stable 32-bit hash of a state or parameter name (FNV-1a).
int AnimatorHash(std::string_view name);

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
    std::string name;
    int nameHash = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;  // also the trigger's initial state (false)
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    ConditionMode mode = ConditionMode::If;
    std::string parameter;
    float threshold = 0;
    int parameterIndex = -1;  // resolved by AnimatorController::Prepare
};

struct AnimatorTransition {
    std::string destination;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;            // normalised time of the source state
    float duration = 0.25f;        // blend length: seconds, or source cycles without fixed duration
    bool hasFixedDuration = true;
    float offset = 0;              // normalised start time in the destination
    bool canTransitionToSelf = false;  // any-state transitions only
    int destinationIndex = -1;     // resolved by Prepare

    // Builders: state.AddTransition("Walk").Greater("Speed", 0.1f).Duration(0.1f).
    AnimatorTransition& When(ConditionMode mode, std::string parameter, float threshold = 0) {
        conditions.push_back({mode, std::move(parameter), threshold, -1});
        return *this;
    }
    AnimatorTransition& If(std::string p) { return When(ConditionMode::If, std::move(p)); }
    AnimatorTransition& IfNot(std::string p) { return When(ConditionMode::IfNot, std::move(p)); }
    AnimatorTransition& Greater(std::string p, float v) { return When(ConditionMode::Greater, std::move(p), v); }
    AnimatorTransition& Less(std::string p, float v) { return When(ConditionMode::Less, std::move(p), v); }
    AnimatorTransition& Equals(std::string p, int v) { return When(ConditionMode::Equals, std::move(p), float(v)); }
    AnimatorTransition& NotEqual(std::string p, int v) { return When(ConditionMode::NotEqual, std::move(p), float(v)); }
    AnimatorTransition& ExitTime(float t) { hasExitTime = true; exitTime = t; return *this; }
    AnimatorTransition& Duration(float seconds) { duration = seconds; hasFixedDuration = true; return *this; }
    AnimatorTransition& Offset(float normalized) { offset = normalized; return *this; }
    AnimatorTransition& ToSelf(bool allowed = true) { canTransitionToSelf = allowed; return *this; }
};

struct BlendTreeChild {
    Ref<AnimationClip> clip;
    float threshold = 0;       // 1D trees
    Vector2 position{0};       // 2D trees
    float timeScale = 1;
};

// Mixes clips by one or two float parameters. All children play at the same normalised time,
// so a walk and a run of different lengths stay in step.
struct BlendTree {
    enum class Type {
        Simple1D,             // linear between the two nearest thresholds, held at the ends
        FreeformCartesian2D,  // gradient-band weights over the children's positions
    };
    Type type = Type::Simple1D;
    std::string parameter;   // x
    std::string parameterY;  // 2D only
    std::vector<BlendTreeChild> children;
    int parameterIndex = -1, parameterYIndex = -1;  // resolved by Prepare

    BlendTree& Add(AnimationClip* clip, float threshold) {
        children.push_back({clip, threshold, Vector2(threshold, 0), 1});
        return *this;
    }
    BlendTree& Add(AnimationClip* clip, Vector2 position) {
        children.push_back({clip, 0, position, 1});
        return *this;
    }
    // Weights for the blend point (x, y), one per child, summing to 1 (all 0 without children).
    void Weights(float x, float y, std::vector<float>& out) const;
};

using BehaviourFactory = std::function<std::unique_ptr<StateMachineBehaviour>()>;

struct AnimatorState {
    std::string name;
    int nameHash = 0;
    Ref<AnimationClip> clip;
    std::optional<BlendTree> blendTree;  // used instead of the clip when set
    float speed = 1;
    std::string speedParameter;          // a float parameter multiplying the speed
    int speedParameterIndex = -1;        // resolved by Prepare
    std::vector<AnimatorTransition> transitions;
    std::vector<BehaviourFactory> behaviours;

    AnimatorTransition& AddTransition(std::string destination) {
        AnimatorTransition& t = transitions.emplace_back();
        t.destination = std::move(destination);
        return t;
    }
    // Every animator that uses the controller gets its own T, set up by `configure`.
    template <class T>
    void AddBehaviour(std::function<void(T&)> configure = {}) {
        behaviours.push_back([configure]() -> std::unique_ptr<StateMachineBehaviour> {
            auto b = std::make_unique<T>();
            if (configure) configure(*b);
            return b;
        });
    }
    bool Loops() const;
};

class AnimatorController : public DataAsset {
public:
    std::vector<AnimatorControllerParameter> parameters;
    std::deque<AnimatorState> states;  // a deque, so a state's reference stays valid while adding
    std::vector<AnimatorTransition> anyStateTransitions;
    std::string defaultState;

    AnimatorControllerParameter& AddFloat(std::string name, float value = 0);
    AnimatorControllerParameter& AddInt(std::string name, int value = 0);
    AnimatorControllerParameter& AddBool(std::string name, bool value = false);
    AnimatorControllerParameter& AddTrigger(std::string name);

    AnimatorState& AddState(std::string name, AnimationClip* clip = nullptr);
    AnimatorState& AddBlendTreeState(std::string name, BlendTree tree);
    AnimatorTransition& AddAnyStateTransition(std::string destination) {
        AnimatorTransition& t = anyStateTransitions.emplace_back();
        t.destination = std::move(destination);
        return t;
    }

    int FindState(int nameHash) const;
    int FindParameter(int nameHash) const;
    int DefaultStateIndex() const;

    // Resolves every name (destinations, condition and blend parameters, speed parameters) to
    // an index. A name that matches nothing is logged once as an error naming the controller,
    // the state and the name; that transition never fires, that parameter reads as 0. Called by
    // animators when they bind (Animator::Rebind after editing a controller in use).
    void Prepare();

private:
    std::vector<std::string> _complaints;
};

}  // namespace gr
