/*
 * Turns WAV bytes or float samples into interleaved 16-bit PCM, writes that PCM back out as WAV,
 * and uploads it to OpenAL on demand. LoadWav and the float SetSamples both end in the vector
 * SetSamples, the one place that replaces the samples; it drops the device buffer first, so the
 * next DeviceBuffer call uploads the new sound. The buffer id is stored with the device generation
 * it was made under and counts as valid only while that generation is current.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioDevice.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gr {
namespace {

// The top byte is widened to unsigned before the shift, because shifting it as an int could reach
// the sign bit.
std::uint32_t U32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// NaN is replaced first because clamp would let it through to lround. Scaling by 32767 keeps both
// ends in range: 1 gives 32767, -1 gives -32767 and 0.5 gives 16384.
std::int16_t FromFloat(float v) {
    if (!(v == v)) v = 0;  // NaN
    v = std::clamp(v, -1.0f, 1.0f);
    return static_cast<std::int16_t>(std::lround(v * 32767.0f));
}

}  // namespace

AudioClip::~AudioClip() { ReleaseBuffer(); }

// Walks the chunks, noting the format and where the data lies, and converts only after every check
// has passed. No member is touched before the final SetSamples, which is what leaves the clip
// intact on failure.
Result<void> AudioClip::LoadWav(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* d = bytes.data();
    const std::size_t n = bytes.size();
    if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0)
        return Fail("not a WAV file (no RIFF/WAVE header)");
    int format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    std::size_t at = 12;
    // Room for the 8-byte chunk header is required here, so n - body below cannot wrap around.
    while (at + 8 <= n) {
        const std::uint8_t* chunk = d + at;
        const std::size_t size = U32(chunk + 4);
        const std::size_t body = at + 8;
        if (size > n - body) {
            // A data chunk cut short keeps what is there; any other truncated chunk is an error.
            if (std::memcmp(chunk, "data", 4) != 0) return Fail("WAV chunk runs past the end of the file");
        }
        const std::size_t avail = std::min(size, n - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (avail < 16) return Fail("WAV fmt chunk is too short");
            format = U16(d + body);
            channels = U16(d + body + 2);
            rate = U32(d + body + 4);
            bits = U16(d + body + 14);
            // The tag sits in the first two bytes of the sub-format field at offset 24, hence the
            // need for 26 bytes.
            if (format == 0xFFFE && avail >= 26) format = U16(d + body + 24);  // extensible: sub-format
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = d + body;
            dataSize = avail;
        }
        // Chunks are padded to an even length: a 5-byte body advances by 6.
        at = body + avail + (avail & 1);
    }
    if (!format) return Fail("WAV file has no fmt chunk");
    if (!data) return Fail("WAV file has no data chunk");
    if (channels != 1 && channels != 2) return Fail("WAV file has " + std::to_string(channels) + " channels (1 or 2 expected)");
    if (rate < 8000 || rate > 192000) return Fail("WAV sample rate " + std::to_string(rate) + " is outside 8000..192000");
    const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool flt = format == 3 && bits == 32;
    if (!pcm && !flt) return Fail("WAV encoding " + std::to_string(format) + "/" + std::to_string(bits) + " bits is not supported");
    const std::size_t bytesPerSample = static_cast<std::size_t>(bits / 8);
    // Rounds down to whole frames: 11 bytes of 16-bit stereo hold 5 samples, of which 4 are kept.
    const std::size_t count = dataSize / bytesPerSample / channels * channels;
    std::vector<std::int16_t> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = data + i * bytesPerSample;
        switch (bits) {
            // 8-bit WAV samples are unsigned around 128, so 0 becomes -32768, 128 becomes 0 and
            // 255 becomes 32512.
            case 8: out[i] = static_cast<std::int16_t>((p[0] - 128) << 8); break;
            case 16: out[i] = static_cast<std::int16_t>(U16(p)); break;
            // Little-endian, so the upper two bytes are the 16 most significant bits; the lowest
            // byte is dropped.
            case 24: out[i] = static_cast<std::int16_t>(p[1] | (p[2] << 8)); break;
            default:
                if (flt) {
                    float f;
                    std::uint32_t u = U32(p);
                    std::memcpy(&f, &u, 4);
                    out[i] = FromFloat(f);
                } else {
                    out[i] = static_cast<std::int16_t>(U16(p + 2));
                }
        }
    }
    SetSamples(std::move(out), channels, static_cast<int>(rate));
    return {};
}

void AudioClip::SetSamples(std::vector<std::int16_t> samples, int channels, int sampleRate) {
    ReleaseBuffer();
    _channels = channels == 2 ? 2 : 1;
    _sampleRate = std::clamp(sampleRate, 8000, 192000);
    _samples = std::move(samples);
    // A stereo clip must hold whole frames, so an unpaired last sample is dropped.
    if (_samples.size() % _channels) _samples.pop_back();
}

void AudioClip::SetSamples(std::span<const float> mono, int sampleRate) {
    std::vector<std::int16_t> pcm(mono.size());
    for (std::size_t i = 0; i < mono.size(); ++i) pcm[i] = FromFloat(mono[i]);
    SetSamples(std::move(pcm), 1, sampleRate);
}

std::vector<std::uint8_t> AudioClip::EncodeWav() const {
    std::vector<std::uint8_t> out;
    const auto dataBytes = static_cast<std::uint32_t>(_samples.size() * 2);
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out the 8 bytes up to and including itself, so it is 36 of the 44
    // header bytes plus the data: two mono samples give 40 in a 48-byte file.
    Put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<std::uint16_t>(_channels));
    Put32(out, static_cast<std::uint32_t>(_sampleRate));
    Put32(out, static_cast<std::uint32_t>(_sampleRate * _channels * 2));
    Put16(out, static_cast<std::uint16_t>(_channels * 2));
    Put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, dataBytes);
    for (std::int16_t s : _samples) Put16(out, static_cast<std::uint16_t>(s));
    return out;
}

unsigned AudioClip::DeviceBuffer() {
    if (!AudioDevice::IsOpen() || _samples.empty()) return 0;
    if (_buffer && _bufferGeneration == AudioDevice::Generation()) return _buffer;
    ALuint id = 0;
    // Clears any earlier error, so that the check below reports on alGenBuffers alone.
    alGetError();
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(id, _channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, _samples.data(),
                 static_cast<ALsizei>(_samples.size() * sizeof(std::int16_t)), _sampleRate);
    // The id is stored only after a successful upload; on failure it is deleted and a later call
    // tries again.
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &id);
        return 0;
    }
    _buffer = id;
    _bufferGeneration = AudioDevice::Generation();
    return _buffer;
}

// Deletes the buffer only on the device opening that made it. After a reopen the same id could
// belong to another clip's buffer, so a stale id is just forgotten.
void AudioClip::ReleaseBuffer() {
    if (_buffer && AudioDevice::IsOpen() && _bufferGeneration == AudioDevice::Generation()) AudioDevice::DeleteBuffer(_buffer);
    _buffer = 0;
}

}  // namespace gr
