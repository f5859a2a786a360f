/*
 * Builds the motions and state machines of the roadside people in code, without animation files.
 * Clips are made of small functions that offset single bones over the clip's phase, and
 * controllers join them to the shared character walk, idle and ride clips through triggers, bools
 * and exit times. The first call for any controller creates the whole set in the asset registry,
 * and after that a call is only a lookup by name. Some clips also carry named events, through
 * which the components on a person learn that a moment in the motion has come.
 */
#include "content/world/WorldAnimations.h"

#include "content/anim/AnimationLibrary.h"
#include "engine/anim/AnimatorController.h"
#include "engine/scene/DataAsset.h"

#include <cmath>

namespace gr::content::world {
namespace {

constexpr float kTau = 2.0f * Math::kPi;
// Bone paths run from the node that carries the Animator and name every parent on the way. They
// have to agree with the skeleton that BuildPerson sets up, so a renamed bone needs its path
// changed here too.
constexpr const char* kHips = "Hips";
constexpr const char* kSpine = "Hips/Spine";
constexpr const char* kHead = "Hips/Spine/Head";
constexpr const char* kLeftArm = "Hips/Spine/LeftUpperArm";
constexpr const char* kRightArm = "Hips/Spine/RightUpperArm";
constexpr const char* kLeftForearm = "Hips/Spine/LeftUpperArm/LeftLowerArm";
constexpr const char* kRightForearm = "Hips/Spine/RightUpperArm/RightLowerArm";
constexpr const char* kLeftLeg = "Hips/LeftUpperLeg";
constexpr const char* kRightLeg = "Hips/RightUpperLeg";
constexpr const char* kLeftShin = "Hips/LeftUpperLeg/LeftLowerLeg";
constexpr const char* kRightShin = "Hips/RightUpperLeg/RightLowerLeg";

// The length is set right away because Offset copies it when a track is added. Changing it
// afterwards would leave the tracks running at the old pace.
AnimationClip* NewClip(AssetRegistry& a, const char* name, float length, bool loop) {
    auto* c = a.Create<AnimationClip>(name);
    c->length = length;
    c->loop = loop;
    return c;
}
// `f` receives the phase from 0 to 1 and not seconds: in a 2 second clip, t = 0.5 gives 0.25. The
// length must not be zero. The track is marked relative, so the functions return offsets, in
// degrees for rotations, and not whole poses.
void Offset(AnimationClip* c, const char* path, TrackProperty p, std::function<Vector3(float)> f) {
    const float len = c->length;
    c->AddProcedural(path, p, [f, len](float t) { return Vector4(f(t / len), 0); }).relative = true;
}
// With a whole number of cycles the value is 0 at both ends, which lets looping clips join without
// a jump.
float Wave(float p, float cycles = 1) { return std::sin(kTau * cycles * p); }
// A parabola that is 0 at both ends and 1 in the middle: u = 0.25 gives 4 * 0.25 * 0.75 = 0.75.
// Outside 0 to 1 it turns negative, so a caller whose input can run past 1 clamps it first.
float Arc(float u) { return 4 * u * (1 - u); }
// 0 -> 1 over the first `in` of the clip, held, back to 0 over the last `out`.
float Envelope(float p, float in, float out) {
    // With `in` 0.2, p = 0.1 is halfway up the ease and gives 0.5. `in` and `out` together must
    // not exceed 1, or the rise is still running when the fall should begin and the value jumps
    // where the two meet.
    if (p < in) return Math::SmoothStep01(p / in);
    if (p > 1 - out) return Math::SmoothStep01((1 - p) / out);
    return 1;
}

// One clip length is a full cycle of two steps. The legs swing in opposition, and each arm goes
// with the opposite leg, as in a natural gait. A negative x rotation swings a hanging limb
// forward.
void Stride(AnimationClip* c, float legs, float arms, float lean) {
    // The hips rise twice per cycle, once per step. They are lowest at p = 0 and 0.5, when the
    // legs are spread, and 0.06 higher at 0.25 and 0.75, when the legs pass each other.
    Offset(c, kHips, TrackProperty::Position, [](float p) { return Vector3(0, 0.06f * (1 - std::cos(kTau * 2 * p)) * 0.5f, 0); });
    Offset(c, kSpine, TrackProperty::Rotation, [lean](float p) { return Vector3(lean, -8 * Wave(p), 0); });
    Offset(c, kLeftLeg, TrackProperty::Rotation, [legs](float p) { return Vector3(-legs * std::cos(kTau * p), 0, 0); });
    Offset(c, kRightLeg, TrackProperty::Rotation, [legs](float p) { return Vector3(legs * std::cos(kTau * p), 0, 0); });
    // The knee bends only while its leg swings forward, which for the left leg is the second half
    // of the cycle. With `legs` at 45 the bend peaks at 45 * 1.4 = 63 degrees. The max keeps the
    // knee from bending the wrong way.
    Offset(c, kLeftShin, TrackProperty::Rotation, [legs](float p) { return Vector3(legs * 1.4f * std::max(0.0f, -Wave(p)), 0, 0); });
    Offset(c, kRightShin, TrackProperty::Rotation, [legs](float p) { return Vector3(legs * 1.4f * std::max(0.0f, Wave(p)), 0, 0); });
    Offset(c, kLeftArm, TrackProperty::Rotation, [arms](float p) { return Vector3(arms * std::cos(kTau * p), 0, -6); });
    Offset(c, kRightArm, TrackProperty::Rotation, [arms](float p) { return Vector3(-arms * std::cos(kTau * p), 0, 6); });
    Offset(c, kLeftForearm, TrackProperty::Rotation, [](float) { return Vector3(-60, 0, 0); });
    Offset(c, kRightForearm, TrackProperty::Rotation, [](float) { return Vector3(-60, 0, 0); });
}

// Creates every asset under a fixed name, so it is meant to run once per registry. Transitions
// refer to states by name and may point to ones that are added further down.
void Make(AssetRegistry& a) {
    AnimationClip* walk = AnimationLibrary::Clip(a, "character_walk");
    AnimationClip* idle = AnimationLibrary::Clip(a, "character_idle");
    AnimationClip* ride = AnimationLibrary::Clip(a, "character_ride");

    // Stands and looks toward the saw: the head turns, a hand shades the eyes.
    auto* look = NewClip(a, "passer_look", 2.0f, true);
    // The head turns 35 degrees to one side at 0.5 s and to the other at 1.5 s, and is back at the
    // centre when the loop restarts.
    Offset(look, kHead, TrackProperty::Rotation, [](float p) { return Vector3(-8, 35 * Wave(p), 0); });
    Offset(look, kRightArm, TrackProperty::Rotation, [](float) { return Vector3(-140, 0, 20); });
    Offset(look, kRightForearm, TrackProperty::Rotation, [](float) { return Vector3(-50, 0, 0); });
    // A fright: arms thrown up, a jump back; the prop falls early, the run starts at the end.
    auto* fright = NewClip(a, "passer_fright", 0.7f, false);
    // The hop takes the first half of the clip, with its peak of 0.3 at p = 0.25, and the clamp
    // keeps the hips on the ground afterwards. The slide backward goes on over the whole clip.
    Offset(fright, kHips, TrackProperty::Position, [](float p) { return Vector3(0, 0.3f * Arc(Math::Clamp01(p / 0.5f)), -0.2f * Math::SmoothStep01(p)); });
    Offset(fright, kSpine, TrackProperty::Rotation, [](float p) { return Vector3(-18 * Envelope(p, 0.2f, 0.3f), 0, 0); });
    Offset(fright, kLeftArm, TrackProperty::Rotation, [](float p) { return Vector3(-160 * Envelope(p, 0.15f, 0.3f), 0, -25); });
    Offset(fright, kRightArm, TrackProperty::Rotation, [](float p) { return Vector3(-160 * Envelope(p, 0.15f, 0.3f), 0, 25); });
    Offset(fright, kHead, TrackProperty::Rotation, [](float p) { return Vector3(-20 * Envelope(p, 0.15f, 0.3f), 0, 0); });
    fright->AddEvent(0.1f, "GetScared");
    // Event times are in seconds. This one has to lie before the clip's end at 0.7, where the exit
    // transition to Run begins.
    fright->AddEvent(0.65f, "StartRunAway");
    auto* run = NewClip(a, "passer_run", 0.5f, true);
    Stride(run, 45, 50, 14);

    auto* passer = a.Create<AnimatorController>("passer");
    for (const char* t : {"Scared", "Idle", "MoveFaster", "StartMovement"}) passer->AddTrigger(t);
    passer->AddState("Walk", walk).AddTransition("Look").If("Idle").Duration(0.15f);
    passer->AddState("Look", look).AddTransition("Walk").If("StartMovement").Duration(0.15f);
    passer->AddState("Fright", fright).AddTransition("Run").ExitTime(1).Duration(0.1f);
    // Run has no transition of its own. Once running, a passer leaves this state only through the
    // any-state transitions into Fright.
    passer->AddState("Run", run);
    passer->AddAnyStateTransition("Fright").If("Scared").Duration(0.05f);
    passer->AddAnyStateTransition("Fright").If("MoveFaster").Duration(0.05f);

    // The lady blows a kiss: a hand to the lips, then out toward the player.
    auto* kiss = NewClip(a, "lady_kiss", 1.3f, false);
    Offset(kiss, kRightArm, TrackProperty::Rotation, [](float p) {
        const float toLips = Envelope(p, 0.25f, 0.2f);
        // `out` is a pulse that rises from p 0.5 to 0.7 and falls from 0.85 to 1. At p = 0.75 the
        // arm is at -120 + 30 = -90 degrees, stretched forward. Outside those spans the inputs
        // leave 0 to 1, so this relies on SmoothStep01 holding its end values.
        const float out = Math::SmoothStep01((p - 0.5f) / 0.2f) * (1 - Math::SmoothStep01((p - 0.85f) / 0.15f));
        return Vector3(-120 * toLips + 30 * out, 0, 15);
    });
    // The forearm starts to straighten at p = 0.55, while the upper arm stays raised until 0.8.
    // That difference carries the hand from the lips outward.
    Offset(kiss, kRightForearm, TrackProperty::Rotation, [](float p) { return Vector3(-90 * Envelope(p, 0.25f, 0.45f), 0, 0); });
    Offset(kiss, kHead, TrackProperty::Rotation, [](float p) { return Vector3(-10 * Envelope(p, 0.3f, 0.3f), 0, 8 * Wave(p)); });
    kiss->AddEvent(1.2f, "EndBlowKiss");
    auto* lady = a.Create<AnimatorController>("lady");
    lady->AddBool("Walk");
    lady->AddTrigger("BlowKiss");
    // "Walk" names both a state and the bool: AddTransition takes the state, If and IfNot the
    // parameter.
    lady->AddState("Idle", idle).AddTransition("Walk").If("Walk").Duration(0.15f);
    AnimatorState& ladyWalk = lady->AddState("Walk", walk);
    ladyWalk.AddTransition("Idle").IfNot("Walk").Duration(0.15f);
    ladyWalk.AddTransition("Kiss").If("BlowKiss").Duration(0.1f);
    // The kiss returns to Walk even if the bool was cleared meanwhile, and Walk then passes on to
    // Idle.
    lady->AddState("Kiss", kiss).AddTransition("Walk").ExitTime(1).Duration(0.15f);

    // The driver climbs out of the cab and back in.
    auto* out = NewClip(a, "driver_getout", 0.8f, false);
    Offset(out, kHips, TrackProperty::Position, [](float p) { return Vector3(0.5f * Math::SmoothStep01(p), 0.25f * Arc(p), 0); });
    Offset(out, kLeftArm, TrackProperty::Rotation, [](float p) { return Vector3(-40 * Arc(p), 0, -30 * Arc(p)); });
    out->AddEvent(0.75f, "GetOut");
    auto* in = NewClip(a, "driver_getin", 0.8f, false);
    // The hips run the way out in reverse, from 0.5 to the side back to the seat. The sideways
    // direction is +x, the side of the truck's door.
    Offset(in, kHips, TrackProperty::Position, [](float p) { return Vector3(0.5f * (1 - Math::SmoothStep01(p)), 0.25f * Arc(p), 0); });
    in->AddEvent(0.75f, "GotIn");
    auto* wave = NewClip(a, "driver_wave", 1.0f, true);
    Offset(wave, kRightArm, TrackProperty::Rotation, [](float p) { return Vector3(-150, 0, 20 + 25 * Wave(p, 2)); });
    auto* driver = a.Create<AnimatorController>("driver");
    driver->AddTrigger("GetOut");
    driver->AddTrigger("GetIn");
    driver->AddState("Seated", ride).AddTransition("GettingOut").If("GetOut").Duration(0.1f);
    driver->AddState("GettingOut", out).AddTransition("Standing").ExitTime(1).Duration(0.1f);
    driver->AddState("Standing", wave).AddTransition("GettingIn").If("GetIn").Duration(0.1f);
    driver->AddState("GettingIn", in).AddTransition("Seated").ExitTime(1).Duration(0.1f);

    // A cheer: both arms up and waving, two little jumps.
    auto* cheer = NewClip(a, "bystander_cheer", 1.6f, false);
    // The absolute value folds the wave's lower halves upward, so the hips never sink below
    // standing height.
    Offset(cheer, kHips, TrackProperty::Position, [](float p) { return Vector3(0, 0.22f * std::fabs(Wave(p, 2)) * Envelope(p, 0.05f, 0.1f), 0); });
    Offset(cheer, kLeftArm, TrackProperty::Rotation, [](float p) { return Vector3(-165 * Envelope(p, 0.1f, 0.15f), 0, -20 - 15 * Wave(p, 4)); });
    Offset(cheer, kRightArm, TrackProperty::Rotation, [](float p) { return Vector3(-165 * Envelope(p, 0.1f, 0.15f), 0, 20 + 15 * Wave(p, 4)); });
    Offset(cheer, kHead, TrackProperty::Rotation, [](float p) { return Vector3(-15 * Envelope(p, 0.1f, 0.15f), 0, 0); });
    auto* bystander = a.Create<AnimatorController>("bystander");
    bystander->AddTrigger("Praise");
    bystander->AddState("Idle", idle).AddTransition("Cheer").If("Praise").Duration(0.1f);
    bystander->AddState("Cheer", cheer).AddTransition("Idle").ExitTime(1).Duration(0.2f);

    // The shop garage's salesman waves the player over: one arm up, waving, three times.
    auto* call = NewClip(a, "salesman_call", 1.8f, false);
    Offset(call, kRightArm, TrackProperty::Rotation, [](float p) { return Vector3(-155 * Envelope(p, 0.1f, 0.15f), 0, 25 + 30 * Wave(p, 3)); });
    Offset(call, kHead, TrackProperty::Rotation, [](float p) { return Vector3(0, -20 * Envelope(p, 0.1f, 0.15f), 0); });
    auto* salesman = a.Create<AnimatorController>("salesman");
    salesman->AddTrigger("Call");
    salesman->AddState("Idle", idle).AddTransition("Call").If("Call").Duration(0.1f);
    salesman->AddState("Call", call).AddTransition("Idle").ExitTime(1).Duration(0.2f);
}

}  // namespace

AnimatorController* WorldController(AssetRegistry& assets, const char* name) {
    // "passer" stands for the whole set, since Make creates all the controllers together. A new
    // one must be added in Make to be found here, and an unknown name yields whatever Find returns
    // for a missing asset.
    if (!assets.Find<AnimatorController>("passer")) Make(assets);
    return assets.Find<AnimatorController>(name);
}

}  // namespace gr::content::world
