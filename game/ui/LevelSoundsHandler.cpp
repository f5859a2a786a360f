/*
 * Start gives each usable item a listener on this node whose response plays the item's clip set
 * through the player character's audio source. The looped handler works apart from it: its owner
 * calls Initialize first to take the source and start the loop, then SetVolume, which does nothing
 * while no source is held.
 */
#include "game/ui/LevelSoundsHandler.h"

#include "engine/audio/AudioSource.h"
#include "engine/scene/Node.h"
#include "engine/core/Math.h"
#include "game/core/GameEventListener.h"
#include "game/player/CharacterControll.h"
#include "game/ui/AudioClipsData.h"

namespace gr {

void LevelSoundsHandler::Start() {
    _character = Ref<CharacterControll>(CharacterControll::Player());
    if (CharacterControll* c = _character.Get()) _audioSource = c->AudioSource;
    for (const AudioItem& item : audioItems) {
        VoidEvent* channel = item.callEvent.Get();
        AudioClipsData* set = item.AudioData.Get();
        if (!channel || !set) continue;  // an item with no channel has nothing to answer
        auto* listener = GetNode()->AddComponent<VoidListener>();
        listener->SetGameEvent(channel);
        // The listener was enabled before it had a channel.
        channel->RegisterListener(listener);
        listener->SetResponse([this, data = Ref<AudioClipsData>(set)] { Play(data.Get()); });
    }
}

void LevelSoundsHandler::Play(AudioClipsData* set) {
    AudioSource* source = _audioSource.Get();
    if (!set || !source) return;
    // GetClipWithVolume fills this in along with the clip it returns; with no clip nothing is
    // played.
    float volume = 0;
    if (AudioClip* clip = set->GetClipWithVolume(volume)) source->PlayOneShot(clip, volume);
}

void LoopedSoundVolumeHandler::Initialize() {
    audioSource = Ref<AudioSource>(GetComponent<AudioSource>());
    AudioSource* s = audioSource.Get();
    AudioClipsData* set = clipsData.Get();
    if (!s || !set) return;
    // Without a clip from the set, the source keeps the one it has and is still looped and
    // started.
    if (AudioClip* clip = set->GetClip(*s)) s->SetClip(clip);
    s->SetLoop(true);
    s->Play();
}

void LoopedSoundVolumeHandler::SetVolume(float v) {
    if (AudioSource* s = audioSource.Get()) s->SetVolume(Math::Clamp01(v));
}

}  // namespace gr
