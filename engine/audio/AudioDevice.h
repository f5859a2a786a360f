#pragma once
// The process's one OpenAL device and context, shared by every world's audio system. Opened
// when the first audio system needs it and closed when the last one goes away.
//
// Which output: headless runs open none (sources keep their state on the world's clock); otherwise
// the default device. Without a sound card the game runs without a device: one warning, no
// sound, and every source keeps its playing state on the world's clock, as it does headless.
// (A loopback device that rendered into nothing would cost the same context, some 8 MB of
// voices, for nobody to hear.)
#include <cstdint>
#include <span>
#include <vector>

namespace gr {

class AudioDevice {
public:
    // Reference-counted open and close; Acquire returns whether a device is open.
    static bool Acquire();
    static void Release();
    static bool IsOpen();
    // Increases with every opening, so a buffer made for an earlier device is never freed twice.
    static std::uint64_t Generation();
    // True when the device is a test's loopback one, rendered by RenderLoopback.
    static bool IsLoopback();
    // Renders interleaved stereo float frames of a test's loopback device (frames * 2 values).
    static void RenderLoopback(std::span<float> stereoFrames);
    static int LoopbackSampleRate() { return 44100; }

    // Sources of every world, so that a clip freed while playing is first taken off them.
    static void TrackSource(unsigned source);
    static void UntrackSource(unsigned source);
    static void DeleteBuffer(unsigned buffer);

    // Tests: render through a loopback device to check samples, or make the next open fail.
    static void UseLoopbackForTesting(bool loopback);
    static void FailNextOpenForTesting(bool fail);
};

}  // namespace gr
