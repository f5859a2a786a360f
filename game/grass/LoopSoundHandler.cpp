/*
 * Moves a level between 0 and 1 each frame towards the on or off state and drives the source's
 * volume, start and stop from it.
 */
#include "game/grass/LoopSoundHandler.h"

#include "engine/audio/AudioSource.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"

#include <algorithm>

namespace gr {

void LoopSoundHandler::SetSource(AudioSource* source) { _source = Ref<AudioSource>(source); }
AudioSource* LoopSoundHandler::Source() const { return _source.Get(); }

void LoopSoundHandler::Start() {
    if (!_source) _source = Ref<AudioSource>(GetComponent<AudioSource>());
    if (AudioSource* s = _source.Get()) {
        s->SetLoop(true);
        s->SetVolume(0);
    }
}

void LoopSoundHandler::Update() {
    AudioSource* s = _source.Get();
    if (!s) return;
    // A fade time of 0.25 s and a frame of 0.05 s give a step of 0.2, so five frames. Zero or less
    // switches at once.
    const float step = _fadeTime > 0 ? Time::UnscaledDeltaTime() / _fadeTime : 1.0f;
    _level = std::clamp(_level + (_on ? step : -step), 0.0f, 1.0f);
    if (_level > 0 && !s->isPlaying()) s->Play();
    s->SetVolume(_level * _volume);
    if (_level <= 0 && s->isPlaying()) s->Stop();
}

}  // namespace gr
