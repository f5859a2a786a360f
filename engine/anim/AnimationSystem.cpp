#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animator.h"

#include <algorithm>

namespace gr {

void AnimationSystem::Register(Animator* animator) { _animators.emplace_back(animator); }

void AnimationSystem::AfterRoutines() {
    const TimeState& time = _world.GetTime();
    std::size_t dead = 0;
    // By index: an animator's callbacks may wake new animators, which join at the end.
    for (std::size_t i = 0; i < _animators.size(); ++i) {
        Animator* a = _animators[i].Get();
        if (!a) { ++dead; continue; }
        if (!a->IsActiveAndEnabled()) continue;
        a->Evaluate(a->useUnscaledTime ? time.unscaledDeltaTime : time.deltaTime);
    }
    if (dead > 16 && dead * 2 > _animators.size())
        std::erase_if(_animators, [](const Ref<Animator>& r) { return !r; });
}

}  // namespace gr
