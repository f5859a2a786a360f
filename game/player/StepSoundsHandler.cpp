/*
 * Turns a named animation event into one footstep sound, chosen by the ground under the character.
 */
#include "game/player/StepSoundsHandler.h"

#include "engine/audio/AudioSource.h"
#include "game/player/CharacterControll.h"
#include "game/ui/AudioClipsData.h"

namespace gr {

void StepSoundsHandler::FootStepEvent() {
    CharacterControll* character = GetComponentInParent<CharacterControll>();
    if (!character) character = CharacterControll::Player();
    AudioSource* source = character ? character->AudioSource.Get() : nullptr;
    if (!source) return;
    AudioClipsData* set = character->OnGrass ? _grassFootSteps.Get() : _concreteFootSteps.Get();
    if (!set) return;
    // GetClip also sets the source's volume for this step, so it has to run before the clip is
    // played.
    if (AudioClip* clip = set->GetClip(*source)) source->PlayOneShot(clip);
}

void StepSoundsHandler::OnAnimationEvent(const AnimationEvent& e) {
    if (e.functionName == "FootStepEvent") FootStepEvent();
}

}  // namespace gr
