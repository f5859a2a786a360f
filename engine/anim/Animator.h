#pragma once
// Animator: plays an AnimatorController (or, without one, a default clip) on its node's tree.
//
// When: the AnimationSystem evaluates every active and enabled animator once per frame, after
// Update and the timed sequences and before LateUpdate, so LateUpdate (mowers, the camera) reads
// this frame's pose. Time is the scaled frame time (a time scale of 0 freezes every animator)
// times `speed`, or the unscaled time with `useUnscaledTime`.
//
// One evaluation, in this order:
//   1. nodes the last IK pass turned are put back to their pose from before it
//   2. a pending Play/CrossFade, or (first evaluation after activation) the default state is
//      entered: OnStateEnter of its behaviours
//   3. the playing state (and the one being blended in) advance
//   4. a transition that has run its duration ends: OnStateExit of the state it left
//   5. unless a transition is running, the any-state transitions and then the current state's,
//      in the order they were added, are tested; the first that holds starts: its triggers are
//      consumed, OnStateEnter of the destination runs (a zero-length transition then ends at
//      once: OnStateExit of the source). One transition at most starts per evaluation and a
//      running transition is not interrupted.
//   6. OnStateUpdate of the current state, then of the one being blended in
//   7. the pose is sampled, blended and written to the nodes
//   8. animation events whose clip time was passed in step 3 fire, in clip-time order, the
//      current state's first; from a blend tree only its heaviest clip fires
//   9. the IK pass, when the node has an AnimatorIKReceiver: goals are cleared (no weight, at
//      the limbs' animated pose), OnAnimatorIK(0) runs on every enabled receiver of the node,
//      then the body position and rotation, the limbs (left foot, right foot, left hand, right
//      hand, each a two-bone chain) and the look-at (spine, then head) are solved on `rig`
// Callbacks may change parameters (seen from the next step on); an animator that a callback
// deactivates or destroys stops its evaluation there.
// Nodes that any clip of the controller (or the default clip) drives are owned by the animator:
// each evaluation writes them, with their rest value (the pose when the animator bound) where no
// playing clip drives them. Drive child nodes of a moving object, not the object itself.
//
// Re-activation (OnEnable) puts every parameter back to its default and the state machine back
// to its default state at time 0.
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorStateInfo.h"
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gr {

class AnimatedProperties;

enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

// Child paths (from the animator's node) of the nodes the IK pass works on. An empty path is a
// missing bone: that goal or the look-at is skipped.
struct AnimatorRig {
    std::string hips;  // the body: BodyPosition / BodyRotation
    std::string spine, head;
    std::string leftUpperArm, leftLowerArm, leftHand;
    std::string rightUpperArm, rightLowerArm, rightHand;
    std::string leftUpperLeg, leftLowerLeg, leftFoot;
    std::string rightUpperLeg, rightLowerLeg, rightFoot;
};

// A component on the animator's node that sets IK goals (the game's IKSetup).
class AnimatorIKReceiver {
public:
    virtual ~AnimatorIKReceiver() = default;
    virtual void OnAnimatorIK(int layerIndex) = 0;
};

// A component on the animator's node that hears every animation event.
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    virtual void OnAnimationEvent(const AnimationEvent& e) = 0;
};

class Animator : public Component {
public:
    Animator();
    ~Animator() override;

    Ref<AnimatorController> controller;
    Ref<AnimationClip> defaultClip;  // played when there is no controller
    bool playDefaultOnEnable = true;  // without a controller: start the default clip on activation
    float speed = 1;
    bool useUnscaledTime = false;
    AnimatorRig rig;

    static int StringToHash(std::string_view name) { return AnimatorHash(name); }

    // --- parameters ----------------------------------------------------------------------
    // Unknown names and the wrong kind are logged once per name and otherwise ignored.
    void SetFloat(std::string_view name, float v);
    void SetFloat(int hash, float v);
    float GetFloat(std::string_view name);
    float GetFloat(int hash);
    void SetInteger(std::string_view name, int v);
    void SetInteger(int hash, int v);
    int GetInteger(std::string_view name);
    int GetInteger(int hash);
    void SetBool(std::string_view name, bool v);
    void SetBool(int hash, bool v);
    bool GetBool(std::string_view name);
    bool GetBool(int hash);
    // A trigger stays set until a transition consumes it or it is reset.
    void SetTrigger(std::string_view name);
    void SetTrigger(int hash);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int hash);
    bool HasParameter(int hash);

    // --- playback ------------------------------------------------------------------------
    // Jumps to a state at the next evaluation (the states playing now exit first). Without a
    // controller, Play() restarts the default clip.
    void Play(std::string_view stateName, float normalizedTime = 0) { Play(StringToHash(stateName), normalizedTime); }
    void Play(int stateHash, float normalizedTime = 0);
    void Play();
    void Stop();  // without a controller: stops the default clip where it is
    // Blends to a state over `seconds`, from the next evaluation.
    void CrossFade(std::string_view stateName, float seconds) { CrossFade(StringToHash(stateName), seconds); }
    void CrossFade(int stateHash, float seconds);
    bool IsPlaying() const;

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layerIndex = 0) const;
    // The state being blended in (empty info when no transition runs).
    AnimatorStateInfo GetNextAnimatorStateInfo(int layerIndex = 0) const;
    bool IsInTransition(int layerIndex = 0) const;

    // This animator's behaviour of type T on any state (they exist once the animator bound).
    template <class T> T* GetBehaviour() {
        EnsureBound();
        for (auto& list : _behaviours)
            for (auto& b : list)
                if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }

    // --- events --------------------------------------------------------------------------
    using EventHandler = std::function<void(const AnimationEvent&)>;
    // Calls `handler` for every event named `functionName`. Events go to these handlers first,
    // then to the AnimationEventReceivers of the node.
    void AddEventListener(std::string functionName, EventHandler handler);

    // --- inverse kinematics (inside OnAnimatorIK) ------------------------------------------
    void SetIKPosition(AvatarIKGoal goal, const Vector3& position);
    void SetIKRotation(AvatarIKGoal goal, const Quaternion& rotation);
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    Vector3 GetIKPosition(AvatarIKGoal goal) const;
    Quaternion GetIKRotation(AvatarIKGoal goal) const;
    float GetIKPositionWeight(AvatarIKGoal goal) const;
    void SetLookAtPosition(const Vector3& position) { _lookAtPosition = position; }
    // weight: overall; bodyWeight: share the spine turns; headWeight: share the head turns;
    // clampWeight: 0 lets the look turn freely, 1 not at all (0.5 limits it to 90 degrees).
    void SetLookAtWeight(float weight, float bodyWeight = 0, float headWeight = 1, float clampWeight = 0.5f);
    // The body (rig.hips, else the animator's node) after this frame's animation. Writable in
    // the IK pass: the hips move (or turn) there before the limbs are solved, for this frame.
    Vector3 BodyPosition() const { return _bodyPosition; }
    void SetBodyPosition(const Vector3& p) { _bodyPosition = p; _bodyPositionSet = true; }
    Quaternion BodyRotation() const { return _bodyRotation; }
    void SetBodyRotation(const Quaternion& q) { _bodyRotation = q; _bodyRotationSet = true; }

    // --- engine ------------------------------------------------------------------------------
    // Re-reads the controller and clips (done by itself when `controller` or `defaultClip`
    // change): bindings, parameters back to their defaults, the default state at the next
    // evaluation. Asked for from inside an evaluation, it happens at the start of the next one.
    void Rebind();
    // One evaluation of `dt` seconds (before `speed`); called by the AnimationSystem.
    void Evaluate(float dt);

    void Awake() override;
    void OnEnable() override;

private:
    struct Binding;
    struct Playback {
        int state = -1;
        double time = 0;        // normalised
        double previous = 0;    // normalised time before the last advance (exit times)
        double eventsUpTo = 0;  // events up to this normalised time have fired
    };
    struct ParamValue {
        int hash = 0;
        AnimatorParameterType type = AnimatorParameterType::Float;
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct Goal {
        Vector3 position{0};
        Quaternion rotation{1, 0, 0, 0};
        float positionWeight = 0, rotationWeight = 0;
    };
    struct Limb {
        Ref<Node> upper, lower, end;
    };
    struct Restore {
        Ref<Node> node;
        Vector3 position;
        Quaternion rotation;
    };
    struct Pending {
        enum Kind { None, Play, CrossFade } kind = None;
        int state = -1;
        float value = 0;
    };

    void EnsureBound();
    void BindClip(const AnimationClip* clip);
    // The parameter, or nullptr (logged once per name) when it is missing or of another kind.
    ParamValue* FindParam(int hash, AnimatorParameterType type, std::string_view name = {});
    bool Alive() const;
    void ResetState();

    // State machine
    void EnterState(Playback& p, int state, double normalizedTime);
    void ExitState(const Playback& p);
    void Advance(Playback& p, float dt);
    bool CheckTransitions();
    bool ConditionsHold(const AnimatorTransition& t) const;
    bool ExitTimeReached(const AnimatorTransition& t, const Playback& p) const;
    void StartTransition(const AnimatorTransition& t);
    void StartBlend(int state, float seconds, double offset);
    void FinishTransition();
    void ApplyPending();
    float StateSpeed(int state) const;
    float StateLength(int state) const;
    AnimatorStateInfo Info(const Playback& p) const;

    // Pose
    void ClearPose();
    void SampleState(Playback& p, float weight);
    void SampleClip(const AnimationClip* clip, double normalizedTime, float weight);
    void CollectEvents(const AnimationClip* clip, double fromNormalized, double toNormalized);
    void WritePose();
    void DispatchEvents();
    void RunIK();
    void RestoreIK();
    void RememberForIK(Node* n);

    // Bound data
    Ref<AnimatorController> _boundController;             // reads empty once the asset is gone
    const AnimatorController* _boundControllerPtr = nullptr;  // what was bound, to notice changes
    const AnimationClip* _boundClip = nullptr;
    bool _bound = false;
    bool _evaluating = false;
    bool _rebindPending = false;
    std::vector<Binding> _bindings;
    std::vector<std::pair<const AnimationClip*, std::vector<int>>> _clipTracks;  // track -> binding
    std::vector<ParamValue> _params;
    std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> _behaviours;
    std::vector<int> _warned;  // hashes already warned about

    // State machine
    Playback _current, _next;
    bool _inTransition = false;
    float _transitionElapsed = 0, _transitionDuration = 0;
    bool _enterDefault = true;
    Pending _pending;
    bool _clipPlaying = false;
    double _clipTime = 0, _clipPrevious = 0;  // default clip, seconds

    // Scratch reused every evaluation
    std::vector<float> _weights;
    std::vector<AnimationEvent> _events;
    // Shared, so that a dispatch holds the handler it runs (which may add listeners and move the
    // list) without copying the handler's captures.
    std::vector<std::pair<std::string, std::shared_ptr<const EventHandler>>> _handlers;

    // IK
    std::array<Goal, 4> _goals;
    // Where this node's IK receivers sit in its component list, found again only once the
    // world registered a component or this node's list changed length.
    std::vector<std::size_t> _ikReceivers;
    std::uint64_t _ikScanRegistered = ~std::uint64_t(0);
    std::size_t _ikScanCount = 0;
    std::array<Limb, 4> _limbs;
    Ref<Node> _hips, _spine, _head;
    Vector3 _lookAtPosition{0};
    float _lookWeight = 0, _lookBody = 0, _lookHead = 1, _lookClamp = 0.5f;
    Vector3 _bodyPosition{0};
    Quaternion _bodyRotation{1, 0, 0, 0};
    bool _bodyPositionSet = false, _bodyRotationSet = false;
    std::vector<Restore> _restore;
};

}  // namespace gr
