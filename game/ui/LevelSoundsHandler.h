#pragma once
// LevelSoundsHandler: plays a one-shot on the character's audio source whenever one of its
// channels is raised (coins, stars, completion, purchases, ...). Before its first frame tick it
// adds one listener per item to its own node; those listeners stay for its lifetime.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <vector>

namespace gr {

class AudioClipsData;
class AudioSource;
class CharacterControll;
class VoidEvent;

struct AudioItem {
    Ref<VoidEvent> callEvent;
    Ref<AudioClipsData> AudioData;
};

class LevelSoundsHandler : public Component {
public:
    std::vector<AudioItem> audioItems;

    void Start() override;

    AudioSource* Source() const { return _audioSource.Get(); }

private:
    void Play(AudioClipsData* set);

    Ref<AudioSource> _audioSource;
    Ref<CharacterControll> _character;
};

// LoopedSoundVolumeHandler: a looping sound whose volume its owner sets (a car's engine by its
// speed).
class LoopedSoundVolumeHandler : public Component {
public:
    Ref<AudioClipsData> clipsData;

    // Takes this node's audio source, gives it the set's clip, makes it loop and starts it.
    void Initialize();
    // Clamped to 0..1.
    void SetVolume(float v);
    AudioSource* Source() const { return audioSource.Get(); }

private:
    Ref<AudioSource> audioSource;
};

}  // namespace gr
