#pragma once
// AudioSystem: the world's audio. It opens the shared device (see AudioDevice.h), keeps the
// master volume, and after LateUpdate brings every playing source's gain, pitch, looping and
// position, and the listener's pose, to the device.
//
// Master volume = (the player's sound toggle) x (no muting window open). Windows that cover
// the game add themselves as muters while they are fully open and remove themselves when they
// close; each muter counts once however often it is added.
#include "engine/scene/World.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gr {

class AudioSource;
class AudioListener;
class AudioClip;

// What a source was asked to play, for tests and diagnostics.
struct PlayedSound {
    std::string clip;     // the clip's asset name
    float volume = 0;     // the source's volume times the one-shot's scale (before the master volume)
    bool oneShot = false;
    double time = 0;      // the world's unscaled clock
};

class AudioSystem : public WorldSystem {
public:
    explicit AudioSystem(World& world);
    ~AudioSystem() override;

    bool HasDevice() const { return _hasDevice; }

    void SetSoundOn(bool on) { _soundOn = on; }
    bool SoundOn() const { return _soundOn; }
    void AddMuter(const void* muter);
    void RemoveMuter(const void* muter);
    int MuterCount() const { return static_cast<int>(_muters.size()); }
    float MasterVolume() const { return _soundOn && _muters.empty() ? 1.0f : 0.0f; }

    // Device sources currently playing (main clips and one-shots); 0 without a device.
    int PlayingVoices() const;
    // Every clip started from now on is appended to `log` (nullptr stops recording). Works with
    // or without a device.
    void RecordInto(std::vector<PlayedSound>* log) { _record = log; }

    // One-shots still sounding on the world's clock.
    int ActiveOneShots() const { return static_cast<int>(_oneShots.size()); }

    void AfterLateUpdate() override;
    int SystemOrder() const override { return 100; }

    // Called by AudioSource and AudioListener.
    void Register(AudioSource* source);
    void Unregister(AudioSource* source);
    void StartVoice(AudioSource& source);
    void StopVoice(AudioSource& source);
    void PlayOneShot(AudioSource& source, AudioClip& clip, float volumeScale);
    void StopOneShots(const AudioSource& source);
    bool HasOneShots(const AudioSource& source) const;
    void PushListener(AudioListener* listener);
    void RemoveListener(AudioListener* listener);
    // Applies one source's settings to its device voices now.
    void Apply(AudioSource& source);

private:
    struct OneShot {
        Ref<AudioSource> owner;
        const AudioSource* ownerRaw = nullptr;
        unsigned voice = 0;
        float volumeScale = 1;
        double endTime = 0;
    };
    unsigned TakeVoice();
    void ApplyVoice(unsigned voice, const AudioSource& source, float volumeScale);
    void ApplyListener();

    World* _world;
    bool _hasDevice = false;
    bool _soundOn = true;
    std::vector<const void*> _muters;
    std::vector<AudioSource*> _sources;
    std::vector<OneShot> _oneShots;
    std::vector<unsigned> _freeVoices;  // device sources for one-shots, stopped
    std::vector<Ref<AudioListener>> _listeners;
    std::vector<PlayedSound>* _record = nullptr;
};

// The current world's audio, for game code.
class Audio {
public:
    static AudioSystem& System();
    static void SetSoundOn(bool on) { System().SetSoundOn(on); }
    static bool SoundOn() { return System().SoundOn(); }
    static void AddMuter(const void* muter) { System().AddMuter(muter); }
    static void RemoveMuter(const void* muter) { System().RemoveMuter(muter); }
    static float MasterVolume() { return System().MasterVolume(); }
};

}  // namespace gr
