/*
 * Answers time queries from the TimeState of the current world, which World::FrameBody advances; a
 * world must exist first.
 */
#include "engine/scene/Time.h"

#include "engine/scene/World.h"

namespace gr {

TimeState& Time::State() { return World::Current()->GetTime(); }
float Time::DeltaTime() {
    auto& t = State();
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::UnscaledDeltaTime() { return State().unscaledDeltaTime; }
float Time::FixedDeltaTime() { return State().fixedDeltaTime; }
float Time::TimeScale() { return State().timeScale; }
// A negative scale becomes 0, so scaled time can pause but not run backwards.
void Time::SetTimeScale(float scale) { State().timeScale = scale < 0 ? 0 : scale; }
double Time::TimeSinceStart() {
    auto& t = State();
    // Several fixed steps in one frame each see their own time.
    return t.inFixedStep ? t.fixedTime : t.time;
}
double Time::UnscaledTime() { return State().unscaledTime; }
double Time::RealtimeSinceStartup() { return State().realtimeSinceStartup; }
std::uint64_t Time::FrameCount() { return State().frameCount; }

}  // namespace gr
