/*
 * Makes throwaway folders, steps worlds by hand and filters call logs; both time-based helpers
 * share one rounding to frames.
 */
#include "support/TestWorld.h"

#include <random>

namespace gr::test {

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        _path = base / ("grassroad-test-" + std::to_string(rd()));
        // A name already taken makes create_directory return false, so another is drawn.
        if (std::filesystem::create_directory(_path)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
}

void Step(World& world, int frames, float dt) {
    for (int i = 0; i < frames; ++i) world.Frame(dt);
}

namespace {
// Adding 0.5 before the cast rounds to nearest: 1 s at 0.3 gives 3.83, so 3 frames.
int FramesIn(float seconds, float dt) { return static_cast<int>(seconds / dt + 0.5f); }
}  // namespace

void StepSeconds(World& world, float seconds, float dt) { Step(world, FramesIn(seconds, dt), dt); }

int StepUntil(World& world, const std::function<bool()>& done, float maxSeconds, float dt) {
    const int most = FramesIn(maxSeconds, dt);
    int frames = 0;
    // The limit comes first, so done() isn't asked after the last allowed frame.
    while (frames < most && !done()) {
        world.Frame(dt);
        ++frames;
    }
    return frames;
}

std::vector<std::string> CallLog::With(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto& l : _lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

}  // namespace gr::test
