/*
 * Keeps each source's playing state as start and end times on the world's unscaled clock, and
 * tells the AudioSystem when to start or stop the actual voices. Play sets the times, SetPitch and
 * SetLoop move the end while the clip runs, and the queries compare the times with the clock
 * instead of asking the device. One-shots are held by the AudioSystem, so they are stopped and
 * queried there.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>

namespace gr {

AudioSource::~AudioSource() = default;

double AudioSource::Now() const { return GetWorld().GetTime().unscaledTime; }

// The flag alone is not enough: a clip that does not loop also counts as finished once the clock
// reaches _endTime.
bool AudioSource::ClipSounding(double now) const { return _playing && (_loop || now < _endTime); }

void AudioSource::SetClip(AudioClip* clip) {
    if (clip == _clip.Get()) return;
    if (_playing) {
        _playing = false;
        GetWorld().System<AudioSystem>().StopVoice(*this);
    }
    _clip = clip;
}

void AudioSource::SetVolume(float volume) { _volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f; }

void AudioSource::SetPitch(float pitch) {
    if (!std::isfinite(pitch)) return;
    pitch = std::clamp(pitch, 0.01f, 4.0f);
    if (_playing && !_loop) {
        const double now = Now();
        // Rescales only the time that is left: 2 seconds remaining at pitch 1 become 1 second at
        // pitch 2.
        _endTime = now + std::max(0.0, _endTime - now) * _pitch / pitch;
    }
    _pitch = pitch;
}

void AudioSource::SetLoop(bool loop) {
    if (loop == _loop) return;
    if (_playing && !loop) {
        // The pass that is playing finishes.
        const AudioClip* clip = _clip.Get();
        const double pass = clip ? clip->Length() / _pitch : 0.0;
        const double now = Now();
        const double passes = pass > 0 ? std::ceil((now - _startTime) / pass) : 0;
        // Ends at the next pass boundary: with 2-second passes begun at 10, switching off at 15
        // gives 3 passes and an end at 16. At least one pass is counted, for a switch at the very
        // moment of starting.
        _endTime = _startTime + std::max(1.0, passes) * pass;
    }
    _loop = loop;
}

void AudioSource::Play() {
    AudioClip* clip = _clip.Get();
    if (!clip || clip->Empty() || !IsActiveAndEnabled()) return;
    _playing = true;
    _startTime = Now();
    _endTime = _startTime + clip->Length() / _pitch;
    GetWorld().System<AudioSystem>().StartVoice(*this);
}

void AudioSource::Stop() {
    auto& audio = GetWorld().System<AudioSystem>();
    if (_playing) {
        _playing = false;
        audio.StopVoice(*this);
    }
    audio.StopOneShots(*this);
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
    if (!clip || clip->Empty() || !IsActiveAndEnabled()) return;
    if (!std::isfinite(volumeScale)) return;
    // A negative scale becomes silence, while values above 1 are passed on as they are.
    GetWorld().System<AudioSystem>().PlayOneShot(*this, *clip, std::max(0.0f, volumeScale));
}

bool AudioSource::isPlaying() const {
    if (ClipSounding(Now())) return true;
    if (const auto* audio = GetWorld().GetSystem<AudioSystem>()) return audio->HasOneShots(*this);
    return false;
}

float AudioSource::PlaybackTime() const {
    const double now = Now();
    if (!ClipSounding(now)) return 0.0f;
    const AudioClip* clip = _clip.Get();
    const double played = (now - _startTime) * _pitch;
    if (!clip || clip->Length() <= 0) return 0.0f;
    // Wraps loops into one pass: 2.5 seconds at pitch 2 play 5 seconds of a 2-second clip, which
    // gives 1.
    return static_cast<float>(std::fmod(played, clip->Length()));
}

void AudioSource::OnEnable() {
    // Registration comes before Play, which already hands this source to the system.
    GetWorld().System<AudioSystem>().Register(this);
    if (PlayOnAwake && _clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
    if (auto* audio = GetWorld().GetSystem<AudioSystem>()) {
        audio->StopVoice(*this);
        audio->StopOneShots(*this);
        audio->Unregister(this);
    }
}

void AudioListener::OnEnable() { GetWorld().System<AudioSystem>().PushListener(this); }
void AudioListener::OnDisable() {
    if (auto* audio = GetWorld().GetSystem<AudioSystem>()) audio->RemoveListener(this);
}

}  // namespace gr
