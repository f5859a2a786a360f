#pragma once
// The roadside people's animation, on the humanoid skeleton (see AnimationLibrary):
//   "passer"     triggers "Scared", "Idle", "MoveFaster", "StartMovement": Walk, Look (stands and
//                looks), Fright (calls "GetScared", then "StartRunAway" at its end), Run
//   "lady"       bool "Walk", trigger "BlowKiss": Idle, Walk, Kiss (calls "EndBlowKiss")
//   "driver"     triggers "GetOut", "GetIn": Seated, GettingOut (calls "GetOut"), Standing,
//                GettingIn (calls "GotIn")
//   "bystander"  trigger "Praise": Idle, Cheer
namespace gr {
class AssetRegistry;
class AnimatorController;
}  // namespace gr

namespace gr::content::world {
AnimatorController* WorldController(AssetRegistry& assets, const char* name);
}
