/*
 * Creates the game's animation clips and animator controllers from formulas and short curves
 * instead of loading them from data, and builds the humanoid skeleton they move. Load fills the
 * asset registry once; Clip and Controller look a name up and call Load if it is not there yet.
 * Most tracks are functions of a phase from 0 to 1 and are applied relative to the rest pose.
 * Track paths are node names joined by slashes, so BuildHumanoidSkeleton and the path constants
 * have to be changed together.
 */
#include "content/anim/AnimationLibrary.h"

#include "engine/scene/DataAsset.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

#include <cmath>

namespace gr::content {

namespace {

constexpr float kTau = 2.0f * Math::kPi;

// Child paths of the humanoid skeleton.
constexpr const char* kHips = "Hips";
// These paths serve twice: clips use them to address bones, and the rig returned by
// BuildHumanoidSkeleton repeats them. A bone renamed in one place and not in the other would no
// longer be found.
constexpr const char* kSpine = "Hips/Spine";
constexpr const char* kHead = "Hips/Spine/Head";
constexpr const char* kLeftUpperArm = "Hips/Spine/LeftUpperArm";
constexpr const char* kLeftLowerArm = "Hips/Spine/LeftUpperArm/LeftLowerArm";
constexpr const char* kRightUpperArm = "Hips/Spine/RightUpperArm";
constexpr const char* kRightLowerArm = "Hips/Spine/RightUpperArm/RightLowerArm";
constexpr const char* kLeftUpperLeg = "Hips/LeftUpperLeg";
constexpr const char* kLeftLowerLeg = "Hips/LeftUpperLeg/LeftLowerLeg";
constexpr const char* kRightUpperLeg = "Hips/RightUpperLeg";
constexpr const char* kRightLowerLeg = "Hips/RightUpperLeg/RightLowerLeg";

// The clip is created in the registry under its name, which is how Clip finds it later. Length is
// set here, before any track is added, because Offset reads it.
AnimationClip* NewClip(AssetRegistry& a, const char* name, float length, bool loop) {
    auto* c = a.Create<AnimationClip>(name);
    c->length = length;
    c->loop = loop;
    return c;
}

// A relative track from a function of the phase (0..1 over the clip).
void Offset(AnimationClip* c, const char* path, TrackProperty p, std::function<Vector3(float phase)> f) {
    // The length is copied at this point, so changing it on the clip later would not rescale the
    // phase. It must not be zero, as each sample divides by it: at 0.2 seconds into a clip of 0.8
    // the phase is 0.25.
    const float len = c->length;
    // Relative values work on top of the rest pose: positions and angles are offsets around 0,
    // while scales are factors around 1. A scale function that returned 0 at rest would make the
    // bone vanish.
    c->AddProcedural(path, p, [f, len](float t) { return Vector4(f(t / len), 0); }).relative = true;
}

// With a whole number of cycles the value is the same at phase 0 and 1, so a looping clip has no
// jump at its seam.
float Wave(float phase, float cycles = 1) { return std::sin(kTau * cycles * phase); }
// 0 at the ends, 1 in the middle: the height of a hop.
float Arc(float u) { return 4 * u * (1 - u); }

// The clips are made first because the blend tree at the end takes pointers to them. The ride clip
// is not part of that controller; it is reached by its name.
void Humanoid(AssetRegistry& a) {
    // Breathing: one slow breath; the chest swells, the hips settle, the arms hang loose.
    auto* idle = NewClip(a, "character_idle", 2.4f, true);
    // The term (1 - cos) / 2 goes from 0 to 1 and back over the loop, so the hips are 0.01 lower
    // at mid-breath, just when the chest is widest at 1.02.
    Offset(idle, kHips, TrackProperty::Position, [](float p) { return Vector3(0, -0.01f * (1 - std::cos(kTau * p)) * 0.5f, 0); });
    Offset(idle, kSpine, TrackProperty::Scale, [](float p) { float s = 0.02f * (1 - std::cos(kTau * p)) * 0.5f; return Vector3(1 + s, 1 + s * 0.5f, 1 + s); });
    Offset(idle, kHead, TrackProperty::Rotation, [](float p) { return Vector3(2 * Wave(p), 0, 0); });
    // The arms stand 4 degrees from the rest pose and sway by 2, so the angle stays between 2 and
    // 6. The right arm uses the opposite signs to mirror it.
    Offset(idle, kLeftUpperArm, TrackProperty::Rotation, [](float p) { return Vector3(0, 0, -4 - 2 * Wave(p)); });
    Offset(idle, kRightUpperArm, TrackProperty::Rotation, [](float p) { return Vector3(0, 0, 4 + 2 * Wave(p)); });

    // A stride: two steps per cycle. A leg swings forward by a negative turn about x; each arm
    // swings against the leg on its side. The body is lowest when a foot lands.
    auto* walk = NewClip(a, "character_walk", 0.8f, true);
    // The doubled rate gives one rise for each step: 0 at phases 0 and 0.5, and 0.04 at 0.25 and
    // 0.75.
    Offset(walk, kHips, TrackProperty::Position, [](float p) { return Vector3(0, 0.04f * (1 - std::cos(kTau * 2 * p)) * 0.5f, 0); });
    Offset(walk, kHips, TrackProperty::Rotation, [](float p) { return Vector3(0, 4 * Wave(p), 0); });
    Offset(walk, kSpine, TrackProperty::Rotation, [](float p) { return Vector3(4, -6 * Wave(p), 0); });
    // At phase 0 the left thigh is at -28, fully forward, and the right one at 28, fully back; at
    // phase 0.5 they have changed places.
    Offset(walk, kLeftUpperLeg, TrackProperty::Rotation, [](float p) { return Vector3(-28 * std::cos(kTau * p), 0, 0); });
    Offset(walk, kRightUpperLeg, TrackProperty::Rotation, [](float p) { return Vector3(28 * std::cos(kTau * p), 0, 0); });
    // A knee bends while its leg swings forward again (the left one in the second half).
    Offset(walk, kLeftLowerLeg, TrackProperty::Rotation, [](float p) { return Vector3(30 * std::max(0.0f, -Wave(p)), 0, 0); });
    // Clamping at zero keeps the knee from bending the wrong way. The right knee bends during the
    // first half and reaches 30 degrees at phase 0.25.
    Offset(walk, kRightLowerLeg, TrackProperty::Rotation, [](float p) { return Vector3(30 * std::max(0.0f, Wave(p)), 0, 0); });
    Offset(walk, kLeftUpperArm, TrackProperty::Rotation, [](float p) { return Vector3(24 * std::cos(kTau * p), 0, -4); });
    Offset(walk, kRightUpperArm, TrackProperty::Rotation, [](float p) { return Vector3(-24 * std::cos(kTau * p), 0, 4); });
    // The elbow stays bent between 5 and 25 degrees and is bent most when the upper arm on its
    // side is swung furthest forward or back from phase 0, which for the left arm is -25 against
    // the right arm's -5.
    Offset(walk, kLeftLowerArm, TrackProperty::Rotation, [](float p) { return Vector3(-15 - 10 * std::cos(kTau * p), 0, 0); });
    Offset(walk, kRightLowerArm, TrackProperty::Rotation, [](float p) { return Vector3(-15 + 10 * std::cos(kTau * p), 0, 0); });
    // The left foot is planted at the start of the cycle, the right one half a cycle later.
    walk->AddEvent(0.0f, "FootStepEvent");
    // Event times are in seconds, not phase: 0.4 is half of the 0.8 second clip. If the length
    // changes, this has to change too or the step sound leaves the foot.
    walk->AddEvent(0.4f, "FootStepEvent");

    // Seated on the mount; the hands reach forward to the handlebar (IK places them exactly).
    auto* ride = NewClip(a, "character_ride", 1.0f, true);
    Offset(ride, kLeftUpperLeg, TrackProperty::Rotation, [](float) { return Vector3(-80, -8, 0); });
    Offset(ride, kRightUpperLeg, TrackProperty::Rotation, [](float) { return Vector3(-80, 8, 0); });
    // 75 degrees at the knee nearly cancels the thigh's -80, so the shins hang almost straight
    // down.
    Offset(ride, kLeftLowerLeg, TrackProperty::Rotation, [](float) { return Vector3(75, 0, 0); });
    Offset(ride, kRightLowerLeg, TrackProperty::Rotation, [](float) { return Vector3(75, 0, 0); });
    Offset(ride, kLeftUpperArm, TrackProperty::Rotation, [](float p) { return Vector3(-50 + 2 * Wave(p), 0, 0); });
    Offset(ride, kRightUpperArm, TrackProperty::Rotation, [](float p) { return Vector3(-50 + 2 * Wave(p), 0, 0); });

    auto* c = a.Create<AnimatorController>("character");
    c->AddFloat("Speed");
    BlendTree move;
    move.parameter = "Speed";
    // The numbers are the values of "Speed" at which a clip plays alone; at 0.5 the pose is an
    // even mix of idle and walk.
    move.Add(idle, 0).Add(walk, 1);
    c->AddBlendTreeState("Move", std::move(move));
}

// Opening and closing meet at -100 degrees, where one clip ends and the other begins. Change that
// angle in both, or the door will jump when it turns back.
void Door(AssetRegistry& a) {
    auto* open = NewClip(a, "door_open", 0.6f, false);
    // The door swings 4 degrees past its open angle at 0.45 seconds and settles at -100. The
    // closing clip does the same with 2 degrees past zero.
    open->AddCurves("Hinge", TrackProperty::Rotation, std::nullopt, SmoothCurve({{0, 0}, {0.45f, -104}, {0.6f, -100}})).relative = true;
    auto* close = NewClip(a, "door_close", 0.6f, false);
    close->AddCurves("Hinge", TrackProperty::Rotation, std::nullopt, SmoothCurve({{0, -100}, {0.5f, 2}, {0.6f, 0}})).relative = true;
    auto* closed = NewClip(a, "door_closed", 1.0f, true);
    closed->AddCurves("Hinge", TrackProperty::Rotation, std::nullopt, Curve::Constant(0)).relative = true;

    auto* c = a.Create<AnimatorController>("door");
    c->AddBool("Open");
    // No blend is needed here, because the closed pose and the first key of the opening clip are
    // both at 0 degrees.
    c->AddState("Closed", closed).AddTransition("Opening").If("Open").Duration(0);
    // There is no exit time, so "Open" turning false takes effect even in the middle of the
    // movement. The closing clip starts at -100 wherever the door is, and the short blend softens
    // that step.
    c->AddState("Opening", open).AddTransition("Closing").IfNot("Open").Duration(0.1f);
    // "Closing" ends at 0 degrees and is left just for "Opening", so the "Closed" state is not
    // entered again after the first opening.
    c->AddState("Closing", close).AddTransition("Opening").If("Open").Duration(0.1f);
}

void Truck(AssetRegistry& a) {
    auto* wobble = NewClip(a, "truck_wobble", 1.2f, true);
    // Nods twice and rolls once per loop, with whole cycles throughout so the loop closes. The
    // bounce below runs at the rate of the nod, so the two rise together.
    Offset(wobble, "Body", TrackProperty::Rotation, [](float p) { return Vector3(0.8f * Wave(p, 2), 0, 1.5f * Wave(p)); });
    Offset(wobble, "Body", TrackProperty::Position, [](float p) { return Vector3(0, 0.02f * Wave(p, 2), 0); });
}

// Where a pet on the truck sits, from where it climbed on: up on the bed and ahead along its
// facing (the truck's seats are "PetClimbSocket" and "PetIdleSocket").
const Vector3 kPetSeat(0, 1.1f, 1.8f);

// A hop of `height`, squashed for the first and last tenth (take-off and landing).
Vector3 HopPosition(float p, float height) { return Vector3(0, height * Arc(p), 0); }
Vector3 HopScale(float p) {
    // Falls from 1 to 0 over the first tenth and rises back over the last. At p = 0 the scale is
    // (1.12, 0.82, 1.12), at 0.05 the effect is half as strong, and from 0.1 to 0.9 the body keeps
    // its shape.
    const float squash = p < 0.1f ? 1 - p / 0.1f : (p > 0.9f ? (p - 0.9f) / 0.1f : 0.0f);
    return Vector3(1 + 0.12f * squash, 1 - 0.18f * squash, 1 + 0.12f * squash);
}

// Builds the pet's and the rodent's clips, then their controllers. The clips move the child "Body"
// and leave the node above it to whatever steers the critter.
void Critters(AssetRegistry& a) {
    auto* hop = NewClip(a, "hop", 0.45f, true);
    Offset(hop, "Body", TrackProperty::Position, [](float p) { return HopPosition(p, 0.25f); });
    Offset(hop, "Body", TrackProperty::Scale, HopScale);
    Offset(hop, "Body", TrackProperty::Rotation, [](float p) { return Vector3(-8 * Wave(p), 0, 0); });
    // Side -1 makes "hop_left" and side 1 "hop_right"; the sign mirrors both the turn and the
    // tilt. The loop variable is captured by value since the tracks are evaluated long after the
    // loop.
    for (int side : {-1, 1}) {
        auto* lean = NewClip(a, side < 0 ? "hop_left" : "hop_right", 0.45f, true);
        Offset(lean, "Body", TrackProperty::Position, [](float p) { return HopPosition(p, 0.22f); });
        Offset(lean, "Body", TrackProperty::Scale, HopScale);
        Offset(lean, "Body", TrackProperty::Rotation, [side](float p) { return Vector3(-8 * Wave(p), 12.0f * side, -10.0f * side); });
    }
    auto* idle = NewClip(a, "pet_idle", 1.6f, true);
    Offset(idle, "Body", TrackProperty::Scale, [](float p) { float s = 0.03f * (1 - std::cos(kTau * p)) * 0.5f; return Vector3(1 + s, 1 - s * 0.5f, 1 + s); });
    auto* tired = NewClip(a, "pet_tired", 3.0f, true);
    Offset(tired, "Body", TrackProperty::Rotation, [](float p) { return Vector3(12 + 2 * Wave(p), 0, 0); });
    // Holds the body at the seat for the whole clip. The offset matches the end of "pet_climb" and
    // the start of "pet_dismount", so the three join without a jump.
    Offset(tired, "Body", TrackProperty::Position, [](float) { return kPetSeat; });
    Offset(tired, "Body", TrackProperty::Scale, [](float p) { float s = 0.05f * (1 - std::cos(kTau * p)) * 0.5f; return Vector3(1 + s, 0.9f, 1 + s); });

    // Three attacks: a lunge, a spin, a double bite.
    auto* lunge = NewClip(a, "pet_attack0", 0.5f, false);
    Offset(lunge, "Body", TrackProperty::Position, [](float p) { return Vector3(0, 0.1f * Arc(p), 0.35f * Arc(p)); });
    Offset(lunge, "Body", TrackProperty::Rotation, [](float p) { return Vector3(20 * Arc(p), 0, 0); });
    auto* spin = NewClip(a, "pet_attack1", 0.5f, false);
    // Starts at 0 and ends at 360 degrees, which is the same facing, so the return to moving has
    // no turn to undo.
    Offset(spin, "Body", TrackProperty::Rotation, [](float p) { return Vector3(0, 360 * Math::SmoothStep01(p), 0); });
    Offset(spin, "Body", TrackProperty::Position, [](float p) { return HopPosition(p, 0.15f); });
    auto* bite = NewClip(a, "pet_attack2", 0.5f, false);
    // The absolute value turns one wave into two equal dips of 25 degrees, at phases 0.25 and
    // 0.75, with the head back at rest between them.
    Offset(bite, "Body", TrackProperty::Rotation, [](float p) { return Vector3(25 * std::fabs(Wave(p)), 0, 0); });
    // The pet climbs from the truck's tail onto its seat (kPetSeat ahead of it and up) and sits
    // there while tired; the dismount hops back down to where it climbed on.
    auto* climb = NewClip(a, "pet_climb", 0.6f, false);
    // The smooth step carries the body to the seat while the hop adds height that is zero at both
    // ends. Halfway it is at (0, 1.15, 0.9): half of the seat offset plus 0.6 of hop.
    Offset(climb, "Body", TrackProperty::Position, [](float p) { return kPetSeat * Math::SmoothStep01(p) + HopPosition(p, 0.6f); });
    Offset(climb, "Body", TrackProperty::Scale, HopScale);
    auto* dismount = NewClip(a, "pet_dismount", 0.5f, false);
    Offset(dismount, "Body", TrackProperty::Position, [](float p) { return kPetSeat * (1 - Math::SmoothStep01(p)) + HopPosition(p, 0.6f); });
    Offset(dismount, "Body", TrackProperty::Scale, HopScale);

    auto* pet = a.Create<AnimatorController>("pet");
    pet->AddFloat("speed");
    pet->AddFloat("right");
    // Starts at 1, so attacks play at their normal speed until something sets another value.
    pet->AddFloat("attackSpeed", 1);
    pet->AddInt("attackIndex");
    for (const char* t : {"attack", "climb", "dismount", "tired"}) pet->AddTrigger(t);
    BlendTree move;
    move.type = BlendTree::Type::FreeformCartesian2D;
    move.parameter = "right";
    move.parameterY = "speed";
    // The points are (right, speed): standing at (0, 0), straight ahead at (0, 1), and the leaning
    // hops at -1 and 1 to the sides at full speed.
    move.Add(idle, Vector2(0, 0)).Add(hop, Vector2(0, 1));
    // The leaning clips were made inside the loop above, so they are fetched from the registry by
    // name. The names must match the ones given there.
    move.Add(a.Find<AnimationClip>("hop_left"), Vector2(-1, 1)).Add(a.Find<AnimationClip>("hop_right"), Vector2(1, 1));
    pet->AddBlendTreeState("Move", std::move(move));
    AnimationClip* attacks[] = {lunge, spin, bite};
    // The position in the array is the value of "attackIndex": 0 lunges, 1 spins, 2 bites. The
    // trigger needs a matching index as well, so any other value starts no attack.
    for (int i = 0; i < 3; ++i) {
        const std::string name = "Attack" + std::to_string(i);
        auto& s = pet->AddState(name, attacks[i]);
        s.speedParameter = "attackSpeed";
        // Exit time 1 lets the attack play to its end before the pet blends back to moving.
        s.AddTransition("Move").ExitTime(1).Duration(0.1f);
        pet->AddAnyStateTransition(name).If("attack").Equals("attackIndex", i).Duration(0.05f);
    }
    // Names a state that is added two lines further down, so transitions refer to their targets by
    // name and the order of these calls is free.
    pet->AddState("Climb", climb).AddTransition("TiredIdle").ExitTime(1).Duration(0.1f);
    pet->AddState("Dismount", dismount).AddTransition("Move").ExitTime(1).Duration(0.1f);
    // Has no transition of its own, so the pet stays seated until a trigger such as "dismount"
    // takes it out through an any-state transition.
    pet->AddState("TiredIdle", tired);
    pet->AddAnyStateTransition("Climb").If("climb").Duration(0.05f);
    pet->AddAnyStateTransition("Dismount").If("dismount").Duration(0.05f);
    // Goes straight to the seated pose without playing the climb.
    pet->AddAnyStateTransition("TiredIdle").If("tired").Duration(0.1f);

    auto* rIdle = NewClip(a, "rodent_idle", 1.2f, true);
    // A twitch in the first fifth of the loop: the body tips by 10 degrees at phase 0.1, is level
    // again at 0.2, and holds still for the remaining time.
    Offset(rIdle, "Body", TrackProperty::Rotation, [](float p) { return Vector3(p < 0.2f ? -10 * Arc(p / 0.2f) : 0.0f, 0, 0); });
    auto* rRun = NewClip(a, "rodent_run", 0.25f, true);
    Offset(rRun, "Body", TrackProperty::Position, [](float p) { return HopPosition(p, 0.08f); });
    Offset(rRun, "Body", TrackProperty::Rotation, [](float p) { return Vector3(-10 * Wave(p), 0, 0); });
    auto* rodent = a.Create<AnimatorController>("rodent");
    rodent->AddBool("Moving");
    rodent->AddState("Idle", rIdle).AddTransition("Run").If("Moving").Duration(0.1f);
    rodent->AddState("Run", rRun).AddTransition("Idle").IfNot("Moving").Duration(0.15f);
}

}  // namespace

// The "character" controller stands for the whole set: if it is registered, everything is taken as
// loaded and the call does nothing. That avoids creating the same names twice, but it also means
// another asset of that type and name would keep the library from being built.
void AnimationLibrary::Load(AssetRegistry& assets) {
    if (assets.Find<AnimatorController>("character")) return;
    Humanoid(assets);
    Door(assets);
    Truck(assets);
    Critters(assets);
}

// Looks first and builds on a miss, so callers need not call Load themselves. A name the library
// does not have still gives null after the second look.
AnimationClip* AnimationLibrary::Clip(AssetRegistry& assets, std::string_view name) {
    if (auto* c = assets.Find<AnimationClip>(name)) return c;
    Load(assets);
    return assets.Find<AnimationClip>(name);
}

// Works like Clip, for controllers; an unknown name gives null here too.
AnimatorController* AnimationLibrary::Controller(AssetRegistry& assets, std::string_view name) {
    if (auto* c = assets.Find<AnimatorController>(name)) return c;
    Load(assets);
    return assets.Find<AnimatorController>(name);
}

// Creates the bones under root and returns their paths relative to it. Call it once per root,
// since a second call would add a second set of bones with the same names.
AnimatorRig BuildHumanoidSkeleton(Node& root) {
    World& w = root.GetWorld();
    auto make = [&](const char* name, Node* parent, Vector3 at) {
        Node* n = w.CreateNode(name, parent);
        n->SetLocalPosition(at);
        return n;
    };
    // The hips' height is the sum of the leg offsets below them, 0.05 + 0.45 + 0.45, which puts
    // the ankles at height 0. Changing a leg's length means changing this as well.
    Node* hips = make("Hips", &root, {0, 0.95f, 0});
    Node* spine = make("Spine", hips, {0, 0.1f, 0});
    make("Head", spine, {0, 0.7f, 0});
    // The left side is at -x and the right side at +x. The names built here have to spell the path
    // constants exactly.
    for (int side : {-1, 1}) {
        const bool left = side < 0;
        Node* upper = make(left ? "LeftUpperArm" : "RightUpperArm", spine, {0.3f * side, 0.55f, 0});
        Node* lower = make(left ? "LeftLowerArm" : "RightLowerArm", upper, {0, -0.35f, 0});
        make(left ? "LeftHand" : "RightHand", lower, {0, -0.33f, 0});
        Node* thigh = make(left ? "LeftUpperLeg" : "RightUpperLeg", hips, {0.15f * side, -0.05f, 0});
        Node* shin = make(left ? "LeftLowerLeg" : "RightLowerLeg", thigh, {0, -0.45f, 0.01f});
        make(left ? "LeftFoot" : "RightFoot", shin, {0, -0.45f, 0});
    }
    AnimatorRig rig;
    rig.hips = kHips;
    rig.spine = kSpine;
    rig.head = kHead;
    rig.leftUpperArm = kLeftUpperArm;
    rig.leftLowerArm = kLeftLowerArm;
    // Hands and feet have no constant because no clip here moves them; they are needed in the rig,
    // so their paths are put together from the parent bone's.
    rig.leftHand = std::string(kLeftLowerArm) + "/LeftHand";
    rig.rightUpperArm = kRightUpperArm;
    rig.rightLowerArm = kRightLowerArm;
    rig.rightHand = std::string(kRightLowerArm) + "/RightHand";
    rig.leftUpperLeg = kLeftUpperLeg;
    rig.leftLowerLeg = kLeftLowerLeg;
    rig.leftFoot = std::string(kLeftLowerLeg) + "/LeftFoot";
    rig.rightUpperLeg = kRightUpperLeg;
    rig.rightLowerLeg = kRightLowerLeg;
    rig.rightFoot = std::string(kRightLowerLeg) + "/RightFoot";
    return rig;
}

}  // namespace gr::content
