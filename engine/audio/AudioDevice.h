#pragma once
// The process's one OpenAL device and context, shared by every world's audio system. Opened
// when the first audio system needs it and closed when the last one goes away.
//
// Which output: headless runs open none (sources keep their state on the world's clock); otherwise
// the default device, and when that fails a loopback device that renders into
// nothing, so sources still advance. If even that fails the game runs without a device: a
// warning, no sound, and every source keeps its playing state on the world's clock.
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
    // True when the device is a loopback one the engine renders itself.
    static bool IsLoopback();
    // Renders interleaved stereo float frames of a loopback device (frames * 2 values); the
    // audio system calls it each frame when no real output exists.
    static void RenderLoopback(std::span<float> stereoFrames);
    static int LoopbackSampleRate() { return 44100; }
    // Advances a fallback loopback device (no sound card) by rendering into nothing; does
    // nothing for a real device or a loopback device a test renders itself.
    static void AdvanceFallback(float seconds);

    // Sources of every world, so that a clip freed while playing is first taken off them.
    static void TrackSource(unsigned source);
    static void UntrackSource(unsigned source);
    static void DeleteBuffer(unsigned buffer);

    // Tests: render through a loopback device to check samples, or make the next open fail.
    static void UseLoopbackForTesting(bool loopback);
    static void FailNextOpenForTesting(bool fail);
};

}  // namespace gr
