#pragma once
// StepSoundsHandler: on the character's animated node. The walking animation's "FootStepEvent"
// plays one step from the grass set while the character stands in grass, else from the
// concrete set, on the character's audio source.
#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"

namespace gr {

class AudioClipsData;

class StepSoundsHandler : public Component, public AnimationEventReceiver {
public:
    Ref<AudioClipsData> _grassFootSteps;
    Ref<AudioClipsData> _concreteFootSteps;

    void FootStepEvent();
    void OnAnimationEvent(const AnimationEvent& e) override;
};

}  // namespace gr
