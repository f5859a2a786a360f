#pragma once
// The grassroad program: command line, the window or headless loop, the summary.
#include <cstdint>
#include <optional>
#include <string>

namespace gr {

struct ProgramOptions {
    bool headless = false;
    bool offscreen = false;
    bool autoplay = false;
    std::optional<std::uint64_t> seed;
    std::string dataDir;
    std::optional<std::uint64_t> frames;
    std::optional<double> seconds;
    std::optional<int> fields;
    double fixedDt = 1.0 / 60.0;
    int width = 540, height = 960;
    std::string screenshot;
    bool newGame = false;
    std::string scene = "game";
    std::string record;
    std::string replay;
    std::string ads;  // settings of the simulated ad network (empty: the built-in ones)
};

enum ExitCode { kExitDone = 0, kExitFailure = 1, kExitBadCommandLine = 2, kExitFieldsNotReached = 3 };

// Parses the command line. Returns an exit code when the program should stop at once
// (--help, --version: 0; a bad option: 2, message on stderr).
std::optional<int> ParseCommandLine(int argc, char** argv, ProgramOptions& out);

// Runs the whole program; returns its exit code.
int RunProgram(const ProgramOptions& options);
int RunProgram(int argc, char** argv);

}  // namespace gr
