#pragma once
#include <string_view>

namespace gr {

int AnimatorHash(std::string_view name);

// What a state is doing now: GetCurrentAnimatorStateInfo, and the argument of state behaviours.
struct AnimatorStateInfo {
    int nameHash = 0;          // hash of the state name (Animator::StringToHash)
    int shortNameHash = 0;     // the same: states have no sub-machines
    float normalizedTime = 0;  // cycles played: the integer part counts loops
    float length = 0;          // seconds of one cycle at speed 1
    float speed = 1;           // the state's speed with its speed parameter
    bool loop = false;

    bool IsName(std::string_view name) const { return AnimatorHash(name) == nameHash; }
};

}  // namespace gr
