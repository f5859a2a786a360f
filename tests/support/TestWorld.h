#pragma once
// Helpers for small worlds in tests: a temporary folder (for a test that needs a data folder),
// stepping a world by hand with a fixed frame time (a number of frames, some seconds, or until
// something holds), and a log of lifecycle calls.
#include "engine/scene/World.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace gr::test {

// A temporary folder removed when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return _path; }
    std::string Str() const { return _path.string(); }

private:
    std::filesystem::path _path;
};

// Runs `frames` frames of `dt` seconds.
void Step(World& world, int frames = 1, float dt = 1.0f / 60.0f);

// Runs frames of `dt` for `seconds`, rounded to the nearest whole frame.
void StepSeconds(World& world, float seconds, float dt = 1.0f / 60.0f);

// Runs frames of `dt` until `done()` holds (asked before each frame), for at most `maxSeconds`;
// returns the frames it ran. It does not fail by itself: a test that needs the wait to end
// checks `done()` or the frame count afterwards.
int StepUntil(World& world, const std::function<bool()>& done, float maxSeconds, float dt = 1.0f / 60.0f);

// Records calls as lines ("A.Awake"), in order, for lifecycle tests.
class CallLog {
public:
    void Add(std::string line) { _lines.push_back(std::move(line)); }
    const std::vector<std::string>& Lines() const { return _lines; }
    void Clear() { _lines.clear(); }
    // The lines that start with `prefix`.
    std::vector<std::string> With(const std::string& prefix) const;

private:
    std::vector<std::string> _lines;
};

}  // namespace gr::test
