#pragma once
// AnimationSystem: evaluates the world's animators once per frame, in the slot after Update and
// the timed sequences and before LateUpdate (AfterRoutines), in the order the animators woke.
// See Animator for what one evaluation does.
#include "engine/scene/Object.h"
#include "engine/scene/World.h"

#include <vector>

namespace gr {

class Animator;

class AnimationSystem : public WorldSystem {
public:
    explicit AnimationSystem(World& world) : _world(world) {}
    void Register(Animator* animator);
    void AfterRoutines() override;
    std::size_t Count() const { return _animators.size(); }

private:
    World& _world;
    std::vector<Ref<Animator>> _animators;
};

}  // namespace gr
