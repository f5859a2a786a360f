#pragma once
// The game's authored animation: clips and controllers for the characters (rigs of primitives),
// pets, rodents, doors and trucks. Everything is made once per asset registry by Load and found
// by name afterwards.
//
// Clips and the nodes they drive (child paths from the animated node):
//   "character_idle"   breathing: Hips bob, Spine swell, arms sway            (humanoid skeleton)
//   "character_walk"   0.8 s stride: Hips bob, legs and arms swing; "FootStepEvent" at each step
//   "character_ride"   seated on the mount: thighs forward, shins down, hands forward
//   "door_open", "door_close", "door_closed"   "Hinge" turns to -100 degrees about y and back
//   "truck_wobble"     "Body" rolls and pitches a little
//   "hop"              "Body" hops and squashes on landing (pets; "hop_left", "hop_right" lean)
//   "pet_idle", "pet_tired", "pet_attack0".."pet_attack2", "pet_climb", "pet_dismount"
//   "rodent_idle", "rodent_run"
// All tracks are relative to the rest pose, so the clips fit any size of rig with those names.
//
// Controllers:
//   "character"  float "Speed": one blend of idle (0) and walk (1)
//   "door"       bool "Open": Closed -> Opening -> Closing -> Opening ...
//   "rodent"     bool "Moving": Idle <-> Run
//   "pet"        floats "speed", "right", "attackSpeed" (the attack state's speed); int
//                "attackIndex"; triggers "attack", "climb", "dismount", "tired". States "Move"
//                (blend by speed and turn), "Attack0".."Attack2" (by "attackIndex"), "Climb" ->
//                "TiredIdle", "Dismount" -> "Move", "TiredIdle". Game code adds its state
//                behaviours to these states by name.
#include "engine/anim/Animator.h"

#include <string_view>

namespace gr {
class AssetRegistry;
class Node;
}  // namespace gr

namespace gr::content {

class AnimationLibrary {
public:
    // Creates every clip and controller above in `assets`, unless they are there already.
    static void Load(AssetRegistry& assets);
    // Loads first when needed; nullptr for a name that is not in the library.
    static AnimationClip* Clip(AssetRegistry& assets, std::string_view name);
    static AnimatorController* Controller(AssetRegistry& assets, std::string_view name);
};

// Builds the bare skeleton of a primitive humanoid under `root` (about 1.9 units tall, feet at
// root height, facing +z) and returns the rig for its Animator. Nodes: "Hips" / "Spine" /
// "Head", "Spine/LeftUpperArm/LeftLowerArm/LeftHand" (and Right), "Hips/LeftUpperLeg/
// LeftLowerLeg/LeftFoot" (and Right). Meshes hang under these nodes.
AnimatorRig BuildHumanoidSkeleton(Node& root);

}  // namespace gr::content
