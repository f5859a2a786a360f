/*
 * Hands out sound variants with a varied volume. Each request draws the volume first and the index
 * second, an order that fixes which clips a seeded stream yields.
 */
#include "game/ui/AudioClipsData.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace gr {

void AudioClipsData::UpdateIndex() {
    const int n = static_cast<int>(_audioClips.size());
    if (n == 0) return;
    // In turn, three clips play as 1, 2, 0, because the index starts at 0 and moves before it is
    // read.
    if (_randomly) _index = Rng().Range(0, n);
    else _index = (_index + 1) % n;
}

// A base volume near 1 plus a positive spread would ask for more than full volume.
float AudioClipsData::PickVolume() {
    return Math::Clamp01(_volume + Rng().Range(_randomMinRange, _randomMaxRange));
}

AudioClip* AudioClipsData::GetClip(AudioSource& source) {
    if (_audioClips.empty()) return nullptr;
    source.SetVolume(PickVolume());
    UpdateIndex();
    return _audioClips[static_cast<std::size_t>(_index)].Get();
}

AudioClip* AudioClipsData::GetClipWithVolume(float& volume) {
    volume = 0;
    if (_audioClips.empty()) return nullptr;
    volume = PickVolume();
    UpdateIndex();
    return _audioClips[static_cast<std::size_t>(_index)].Get();
}

// Sets the plain base volume, without spread or clamping.
void AudioClipsData::SetVolume(AudioSource& source) const { source.SetVolume(_volume); }

}  // namespace gr
