/*
 * Enabling starts the clip silent; each Update then moves the fade level toward SwitchOn's target
 * and scales the set's volume by it.
 */
#include "game/ui/LoopSoundHandler.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "game/ui/AudioClipsData.h"

namespace gr {

void LoopSoundHandler::OnEnable() {
    _volume = 0;
    _audioSource = Ref<AudioSource>(GetComponent<AudioSource>());
    AudioSource* s = _audioSource.Get();
    AudioClipsData* set = _idleSound.Get();
    if (!s || !set) return;
    if (AudioClip* clip = set->GetClip(*s)) s->SetClip(clip);
    s->SetVolume(0);
    s->Play();
}

void LoopSoundHandler::Update() {
    AudioSource* s = _audioSource.Get();
    AudioClipsData* set = _idleSound.Get();
    if (!s || !set) return;
    const float target = SwitchOn ? 1.0f : 0.0f;
    const float rate = SwitchOn ? 10 * _volumeSpeedUp : _volumeSpeedUp;
    // At 60 frames a second and the default rate, fading out covers a sixth of the remaining gap
    // per frame.
    _volume += (target - _volume) * Math::Clamp01(rate * Time::DeltaTime());
    // The set must rewrite the volume first, or the fade levels would compound.
    set->SetVolume(*s);
    s->SetVolume(s->Volume() * _volume);
}

}  // namespace gr
