#pragma once
// Time of the current world. Scaled time pauses with timeScale 0; unscaled time is for
// user-interface effects. Inside FixedUpdate and physics callbacks DeltaTime is the fixed step.

#include <cstdint>

namespace gr {

struct TimeState {
    float deltaTime = 0;            // scaled, clamped frame time
    float unscaledDeltaTime = 0;    // clamped frame time
    float fixedDeltaTime = 0.02f;   // physics step (1/50 s)
    float maximumDeltaTime = 0.1f;  // a longer frame counts as this long
    int maxFixedStepsPerFrame = 5;  // catch-up cap
    float timeScale = 1;
    double time = 0;                // scaled time since start
    double unscaledTime = 0;        // unscaled time since start
    double fixedTime = 0;           // scaled time of the last fixed step
    double realtimeSinceStartup = 0;
    std::uint64_t frameCount = 0;
    bool inFixedStep = false;
    double fixedAccumulator = 0;
};

class Time {
public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    static float TimeScale();
    static void SetTimeScale(float scale);
    static double TimeSinceStart();        // scaled
    static double UnscaledTime();
    static double RealtimeSinceStartup();  // unscaled time since start; fixed steps in headless runs
    static std::uint64_t FrameCount();
    static TimeState& State();
};

}  // namespace gr
