#pragma once
// AudioClipsData: a sound-clip set, a few variants of one sound with a base volume and a random
// volume spread. Each request picks the next variant, at random or in turn.
#include "engine/core/Random.h"
#include "engine/scene/DataAsset.h"
#include "engine/scene/Object.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace gr {

class AudioClip;
class AudioSource;

class AudioClipsData : public DataAsset {
public:
    float _volume = 1;
    float _randomMinRange = 0;
    float _randomMaxRange = 0;
    bool _randomly = true;
    std::vector<Ref<AudioClip>> _audioClips;

    // The next variant; sets the source's volume to the base plus a random offset. With no
    // variants: nothing, and the source is left as it is.
    AudioClip* GetClip(AudioSource& source);
    // The next variant and its volume (0 and nothing with no variants).
    AudioClip* GetClipWithVolume(float& volume);
    void SetVolume(AudioSource& source) const;
    int Index() const { return _index; }
    // Picks from a random stream of its own instead of the game's, so that playing sounds
    // leaves every other random choice of the run as it is.
    void UseOwnRandom(std::uint64_t seed) { _random.emplace(seed); }

private:
    Random& Rng() { return _random ? *_random : Random::Global(); }
    void UpdateIndex();
    float PickVolume();
    int _index = 0;
    std::optional<Random> _random;
};

}  // namespace gr
