#pragma once
// AudioClip: a sound as 16-bit PCM (mono or stereo) at a sample rate, from WAV bytes or from
// synthesized samples. The device buffer is made on first play and freed with the clip.
#include "engine/core/Result.h"
#include "engine/scene/DataAsset.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gr {

class AudioClip : public DataAsset {
public:
    AudioClip() = default;
    ~AudioClip() override;

    // Reads a RIFF/WAVE file: PCM 8, 16, 24 or 32 bits or 32-bit float, one or two channels.
    // On failure the clip keeps what it held and the message says what was wrong.
    Result<void> LoadWav(std::span<const std::uint8_t> bytes);
    // Interleaved samples; channels is 1 or 2, sampleRate 8000..192000.
    void SetSamples(std::vector<std::int16_t> samples, int channels, int sampleRate);
    // Mono float samples in -1..1 (clipped), as synthesized by content.
    void SetSamples(std::span<const float> mono, int sampleRate);

    // The clip as a 16-bit PCM WAV file.
    std::vector<std::uint8_t> EncodeWav() const;

    const std::vector<std::int16_t>& Samples() const { return _samples; }
    int Channels() const { return _channels; }
    int Frequency() const { return _sampleRate; }
    int SampleFrames() const { return _channels ? static_cast<int>(_samples.size()) / _channels : 0; }
    // Length in seconds.
    float Length() const { return _sampleRate ? static_cast<float>(SampleFrames()) / _sampleRate : 0.0f; }
    bool Empty() const { return _samples.empty(); }

    // The device buffer for this clip (made now if needed); 0 without a device or samples.
    unsigned DeviceBuffer();

private:
    void ReleaseBuffer();

    std::vector<std::int16_t> _samples;
    int _channels = 1;
    int _sampleRate = 22050;
    unsigned _buffer = 0;
    std::uint64_t _bufferGeneration = 0;  // the device opening the buffer belongs to
};

}  // namespace gr
