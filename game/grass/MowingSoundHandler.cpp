/*
 * Copies the character's mowing flag into the loop sound's switch each frame; having no character
 * counts as not mowing.
 */
#include "game/grass/MowingSoundHandler.h"

#include "game/ui/LoopSoundHandler.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/World.h"
#include "game/player/CharacterControll.h"

namespace gr {

void MowingSoundHandler::Start() { _loopSound = Ref<LoopSoundHandler>(GetComponent<LoopSoundHandler>()); }

void MowingSoundHandler::Update() {
    LoopSoundHandler* loop = _loopSound.Get();
    if (!loop) return;
    // Looked up every frame, so a character that appears after Start is still found.
    CharacterControll* character = GetComponentInParent<CharacterControll>();
    if (!character) character = GetWorld().FindObjectOfType<CharacterControll>();
    loop->SwitchOn = character && character->IsMowing;
}

}  // namespace gr
