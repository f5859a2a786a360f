/*
 * Plays sounds through OpenAL for one world. A source's main clip runs on a voice kept with that
 * source, while one-shots borrow voices from a shared pool and hand them back when they end, are
 * stopped or are stolen. Voice 0 means "none" throughout. Timing follows the world's unscaled
 * clock, so playing flags and one-shot lifetimes advance even without a device. AfterLateUpdate
 * first retires what has ended, then pushes the settings of what is left to the device.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Node.h"

#include <AL/al.h>

#include <algorithm>

namespace gr {
namespace {

// More one-shots than this at once steal the oldest: a burst of pickups stays cheap.
constexpr std::size_t kMaxOneShots = 32;

// The world is left-handed (+z forward), OpenAL right-handed: z changes sign.
void ToAl(const Vector3& v, float out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

unsigned NewVoice() {
    ALuint id = 0;
    // Clears any earlier error, so the check below reports only on alGenSources.
    alGetError();
    alGenSources(1, &id);
    if (alGetError() != AL_NO_ERROR) return 0;
    AudioDevice::TrackSource(id);
    return id;
}

void DeleteVoice(unsigned voice) {
    // Once the device is closed there is nothing to delete, so the id is simply dropped.
    if (!voice || !AudioDevice::IsOpen()) return;
    ALuint id = voice;
    alSourceStop(id);
    // Detaches the clip's buffer, since OpenAL refuses to delete a buffer that a source still
    // holds.
    alSourcei(id, AL_BUFFER, 0);
    AudioDevice::UntrackSource(id);
    alDeleteSources(1, &id);
}

}  // namespace

AudioSystem::AudioSystem(World& world) : _world(&world) {
    _hasDevice = AudioDevice::Acquire();
}

AudioSystem::~AudioSystem() {
    if (_hasDevice && AudioDevice::IsOpen()) {
        for (AudioSource* s : _sources) {
            DeleteVoice(s->_voice);
            s->_voice = 0;
        }
        for (auto& o : _oneShots) DeleteVoice(o.voice);
        for (unsigned v : _freeVoices) DeleteVoice(v);
    }
    // Runs with or without a device: Register ignores a source whose flag is set, so one that
    // outlives this system could not join another.
    for (AudioSource* s : _sources) s->_registered = false;
    AudioDevice::Release();
}

void AudioSystem::AddMuter(const void* muter) {
    // The pointer serves only as an identity and is never dereferenced. One entry per muter means
    // a single RemoveMuter undoes repeated adds.
    if (std::find(_muters.begin(), _muters.end(), muter) == _muters.end()) _muters.push_back(muter);
}

void AudioSystem::RemoveMuter(const void* muter) { std::erase(_muters, muter); }

// Asks OpenAL for each voice's state, so a one-shot still listed but already finished on the
// device is not counted.
int AudioSystem::PlayingVoices() const {
    if (!_hasDevice || !AudioDevice::IsOpen()) return 0;
    int n = 0;
    auto count = [&](unsigned v) {
        if (!v) return;
        ALint state = 0;
        alGetSourcei(v, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) ++n;
    };
    for (AudioSource* s : _sources) count(s->_voice);
    for (auto& o : _oneShots) count(o.voice);
    return n;
}

void AudioSystem::Register(AudioSource* source) {
    if (source->_registered) return;
    source->_registered = true;
    _sources.push_back(source);
}

// Must happen before the source is destroyed, because _sources holds plain pointers that
// AfterLateUpdate follows. One-shots stay listed until their owner reference goes empty or they
// end.
void AudioSystem::Unregister(AudioSource* source) {
    if (!source->_registered) return;
    source->_registered = false;
    DeleteVoice(source->_voice);
    source->_voice = 0;
    std::erase(_sources, source);
}

// Reuses the voice freed last and creates one only when the pool is empty. Returns 0 if OpenAL has
// none to give.
unsigned AudioSystem::TakeVoice() {
    if (!_freeVoices.empty()) {
        unsigned v = _freeVoices.back();
        _freeVoices.pop_back();
        return v;
    }
    return NewVoice();
}

void AudioSystem::ApplyVoice(unsigned voice, const AudioSource& source, float volumeScale) {
    const float master = source.IgnoreMasterVolume ? 1.0f : MasterVolume();
    // Volume 0.5 with scale 0.8 gives gain 0.4. While muted the gain is 0 but the voice keeps
    // running, so unmuting resumes mid-clip.
    alSourcef(voice, AL_GAIN, source._volume * volumeScale * master);
    alSourcef(voice, AL_PITCH, source._pitch);
    float p[3] = {0, 0, 0};
    if (source.Spatial) {
        ToAl(source.GetNode()->Position(), p);
        alSourcei(voice, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcef(voice, AL_REFERENCE_DISTANCE, std::max(0.01f, source.MinDistance));
        // Keeps the maximum from falling below the minimum: 5 and 3 give 5.
        alSourcef(voice, AL_MAX_DISTANCE, std::max(source.MinDistance, source.MaxDistance));
        alSourcef(voice, AL_ROLLOFF_FACTOR, 1.0f);
    } else {
        // Position stays at zero relative to the listener and rolloff is off, so distance has no
        // effect.
        alSourcei(voice, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(voice, AL_ROLLOFF_FACTOR, 0.0f);
    }
    alSourcefv(voice, AL_POSITION, p);
}

void AudioSystem::StartVoice(AudioSource& source) {
    // Registering here means a source joins the per-frame update the first time it plays.
    Register(&source);
    if (_record && source._clip)
        _record->push_back(PlayedSound{source._clip->Name(), source._volume, false, _world->GetTime().unscaledTime});
    if (!_hasDevice) return;
    AudioClip* clip = source._clip.Get();
    const unsigned buffer = clip ? clip->DeviceBuffer() : 0;
    if (!buffer) return;
    // Created on first play, then kept for later clips until Unregister or the destructor deletes
    // it.
    if (!source._voice) source._voice = NewVoice();
    if (!source._voice) return;
    // OpenAL rejects a buffer change on a playing or paused source, so the stop comes first.
    alSourceStop(source._voice);
    alSourcei(source._voice, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(source._voice, AL_LOOPING, source._loop ? AL_TRUE : AL_FALSE);
    ApplyVoice(source._voice, source, 1.0f);
    alSourcePlay(source._voice);
}

void AudioSystem::StopVoice(AudioSource& source) {
    if (source._voice && _hasDevice && AudioDevice::IsOpen()) alSourceStop(source._voice);
}

void AudioSystem::PlayOneShot(AudioSource& source, AudioClip& clip, float volumeScale) {
    Register(&source);
    if (_record) _record->push_back(PlayedSound{clip.Name(), source._volume * volumeScale, true, _world->GetTime().unscaledTime});
    // Shots are appended in start order, so the front is the oldest. With 32 listed, it is dropped
    // and its voice goes to the back of the pool, where TakeVoice picks it up for the new shot.
    if (_oneShots.size() >= kMaxOneShots) {
        if (_oneShots.front().voice && AudioDevice::IsOpen()) {
            alSourceStop(_oneShots.front().voice);
            _freeVoices.push_back(_oneShots.front().voice);
        }
        _oneShots.erase(_oneShots.begin());
    }
    OneShot shot;
    shot.owner = &source;
    shot.ownerRaw = &source;
    shot.volumeScale = volumeScale;
    // A 3-second clip at pitch 2 ends 1.5 seconds from now.
    shot.endTime = _world->GetTime().unscaledTime + clip.Length() / source._pitch;
    if (_hasDevice) {
        const unsigned buffer = clip.DeviceBuffer();
        // Without a buffer or voice the shot is still listed, silent, so HasOneShots and the cap
        // behave the same.
        if (buffer && (shot.voice = TakeVoice())) {
            alSourcei(shot.voice, AL_BUFFER, static_cast<ALint>(buffer));
            alSourcei(shot.voice, AL_LOOPING, AL_FALSE);
            ApplyVoice(shot.voice, source, volumeScale);
            alSourcePlay(shot.voice);
        }
    }
    _oneShots.push_back(shot);
}

void AudioSystem::StopOneShots(const AudioSource& source) {
    for (auto it = _oneShots.begin(); it != _oneShots.end();) {
        // ownerRaw is only compared; owner is the reference that tells whether the source still
        // exists.
        if (it->ownerRaw == &source) {
            if (it->voice && _hasDevice && AudioDevice::IsOpen()) {
                alSourceStop(it->voice);
                _freeVoices.push_back(it->voice);
            }
            it = _oneShots.erase(it);
        } else {
            ++it;
        }
    }
}

bool AudioSystem::HasOneShots(const AudioSource& source) const {
    const double now = _world->GetTime().unscaledTime;
    // Checks the end time as well, because an ended shot stays listed until the next
    // AfterLateUpdate.
    for (auto& o : _oneShots)
        if (o.ownerRaw == &source && now < o.endTime) return true;
    return false;
}

void AudioSystem::PushListener(AudioListener* listener) {
    // Removing first moves a listener already present to the back, and ApplyListener uses the last
    // one.
    RemoveListener(listener);
    _listeners.emplace_back(listener);
}

void AudioSystem::RemoveListener(AudioListener* listener) {
    std::erase_if(_listeners, [&](const Ref<AudioListener>& r) { return !r || r.Get() == listener; });
}

// Updates the main voice only; one-shots get their settings in AfterLateUpdate.
void AudioSystem::Apply(AudioSource& source) {
    if (!_hasDevice || !AudioDevice::IsOpen()) return;
    if (source._voice) {
        alSourcei(source._voice, AL_LOOPING, source._loop ? AL_TRUE : AL_FALSE);
        ApplyVoice(source._voice, source, 1.0f);
    }
}

void AudioSystem::ApplyListener() {
    std::erase_if(_listeners, [](const Ref<AudioListener>& r) { return !r; });
    float p[3] = {0, 0, 0};
    // OpenAL takes the forward vector first, then up.
    float orientation[6] = {0, 0, -1, 0, 1, 0};  // +z forward in world terms
    if (!_listeners.empty()) {
        const Node* n = _listeners.back()->GetNode();
        ToAl(n->Position(), p);
        ToAl(n->Forward(), orientation);
        ToAl(n->Up(), orientation + 3);
    }
    alListenerfv(AL_POSITION, p);
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, 1.0f);
}

void AudioSystem::AfterLateUpdate() {
    const double now = _world->GetTime().unscaledTime;
    const bool device = _hasDevice && AudioDevice::IsOpen();
    // One-shots that have ended give their voice back.
    for (auto it = _oneShots.begin(); it != _oneShots.end();) {
        if (now >= it->endTime || !it->owner) {
            if (it->voice && device) {
                alSourceStop(it->voice);
                _freeVoices.push_back(it->voice);
            }
            it = _oneShots.erase(it);
        } else {
            ++it;
        }
    }
    for (AudioSource* s : _sources) {
        // ClipSounding decides the end on the world's clock, not the device's state.
        if (s->_playing && !s->ClipSounding(now)) {
            s->_playing = false;
            if (device && s->_voice) alSourceStop(s->_voice);
        }
        if (s->_playing && (!s->_clip || s->_clip->Empty())) {
            s->_playing = false;
            if (device && s->_voice) alSourceStop(s->_voice);
        }
    }
    if (!device) return;
    ApplyListener();
    for (AudioSource* s : _sources)
        if (s->_playing) Apply(*s);
    // The sweep above removed shots whose owner is gone, so the dereference holds.
    for (auto& o : _oneShots)
        if (o.voice) ApplyVoice(o.voice, *o.owner, o.volumeScale);
}

AudioSystem& Audio::System() { return World::Current()->System<AudioSystem>(); }

}  // namespace gr
