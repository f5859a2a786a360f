#include "engine/audio/AudioDevice.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>

namespace gr {
namespace {

struct DeviceState {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    int users = 0;
    bool loopback = false;
    bool failed = false;  // the last open failed; no second warning until a success
    std::uint64_t generation = 0;
    bool useLoopbackForTesting = false;
    bool failNextOpen = false;
    std::vector<unsigned> sources;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
};

DeviceState& S() {
    static DeviceState s;
    return s;
}

ALCdevice* OpenLoopback(DeviceState& s, ALCcontext** context) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    s.renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !s.renderSamples) return nullptr;
    ALCdevice* device = open(nullptr);
    if (!device) return nullptr;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, AudioDevice::LoopbackSampleRate(), ALC_MAX_AUXILIARY_SENDS, 0, 0};
    *context = alcCreateContext(device, attributes);
    if (!*context) {
        alcCloseDevice(device);
        return nullptr;
    }
    return device;
}

// Without a sound card the sound library and the ALSA layer beneath it print lines of their own
// ("ALSA lib ... Unknown PCM default", "AL lib: (EE) ...") before our one warning says the same.
// Both are quieted before the first open; a user who sets ALSOFT_LOGLEVEL still gets the
// library's lines. ALSA is reached through dlopen, as the sound library itself does, so that
// the game neither links it nor needs it where another output is used.
extern "C" void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietLibraryErrors() {
    static bool done = false;
    if (done) return;
    done = true;
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&SilentAlsaError);
    // The library stays loaded for the process, so the handler stays in place.
}

// The library's own sends feed effect slots, and the game makes none: a context without them
// sounds the same and holds smaller voices (about 3 KB less for each of the 256 it makes).
const ALCint kContextAttributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};

bool Open(DeviceState& s) {
    if (s.failNextOpen) {
        s.failNextOpen = false;
        return false;
    }
    if (s.useLoopbackForTesting) {
        s.device = OpenLoopback(s, &s.context);
        s.loopback = s.device != nullptr;
        return s.device != nullptr;
    }
    QuietLibraryErrors();
    s.device = alcOpenDevice(nullptr);
    if (!s.device) return false;
    s.context = alcCreateContext(s.device, kContextAttributes);
    if (!s.context) s.context = alcCreateContext(s.device, nullptr);  // a library without the attribute
    if (s.context) return true;
    alcCloseDevice(s.device);
    s.device = nullptr;
    return false;
}

}  // namespace

bool AudioDevice::Acquire() {
    auto& s = S();
    ++s.users;
    if (s.device) return true;
    // A headless run opens no device at all: nobody hears it, and a context costs memory. Sources
    // keep their playing state on the world's clock, as they do when no device could be opened.
    if (Application::IsHeadless() && !s.useLoopbackForTesting) return false;
    if (s.users > 1 && s.failed) return false;
    s.loopback = false;
    if (!Open(s)) {
        s.device = nullptr;
        s.context = nullptr;
        if (!s.failed) Log::Warning("audio: no sound device could be opened; the game plays without sound");
        s.failed = true;
        return false;
    }
    s.failed = false;
    alcMakeContextCurrent(s.context);
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    ++s.generation;
    return true;
}

void AudioDevice::Release() {
    auto& s = S();
    if (s.users == 0) return;
    if (--s.users > 0) return;
    s.failed = false;
    if (!s.device) return;
    for (unsigned src : s.sources) {
        ALuint id = src;
        alSourceStop(id);
        alDeleteSources(1, &id);
    }
    s.sources.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(s.context);
    // Buffers still held by clips go with the device; the generation tells their clips so.
    alcCloseDevice(s.device);
    s.device = nullptr;
    s.context = nullptr;
    s.loopback = false;
}

bool AudioDevice::IsOpen() { return S().device != nullptr; }
std::uint64_t AudioDevice::Generation() { return S().generation; }
bool AudioDevice::IsLoopback() { return S().loopback; }

void AudioDevice::RenderLoopback(std::span<float> stereoFrames) {
    auto& s = S();
    if (!s.device || !s.loopback || stereoFrames.size() < 2) return;
    s.renderSamples(s.device, stereoFrames.data(), static_cast<ALCsizei>(stereoFrames.size() / 2));
}

void AudioDevice::TrackSource(unsigned source) {
    auto& s = S();
    if (s.sources.capacity() == 0) s.sources.reserve(256);  // a scene's voices: no growth in play
    s.sources.push_back(source);
}

void AudioDevice::UntrackSource(unsigned source) { std::erase(S().sources, source); }

void AudioDevice::DeleteBuffer(unsigned buffer) {
    auto& s = S();
    if (!s.device || buffer == 0) return;
    // A buffer still queued on a source cannot be deleted.
    for (unsigned src : s.sources) {
        ALint attached = 0;
        alGetSourcei(src, AL_BUFFER, &attached);
        if (static_cast<unsigned>(attached) == buffer) {
            alSourceStop(src);
            alSourcei(src, AL_BUFFER, 0);
        }
    }
    ALuint id = buffer;
    alDeleteBuffers(1, &id);
}

void AudioDevice::UseLoopbackForTesting(bool loopback) { S().useLoopbackForTesting = loopback; }
void AudioDevice::FailNextOpenForTesting(bool fail) { S().failNextOpen = fail; }

}  // namespace gr
