/*
 * Plays a controller's state machine, or a lone default clip, on a node tree. Binding resolves the
 * clips' tracks to shared targets and makes the parameter values and state behaviours; playback
 * then refers to these by index. Each evaluation advances time, picks transitions, adds weighted
 * samples into the targets, writes the pose, and then sends events and runs IK. Play and CrossFade
 * on a state only leave a request for the next evaluation. Behaviours and event handlers run in
 * the midst of this and may disable or destroy the animator, so Alive() is tested after each such
 * call.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/AnimatedProperties.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>

namespace gr {

namespace {
// Events at exactly the entry time belong to the entered state: the window starts just before.
constexpr double kEntryEpsilon = 1e-6;
// Floor for lengths and time scales used as divisors, so a zero gives a large finite rate instead
// of a division by zero.
constexpr float kMinLength = 1e-3f;
// A frame that spans more cycles than this fires the events of the last ones only.
constexpr int kMaxEventCycles = 8;
}  // namespace

// One driven target: a node, a property and, for colours and weights, a name. Clips that drive the
// same target share one binding, which is what lets their samples blend. An evaluation clears
// `sum`, `rotationSum` and `weight`, adds each sample into them, and writes the result out once.
struct Animator::Binding {
    Ref<Node> node;
    TrackProperty property = TrackProperty::Position;
    std::string name;
    // Color and Weight tracks write to one of these, kept alive by `sinkOwner`.
    AnimatedProperties* sink = nullptr;
    MaterialPtr material;
    SkinnedMeshRenderer* skin = nullptr;
    Ref<Component> sinkOwner;
    // Read from the target when it is bound. It stands in for components without a curve, is the
    // base of relative tracks, and fills whatever weight the clips leave open.
    Vector4 rest{0};
    Quaternion restRotation{1, 0, 0, 0};
    Vector4 sum{0};
    // All zeros is an empty sum and not a rotation; identity here would leak into the blend.
    Quaternion rotationSum{0, 0, 0, 0};
    float weight = 0;
};

Animator::Animator() = default;
Animator::~Animator() = default;

// Asked after each callback: once it is false the caller must return without touching playback
// further.
bool Animator::Alive() const { return !IsDestroyed() && IsActiveAndEnabled(); }

void Animator::Awake() { GetWorld().System<AnimationSystem>().Register(this); }

void Animator::OnEnable() {
    if (_bound) ResetState();  // before the first bind there is nothing to reset
}

// Returns to the condition just after binding: parameters at their defaults, no state entered, no
// request waiting. No OnStateExit is sent for the state that is dropped, and the next evaluation
// enters the default state.
void Animator::ResetState() {
    const AnimatorController* c = _boundController.Get();
    for (std::size_t i = 0; c && i < _params.size() && i < c->parameters.size(); ++i) {
        const auto& def = c->parameters[i];
        _params[i].f = def.defaultFloat;
        _params[i].i = def.defaultInt;
        // A trigger starts unset, whatever default its definition holds.
        _params[i].b = def.type == AnimatorParameterType::Trigger ? false : def.defaultBool;
    }
    _current = {};
    _next = {};
    _inTransition = false;
    _enterDefault = true;
    _pending = {};
    _clipPlaying = playDefaultOnEnable;
    _clipTime = 0;
    // Event windows leave out their start, so it begins just below zero to let an event at time 0
    // fire.
    _clipPrevious = -kEntryEpsilon;
}

// --- binding ---------------------------------------------------------------------------------

void Animator::EnsureBound() {
    // A controller swapped by a callback inside an evaluation binds at the next one: the state
    // behaviours being called now must outlive their call.
    if (_evaluating && _bound) return;
    // A changed controller or default clip is noticed here, on the next call that needs the
    // bindings, so callers may assign either one without calling Rebind.
    if (!_bound || _rebindPending || _boundControllerPtr != controller.Get() || _boundClip != defaultClip.Get()) Rebind();
}

// Rebuilds everything derived from the controller, the clips and the rig paths. RestoreIK has to
// come before the bindings are made, because they read their rest values from the nodes. All
// parameters return to their defaults.
void Animator::Rebind() {
    // Clearing the lists now would pull them from under the loops that are walking them, so only a
    // flag is left for the next EnsureBound.
    if (_evaluating) {
        _rebindPending = true;
        return;
    }
    _rebindPending = false;
    RestoreIK();
    _bound = true;
    _boundController = controller.Get();
    _boundControllerPtr = controller.Get();
    _boundClip = defaultClip.Get();
    _bindings.clear();
    _clipTracks.clear();
    _params.clear();
    _behaviours.clear();

    if (auto* c = controller.Get()) {
        c->Prepare();
        // Kept in the controller's order, since conditions, speeds and blend trees refer to
        // parameters by index. ResetState fills in the values at the end.
        for (auto& p : c->parameters) {
            ParamValue v;
            v.hash = p.nameHash;
            v.type = p.type;
            _params.push_back(v);
        }
        for (auto& s : c->states) {
            BindClip(s.clip.Get());
            if (s.blendTree)
                for (auto& ch : s.blendTree->children) BindClip(ch.clip.Get());
            // Every state gets a list, even an empty one, so that _behaviours can be indexed by
            // state number. The factories give this animator its own instances.
            auto& list = _behaviours.emplace_back();
            for (auto& make : s.behaviours)
                if (auto b = make()) list.push_back(std::move(b));
        }
    }
    BindClip(defaultClip.Get());

    // An empty rig path means the joint is not named and gives null, not the animator's own node
    // as it would for a track.
    auto find = [&](const std::string& path) -> Node* { return path.empty() ? nullptr : GetNode()->Find(path); };
    _hips = find(rig.hips);
    _spine = find(rig.spine);
    _head = find(rig.head);
    _limbs[int(AvatarIKGoal::LeftFoot)] = {find(rig.leftUpperLeg), find(rig.leftLowerLeg), find(rig.leftFoot)};
    _limbs[int(AvatarIKGoal::RightFoot)] = {find(rig.rightUpperLeg), find(rig.rightLowerLeg), find(rig.rightFoot)};
    _limbs[int(AvatarIKGoal::LeftHand)] = {find(rig.leftUpperArm), find(rig.leftLowerArm), find(rig.leftHand)};
    _limbs[int(AvatarIKGoal::RightHand)] = {find(rig.rightUpperArm), find(rig.rightLowerArm), find(rig.rightHand)};

    // Has to be last: it needs the new _params and _boundController.
    ResetState();
}

// Turns each track into an index into _bindings, or -1 when it has no target. The list must stay
// parallel to clip->tracks, because SampleClip walks both with one index. A clip used by several
// states is bound once.
void Animator::BindClip(const AnimationClip* clip) {
    if (!clip) return;
    for (auto& [c, tracks] : _clipTracks)
        if (c == clip) return;
    std::vector<int> tracks;
    tracks.reserve(clip->tracks.size());
    for (const AnimationTrack& t : clip->tracks) {
        Node* n = t.path.empty() ? GetNode() : GetNode()->Find(t.path);
        if (!n) {
            Log::Warning("Animator on '{}': clip '{}' drives '{}', which is not there", GetNode()->Name(), clip->Name(), t.path);
            tracks.push_back(-1);
            continue;
        }
        // Only these need the name to tell targets apart: two colours on one node are two
        // bindings, while two clips moving one node share a single one.
        const bool named = t.property == TrackProperty::Color || t.property == TrackProperty::Weight;
        int index = -1;
        for (std::size_t i = 0; i < _bindings.size(); ++i) {
            const Binding& b = _bindings[i];
            if (b.node.Get() == n && b.property == t.property && (!named || b.name == t.propertyName)) {
                index = int(i);
                break;
            }
        }
        if (index < 0) {
            Binding b;
            b.node = n;
            b.property = t.property;
            switch (t.property) {
                case TrackProperty::Position: b.rest = Vector4(n->LocalPosition(), 0); break;
                case TrackProperty::Scale: b.rest = Vector4(n->LocalScale(), 0); break;
                case TrackProperty::Rotation:
                    b.restRotation = n->LocalRotation();
                    // Kept as angles too, so that an absolute rotation track with only a y curve
                    // leaves x and z at the node's own angles.
                    b.rest = Vector4(Math::EulerAngles(n->LocalRotation()), 0);
                    break;
                case TrackProperty::Color:
                case TrackProperty::Weight:
                    b.name = t.propertyName;
                    for (auto& comp : n->Components())
                        if (auto* sink = dynamic_cast<AnimatedProperties*>(comp.get()); sink && !comp->IsDestroyed()) {
                            b.sink = sink;
                            b.sinkOwner = comp.get();
                            break;
                        }
                    if (!b.sink && t.property == TrackProperty::Color) {
                        if (auto* r = n->GetComponent<Renderer>()) {
                            b.material = r->GetMaterial();  // this renderer's own copy
                            if (b.material) b.sinkOwner = r;
                        }
                    }
                    if (!b.sink && t.property == TrackProperty::Weight) {
                        if (auto* r = n->GetComponent<SkinnedMeshRenderer>()) {
                            b.skin = r;
                            b.sinkOwner = r;
                        }
                    }
                    // Nothing can store the value. The `continue` skips the rest of the switch and
                    // goes on with the next track, after the -1 that keeps the list parallel.
                    if (!b.sinkOwner) {
                        Log::Warning("Animator on '{}': clip '{}' drives '{}' of '{}', which has nothing to take it",
                                     GetNode()->Name(), clip->Name(), t.propertyName, n->Name());
                        tracks.push_back(-1);
                        continue;
                    }
                    // The order sink, material, skin must match WritePose. The last branch may use
                    // `skin` unchecked, because an owner without a sink or material can only be
                    // the skinned mesh.
                    if (b.sink) b.rest = b.sink->GetAnimatedProperty(b.name);
                    else if (b.material) b.rest = b.material->GetColor(b.name).ToVector4();
                    else b.rest = Vector4(b.skin->GetBlendShapeWeight(), 0, 0, 0);
                    break;
            }
            index = int(_bindings.size());
            _bindings.push_back(std::move(b));
        }
        tracks.push_back(index);
    }
    _clipTracks.emplace_back(clip, std::move(tracks));
}

// --- parameters ------------------------------------------------------------------------------

Animator::ParamValue* Animator::FindParam(int hash, AnimatorParameterType type, std::string_view name) {
    // Binding on access lets parameters be set before the first evaluation. Without it _params
    // would still be empty, and a later bind would reset the values anyway.
    EnsureBound();
    for (auto& p : _params) {
        if (p.hash != hash) continue;
        if (p.type == type) return &p;
        break;
    }
    // Warns once per hash, as these calls are often made every frame. The same list also silences
    // repeated event warnings.
    if (std::find(_warned.begin(), _warned.end(), hash) == _warned.end()) {
        _warned.push_back(hash);
        const bool exists = std::any_of(_params.begin(), _params.end(), [&](const ParamValue& p) { return p.hash == hash; });
        const std::string what = name.empty() ? fmt::format("hash {}", hash) : fmt::format("'{}'", name);
        if (exists) Log::Warning("Animator on '{}': parameter {} is of another kind", GetNode()->Name(), what);
        else Log::Warning("Animator on '{}': no parameter {}", GetNode()->Name(), what);
    }
    return nullptr;
}

using PT = AnimatorParameterType;
// In all the accessors below, a missing parameter or one of another kind makes a setter do nothing
// and a getter return 0 or false.
void Animator::SetFloat(std::string_view n, float v) { if (auto* p = FindParam(StringToHash(n), PT::Float, n)) p->f = v; }
void Animator::SetFloat(int hash, float v) { if (auto* p = FindParam(hash, PT::Float)) p->f = v; }
float Animator::GetFloat(std::string_view n) { auto* p = FindParam(StringToHash(n), PT::Float, n); return p ? p->f : 0.0f; }
float Animator::GetFloat(int hash) { auto* p = FindParam(hash, PT::Float); return p ? p->f : 0.0f; }
void Animator::SetInteger(std::string_view n, int v) { if (auto* p = FindParam(StringToHash(n), PT::Int, n)) p->i = v; }
void Animator::SetInteger(int hash, int v) { if (auto* p = FindParam(hash, PT::Int)) p->i = v; }
int Animator::GetInteger(std::string_view n) { auto* p = FindParam(StringToHash(n), PT::Int, n); return p ? p->i : 0; }
int Animator::GetInteger(int hash) { auto* p = FindParam(hash, PT::Int); return p ? p->i : 0; }
void Animator::SetBool(std::string_view n, bool v) { if (auto* p = FindParam(StringToHash(n), PT::Bool, n)) p->b = v; }
void Animator::SetBool(int hash, bool v) { if (auto* p = FindParam(hash, PT::Bool)) p->b = v; }
bool Animator::GetBool(std::string_view n) { auto* p = FindParam(StringToHash(n), PT::Bool, n); return p ? p->b : false; }
bool Animator::GetBool(int hash) { auto* p = FindParam(hash, PT::Bool); return p ? p->b : false; }
// A trigger is a bool that stays set until a transition with a condition on it starts,
// ResetTrigger is called or the animator is reset. It can therefore wait through a running blend.
void Animator::SetTrigger(std::string_view n) { if (auto* p = FindParam(StringToHash(n), PT::Trigger, n)) p->b = true; }
void Animator::SetTrigger(int hash) { if (auto* p = FindParam(hash, PT::Trigger)) p->b = true; }
void Animator::ResetTrigger(std::string_view n) { if (auto* p = FindParam(StringToHash(n), PT::Trigger, n)) p->b = false; }
void Animator::ResetTrigger(int hash) { if (auto* p = FindParam(hash, PT::Trigger)) p->b = false; }

// Matches a parameter of any kind and gives no warning, so it suits a check before a set.
bool Animator::HasParameter(int hash) {
    EnsureBound();
    return std::any_of(_params.begin(), _params.end(), [&](const ParamValue& p) { return p.hash == hash; });
}

// --- playback --------------------------------------------------------------------------------

void Animator::Play(int stateHash, float normalizedTime) {
    EnsureBound();
    const AnimatorController* c = _boundController.Get();
    int s = c ? c->FindState(stateHash) : -1;
    if (s < 0) {
        Log::Warning("Animator on '{}': no state (hash {}) to play", GetNode()->Name(), stateHash);
        return;
    }
    // There is one slot: a second Play or CrossFade before the next evaluation replaces the first.
    // Waiting also makes the call usable from inside behaviours and event handlers.
    _pending = {Pending::Play, s, normalizedTime};
}

void Animator::Play() {
    EnsureBound();
    // With a state machine this restarts the default state; the lone clip is played only when
    // there are no states.
    if (_boundController && !_boundController->states.empty()) {
        _pending = {Pending::Play, _boundController->DefaultStateIndex(), 0};
        return;
    }
    _clipPlaying = true;
    _clipTime = 0;
    _clipPrevious = -kEntryEpsilon;
}

// Affects the lone clip only, as the state machine does not read this flag. The clip's time stays,
// so later evaluations keep writing the pose it stopped in.
void Animator::Stop() { _clipPlaying = false; }

void Animator::CrossFade(int stateHash, float seconds) {
    EnsureBound();
    const AnimatorController* c = _boundController.Get();
    int s = c ? c->FindState(stateHash) : -1;
    if (s < 0) {
        Log::Warning("Animator on '{}': no state (hash {}) to blend to", GetNode()->Name(), stateHash);
        return;
    }
    // The slot's value means seconds here, but a normalized start time for Play.
    _pending = {Pending::CrossFade, s, seconds};
}

// A state machine counts as playing at all times, even in a finished state; a clip that does not
// loop stops counting once it reaches its end.
bool Animator::IsPlaying() const {
    if (_boundController && !_boundController->states.empty()) return true;
    return _clipPlaying && defaultClip.Get();
}

bool Animator::IsInTransition(int) const { return _inTransition; }

AnimatorStateInfo Animator::Info(const Playback& p) const {
    AnimatorStateInfo info;
    if (!_boundController || p.state < 0 || p.state >= int(_boundController->states.size())) return info;
    const AnimatorState& s = _boundController->states[p.state];
    info.nameHash = info.shortNameHash = s.nameHash;
    // Counts cycles and is not wrapped: 2.25 is a quarter into the third one.
    info.normalizedTime = float(p.time);
    info.length = StateLength(p.state);
    info.speed = StateSpeed(p.state);
    info.loop = s.Loops();
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const {
    if (_boundController && !_boundController->states.empty()) {
        // While no state is entered, as before the first evaluation, the default state at time 0
        // is reported, even if a Play is waiting.
        if (_current.state < 0) {
            Playback p;
            p.state = _boundController->DefaultStateIndex();
            return Info(p);
        }
        return Info(_current);
    }
    AnimatorStateInfo info;
    if (const AnimationClip* clip = defaultClip.Get()) {
        info.nameHash = info.shortNameHash = AnimatorHash(clip->Name());
        info.length = clip->Length();
        info.normalizedTime = info.length > 0 ? float(std::max(0.0, _clipTime) / info.length) : 0.0f;
        info.loop = clip->loop;
    }
    return info;
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int) const {
    return _inTransition ? Info(_next) : AnimatorStateInfo{};
}

void Animator::AddEventListener(std::string functionName, EventHandler handler) {
    // Several handlers may share a name; they are called in the order they were added.
    _handlers.emplace_back(std::move(functionName), std::make_shared<const EventHandler>(std::move(handler)));
}

// --- state machine ---------------------------------------------------------------------------

float Animator::StateSpeed(int state) const {
    const AnimatorState& s = _boundController->states[state];
    float v = s.speed;
    // A state speed of 2 with the parameter at 0.5 plays at 1. A parameter of 0 holds the state
    // still, and a negative one runs it backwards.
    if (s.speedParameterIndex >= 0 && s.speedParameterIndex < int(_params.size())) v *= _params[s.speedParameterIndex].f;
    return v;
}

float Animator::StateLength(int state) const {
    const AnimatorState& s = _boundController->states[state];
    if (s.blendTree) {
        const BlendTree& bt = *s.blendTree;
        float x = bt.parameterIndex >= 0 ? _params[bt.parameterIndex].f : 0.0f;
        float y = bt.parameterYIndex >= 0 ? _params[bt.parameterYIndex].f : 0.0f;
        // Scratch of its own: this runs while _weights may be in use.
        thread_local std::vector<float> weights;
        bt.Weights(x, y, weights);
        // The length is the weighted mean of the children's lengths, each divided by its time
        // scale. Weights of 0.5 on clips of 1.2 s and 0.8 s give 1.0 s. The children share one
        // normalized time, so their cycles stay in step while the weights move.
        float len = 0;
        for (std::size_t i = 0; i < bt.children.size(); ++i)
            if (const AnimationClip* c = bt.children[i].clip.Get())
                len += weights[i] * c->Length() / std::max(std::fabs(bt.children[i].timeScale), kMinLength);
        // With no length to go by, one cycle counts as one second, so exit times still work.
        return len > 0 ? len : 1.0f;
    }
    if (const AnimationClip* c = s.clip.Get()) return c->Length() > 0 ? c->Length() : 1.0f;
    return 1.0f;  // an empty state
}

// With `previous` equal to `time`, no exit mark counts as passed yet. The playback is filled in
// before the callbacks, and Info is taken again for each behaviour because an earlier one may have
// changed a speed or blend parameter.
void Animator::EnterState(Playback& p, int state, double normalizedTime) {
    p.state = state;
    p.time = p.previous = normalizedTime;
    p.eventsUpTo = normalizedTime - kEntryEpsilon;
    if (state < 0 || state >= int(_behaviours.size())) return;
    for (std::size_t i = 0; i < _behaviours[state].size(); ++i) {
        _behaviours[state][i]->OnStateEnter(*this, Info(p), 0);
        if (!Alive()) return;
    }
}

// Callers pass a copy of the old playback, having already replaced the member, so behaviours are
// told about the state being left.
void Animator::ExitState(const Playback& p) {
    if (p.state < 0 || p.state >= int(_behaviours.size())) return;
    const AnimatorStateInfo info = Info(p);
    for (std::size_t i = 0; i < _behaviours[p.state].size(); ++i) {
        _behaviours[p.state][i]->OnStateExit(*this, info, 0);
        if (!Alive()) return;
    }
}

void Animator::Advance(Playback& p, float dt) {
    p.previous = p.time;
    if (p.state < 0) return;
    // Seconds become cycles: 0.1 s at speed 2 in a state of 0.5 s adds 0.4. The old time is kept
    // so that ExitTimeReached can see which marks this step crossed.
    p.time += double(dt) * StateSpeed(p.state) / std::max(StateLength(p.state), kMinLength);
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    if (t.destinationIndex < 0) return false;
    // Without conditions or an exit time it would fire on the first frame of its state, so it is
    // taken as never holding.
    if (t.conditions.empty() && !t.hasExitTime) return false;
    for (const AnimatorCondition& c : t.conditions) {
        if (c.parameterIndex < 0 || c.parameterIndex >= int(_params.size())) return false;
        const ParamValue& p = _params[c.parameterIndex];
        // Every kind is compared as a float, with bools and triggers as 1 or 0, so If and IfNot
        // also work on numbers.
        const float v = p.type == AnimatorParameterType::Float ? p.f
                        : p.type == AnimatorParameterType::Int ? float(p.i)
                                                                : (p.b ? 1.0f : 0.0f);
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If: ok = v != 0; break;
            case ConditionMode::IfNot: ok = v == 0; break;
            case ConditionMode::Greater: ok = v > c.threshold; break;
            case ConditionMode::Less: ok = v < c.threshold; break;
            case ConditionMode::Equals: ok = v == c.threshold; break;
            case ConditionMode::NotEqual: ok = v != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::ExitTimeReached(const AnimatorTransition& t, const Playback& p) const {
    if (!t.hasExitTime) return true;
    const double e = t.exitTime;
    // Without a loop the test stays true after the mark, so a condition that comes true later can
    // still fire the transition.
    if (!_boundController->states[p.state].Loops()) return p.time >= e;
    // The mark comes round each cycle and counts only in the frame that crosses it. With e = 0.75,
    // going from 1.7 to 1.8 gives k = 1 and the mark 1.75, which is passed; from 1.8 to 1.9 the
    // mark is behind. If the conditions fail in that frame, the transition waits for the next
    // cycle. In the first cycle before the mark, k is -1.
    if (e < 1) {
        // The latest cycle mark k + e at or before now; it must have been passed this frame.
        const double k = std::floor(p.time - e);
        return k >= 0 && k + e > p.previous && k + e <= p.time;
    }
    // An exit time of 1 or more in a looping state is a single moment counted from the start, not
    // a mark in each cycle.
    return p.previous < e && e <= p.time;
}

// Any-state transitions come before the state's own, and in each list the first match wins, so the
// order in the controller is the priority. At most one starts per call, and a current state must
// have been entered.
bool Animator::CheckTransitions() {
    const AnimatorController& c = *_boundController;
    for (const AnimatorTransition& t : c.anyStateTransitions) {
        if (t.destinationIndex == _current.state && !t.canTransitionToSelf) continue;
        if (ConditionsHold(t) && ExitTimeReached(t, _current)) {
            StartTransition(t);
            return true;
        }
    }
    for (const AnimatorTransition& t : c.states[_current.state].transitions) {
        if (ConditionsHold(t) && ExitTimeReached(t, _current)) {
            StartTransition(t);
            return true;
        }
    }
    return false;
}

void Animator::StartTransition(const AnimatorTransition& t) {
    // Triggers are used up only by the transition that fires, and before the new state's
    // OnStateEnter, so a trigger set there survives for a later transition. ConditionsHold has
    // already checked the indices.
    for (const AnimatorCondition& c : t.conditions)
        if (_params[c.parameterIndex].type == AnimatorParameterType::Trigger) _params[c.parameterIndex].b = false;
    // A duration that is not fixed is a share of the current state's length: 0.25 of a 2 s state
    // blends for 0.5 s.
    const float seconds = t.hasFixedDuration ? t.duration : t.duration * StateLength(_current.state);
    StartBlend(t.destinationIndex, seconds, t.offset);
}

void Animator::StartBlend(int state, float seconds, double offset) {
    _inTransition = true;
    _transitionElapsed = 0;
    _transitionDuration = std::max(seconds, 0.0f);
    // The new state is entered at the start of the blend and the old one left at its end, so
    // OnStateEnter comes before the other's OnStateExit, even with a duration of zero.
    EnterState(_next, state, offset);
    if (!Alive()) return;
    if (_transitionDuration <= 0) FinishTransition();
}

void Animator::FinishTransition() {
    // The swap comes before the callbacks, so that queries made in OnStateExit already see the new
    // state as current.
    const Playback old = _current;
    _current = _next;
    _next = {};
    _inTransition = false;
    ExitState(old);
}

void Animator::ApplyPending() {
    // Emptied before any callback runs, so a Play made in one is kept for the next evaluation and
    // not wiped here.
    Pending p = _pending;
    _pending = {};
    if (_enterDefault) {
        _enterDefault = false;
        _inTransition = false;
        _next = {};
        _current = {};
        // A Play before the first evaluation starts there instead of the default state.
        if (p.kind == Pending::Play) {
            EnterState(_current, p.state, p.value);
            return;
        }
        // A CrossFade before the first evaluation goes on from here and blends out of the default
        // state.
        EnterState(_current, _boundController->DefaultStateIndex(), 0);
        if (!Alive()) return;
    }
    if (p.kind == Pending::Play) {
        // Play cuts a blend short: both states get OnStateExit, the incoming one first, and only
        // then is the new state entered.
        if (_inTransition) {
            const Playback n = _next;
            _next = {};
            _inTransition = false;
            ExitState(n);
            if (!Alive()) return;
        }
        const Playback old = _current;
        _current = {};
        ExitState(old);
        if (!Alive()) return;
        EnterState(_current, p.state, p.value);
    } else if (p.kind == Pending::CrossFade) {
        // Only two states can blend at once, so the running blend is completed on the spot and the
        // new one starts from its target.
        if (_inTransition) {
            FinishTransition();
            if (!Alive()) return;
        }
        StartBlend(p.state, p.value, 0);
    }
}

// --- evaluation ------------------------------------------------------------------------------

void Animator::Evaluate(float dt) {
    EnsureBound();
    // Clears the flag on each of the early returns below; if it stayed set, rebinding would be
    // blocked for good.
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(_evaluating);
    RestoreIK();
    _events.clear();
    const float step = dt * speed;
    const AnimatorController* c = _boundController.Get();
    if (c && !c->states.empty()) {
        ApplyPending();
        if (!Alive()) return;
        Advance(_current, step);
        if (_inTransition) {
            Advance(_next, step);
            // The blend runs on the scaled step as well, so a speed of 0 freezes it along with the
            // states.
            _transitionElapsed += step;
            if (_transitionElapsed >= _transitionDuration) {
                FinishTransition();
                if (!Alive()) return;
            }
        }
        // Checked after the advance, so a blend that ended this frame can be followed by another
        // at once. A blend begun here has no time elapsed and shows in the pose from the next
        // frame.
        if (!_inTransition) {
            CheckTransitions();
            if (!Alive()) return;
        }
        for (int pass = 0; pass < 2; ++pass) {
            const Playback& p = pass == 0 ? _current : _next;
            if (pass == 1 && !_inTransition) break;
            if (p.state < 0 || p.state >= int(_behaviours.size())) continue;
            const AnimatorStateInfo info = Info(p);
            const int state = p.state;
            for (std::size_t i = 0; i < _behaviours[state].size(); ++i) {
                _behaviours[state][i]->OnStateUpdate(*this, info, 0);
                if (!Alive()) return;
            }
        }
        ClearPose();
        // The incoming state's share: 0.2 s into a 0.5 s blend gives it 0.4 and the outgoing state
        // 0.6.
        const float w = !_inTransition ? 0.0f
                        : _transitionDuration > 0 ? Math::Clamp01(_transitionElapsed / _transitionDuration)
                                                  : 1.0f;
        SampleState(_current, 1 - w);
        if (_inTransition) SampleState(_next, w);
        WritePose();
    } else if (const AnimationClip* clip = defaultClip.Get()) {
        const float len = std::max(clip->Length(), kMinLength);
        // A stopped clip is still sampled and written, which holds its pose.
        if (_clipPlaying) _clipTime += step;
        ClearPose();
        SampleClip(clip, _clipTime / len, 1);
        CollectEvents(clip, _clipPrevious / len, _clipTime / len);
        _clipPrevious = _clipTime;
        if (!clip->loop && _clipTime >= len) _clipPlaying = false;
        WritePose();
    }
    // Comes after the pose is written, so handlers find the nodes where this frame puts them.
    DispatchEvents();
    if (!Alive()) return;
    RunIK();
}

void Animator::ClearPose() {
    for (Binding& b : _bindings) {
        b.sum = Vector4(0);
        b.rotationSum = Quaternion(0, 0, 0, 0);
        b.weight = 0;
    }
}

void Animator::SampleState(Playback& p, float weight) {
    if (p.state < 0) return;
    const AnimatorState& s = _boundController->states[p.state];
    if (s.blendTree) {
        const BlendTree& bt = *s.blendTree;
        const float x = bt.parameterIndex >= 0 ? _params[bt.parameterIndex].f : 0.0f;
        const float y = bt.parameterYIndex >= 0 ? _params[bt.parameterYIndex].f : 0.0f;
        bt.Weights(x, y, _weights);
        // Only the child with the most weight sends events; otherwise a walk and a run blended
        // together would both send their footsteps. On a tie the earlier child wins.
        int heaviest = -1;
        for (std::size_t i = 0; i < bt.children.size(); ++i) {
            if (heaviest < 0 || _weights[i] > _weights[heaviest]) heaviest = int(i);
            if (weight > 0 && _weights[i] > 0) SampleClip(bt.children[i].clip.Get(), p.time, weight * _weights[i]);
        }
        if (heaviest >= 0) CollectEvents(bt.children[heaviest].clip.Get(), p.eventsUpTo, p.time);
    } else if (const AnimationClip* clip = s.clip.Get()) {
        if (weight > 0) SampleClip(clip, p.time, weight);
        // Events are collected even at weight 0, as on the first frame of a blend. Since
        // eventsUpTo moves on each time, skipping them here would lose them.
        CollectEvents(clip, p.eventsUpTo, p.time);
    }
    p.eventsUpTo = p.time;
}

void Animator::SampleClip(const AnimationClip* clip, double normalizedTime, float weight) {
    if (!clip || weight <= 0) return;
    const std::vector<int>* tracks = nullptr;
    for (auto& [c, t] : _clipTracks)
        if (c == clip) { tracks = &t; break; }
    if (!tracks) return;  // a clip added to the controller after binding: Rebind() picks it up
    const float len = clip->Length();
    double t = normalizedTime * len;
    if (clip->loop && len > 0) {
        // fmod keeps the sign, so backwards play needs the correction: -0.25 s in a 1 s clip reads
        // 0.75 s.
        t = std::fmod(t, double(len));
        if (t < 0) t += len;
    } else {
        t = std::clamp(t, 0.0, double(len));
    }
    for (std::size_t i = 0; i < clip->tracks.size() && i < tracks->size(); ++i) {
        const int bi = (*tracks)[i];
        if (bi < 0) continue;
        Binding& b = _bindings[bi];
        const AnimationTrack& track = clip->tracks[i];
        Vector4 v;
        if (!track.relative) {
            v = track.Sample(float(t), b.rest);
        } else if (b.property == TrackProperty::Scale) {
            v = b.rest * track.Sample(float(t), Vector4(1));
        } else if (b.property != TrackProperty::Rotation) {
            v = b.rest + track.Sample(float(t), Vector4(0));
        }
        if (b.property == TrackProperty::Rotation) {
            // The offset is multiplied on the right, so it turns about the node's own axes at rest
            // and not its parent's.
            Quaternion q = track.relative ? b.restRotation * Math::Euler(Vector3(track.Sample(float(t), Vector4(0))))
                                          : Math::Euler(Vector3(v));
            // q and -q are the same rotation, but with opposite signs they would cancel in the sum
            // instead of blending.
            if (glm::dot(b.rotationSum, q) < 0) q = -q;
            b.rotationSum += q * weight;
        } else {
            b.sum += v * weight;
        }
        b.weight += weight;
    }
}

void Animator::WritePose() {
    // Each binding is written, including those no playing clip touched, which return to rest. Code
    // that moves a bound node itself therefore loses its change at the next evaluation.
    for (Binding& b : _bindings) {
        Node* n = b.node.Get();
        if (!n) continue;
        // What the clips did not cover: if only the incoming state drives a node, at weight 0.4,
        // the remaining 0.6 comes from the rest value.
        const float restShare = std::max(0.0f, 1.0f - b.weight);
        switch (b.property) {
            case TrackProperty::Position: {
                Vector3 v = Vector3(b.sum) + Vector3(b.rest) * restShare;
                if (v != n->LocalPosition()) n->SetLocalPosition(v);
                break;
            }
            case TrackProperty::Scale: {
                Vector3 v = Vector3(b.sum) + Vector3(b.rest) * restShare;
                if (v != n->LocalScale()) n->SetLocalScale(v);
                break;
            }
            case TrackProperty::Rotation: {
                Quaternion rest = b.restRotation;
                if (glm::dot(b.rotationSum, rest) < 0) rest = -rest;
                Quaternion q = b.rotationSum + rest * restShare;
                // A weighted sum of quaternions is shorter than unit length and must be
                // normalized; one near zero has no direction, so the rest rotation is used.
                q = glm::dot(q, q) > 1e-12f ? glm::normalize(q) : b.restRotation;
                if (q != n->LocalRotation()) n->SetLocalRotation(q);
                break;
            }
            case TrackProperty::Color:
            case TrackProperty::Weight:
                // The sink and skin pointers are raw and valid only while their component lives.
                if (b.sinkOwner) {
                    const Vector4 v = b.sum + b.rest * restShare;
                    if (b.sink) {
                        b.sink->SetAnimatedProperty(b.name, v);
                    } else if (b.material) {
                        if (b.material->GetColor(b.name).ToVector4() != v) b.material->SetColor(b.name, Color::FromVector4(v));
                    } else if (b.skin->GetBlendShapeWeight() != v.x) {
                        b.skin->SetBlendShapeWeight(v.x);
                    }
                }
                break;
        }
    }
}

void Animator::CollectEvents(const AnimationClip* clip, double from, double to) {
    // The window runs from after `from` up to and including `to`, so adjoining frames neither
    // repeat nor miss an event. Time standing still or running backwards sends none.
    if (!clip || clip->events.empty() || to <= from) return;
    const double len = clip->Length();
    if (len <= 0) return;
    double fromT = from * len, toT = to * len;
    if (!clip->loop) {
        // Both ends stop at the clip's length: an event on the last moment fires once, and later
        // windows are empty.
        fromT = std::min(fromT, len);
        toT = std::min(toT, len);
        for (const AnimationEvent& e : clip->events)
            if (e.time > fromT && e.time <= toT) _events.push_back(e);
        return;
    }
    double k0 = std::floor(fromT / len);
    const double k1 = std::floor(toT / len);
    k0 = std::max(k0, k1 - kMaxEventCycles);
    // Repeats the events for each cycle the window touches. In a 2 s clip, 0.9 to 1.1 covers 1.8 s
    // to 2.2 s, so an event at 1.9 fires from cycle 0 and one at 0.1 from cycle 1, at 2.1 s. An
    // event placed exactly at the length wraps to the start of a cycle.
    for (double k = k0; k <= k1; k += 1) {
        for (const AnimationEvent& e : clip->events) {
            const double at = k * len + std::fmod(double(e.time), len);
            if (at > fromT && at <= toT) _events.push_back(e);
        }
    }
}

void Animator::DispatchEvents() {
    for (std::size_t ei = 0; ei < _events.size(); ++ei) {
        const AnimationEvent e = _events[ei];
        bool heard = false;
        for (std::size_t i = 0; i < _handlers.size(); ++i) {
            if (_handlers[i].first != e.functionName) continue;
            heard = true;
            const std::shared_ptr<const EventHandler> h = _handlers[i].second;  // held: the handler may add listeners
            (*h)(e);
            if (!Alive()) { _events.clear(); return; }
        }
        // Each receiver on the node gets the event whatever its name, so having one is enough to
        // count as heard. The component list is read afresh each time because a receiver may
        // change it.
        for (std::size_t i = 0; i < GetNode()->Components().size(); ++i) {
            auto* r = dynamic_cast<AnimationEventReceiver*>(GetNode()->Components()[i].get());
            if (!r || GetNode()->Components()[i]->IsDestroyed()) continue;
            heard = true;
            r->OnAnimationEvent(e);
            if (!Alive()) { _events.clear(); return; }
        }
        // _warned also holds parameter hashes; altering the bits keeps an event from being
        // silenced by a parameter whose hash is the same.
        const int hash = AnimatorHash(e.functionName) ^ 0x5bd1e995;
        if (!heard && std::find(_warned.begin(), _warned.end(), hash) == _warned.end()) {
            _warned.push_back(hash);
            Log::Warning("Animator on '{}': nothing receives animation event '{}'", GetNode()->Name(), e.functionName);
        }
    }
    _events.clear();
}

}  // namespace gr
