#pragma once
// AudioSource: plays clips from a node, in 3D at the node's position or 2D (the same at any
// listener position). Play/Stop drive the source's own clip; PlayOneShot layers further clips
// that overlap each other and the main clip. A source whose PlayOnAwake is set starts its clip
// whenever it becomes active and enabled, and every source stops when it is disabled.
//
// Whether a source is playing follows the world's unscaled clock (a clip of length L at pitch p
// plays for L / p seconds, a loop until stopped), so it reads the same with a sound card, the
// null output or no device at all, and headless runs stay deterministic. Sound keeps playing
// while the time scale is 0.
#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"

namespace gr {

class AudioSource : public Component {
public:
    ~AudioSource() override;

    AudioClip* Clip() const { return _clip.Get(); }
    // Changing the clip stops the one playing.
    void SetClip(AudioClip* clip);
    float Volume() const { return _volume; }
    void SetVolume(float volume);  // clamped to 0..1
    float Pitch() const { return _pitch; }
    void SetPitch(float pitch);    // clamped to 0.01..4
    bool Loop() const { return _loop; }
    // Switching looping off lets the current pass finish.
    void SetLoop(bool loop);

    bool PlayOnAwake = true;
    // 3D: heard at the node's position, fading between MinDistance and MaxDistance.
    bool Spatial = false;
    float MinDistance = 1.0f;
    float MaxDistance = 500.0f;
    // Heard at full volume even when the master volume is 0 (sound toggle off, or a window mutes).
    bool IgnoreMasterVolume = false;

    // Starts the clip from its beginning (restarts it when playing). Ignored without a clip or
    // while the source is not active and enabled.
    void Play();
    // Stops the clip and every one-shot of this source.
    void Stop();
    // Plays a clip once on top of whatever plays, at Volume() * volumeScale.
    void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);
    // The clip or a one-shot is still sounding.
    bool isPlaying() const;
    // Seconds into the current pass of the clip (0 when stopped).
    float PlaybackTime() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    double Now() const;
    bool ClipSounding(double now) const;

    Ref<AudioClip> _clip;
    float _volume = 1.0f;
    float _pitch = 1.0f;
    bool _loop = false;
    bool _playing = false;
    double _startTime = 0;
    double _endTime = 0;     // end of the clip on the unscaled clock, when not looping
    unsigned _voice = 0;     // the device source of the main clip, 0 when none
    bool _registered = false;
};

// AudioListener: the ears, on the main camera's node. The most recently enabled listener hears.
class AudioListener : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace gr
