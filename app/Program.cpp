#include "app/Program.h"

#include "app/Display.h"
#include "content/Content.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/RunReport.h"
#include "engine/scene/World.h"
#include "engine/services/Services.h"
#include "engine/storage/DataFolderLock.h"
#include "engine/storage/StoredSettings.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <thread>

namespace gr {
namespace {

std::atomic<bool> g_stopSignal{false};
extern "C" void OnStopSignal(int) { g_stopSignal = true; }

std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/grassroad";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/grassroad";
    return "./grassroad-data";
}

// Events of a --replay file, by the frame they take effect in.
struct Replay {
    std::multimap<std::uint64_t, InputEvent> events;
};

Result<Replay> LoadReplay(const std::string& path) {
    std::ifstream in(path);
    if (!in) return Fail("cannot read the replay file " + path);
    Replay r;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string error;
        auto parsed = ParseInputLine(line, &error);
        if (!parsed) {
            if (!error.empty()) return Fail(path + ":" + std::to_string(number) + ": " + error);
            continue;
        }
        r.events.emplace(parsed->frame, parsed->event);
    }
    return r;
}

}  // namespace

std::optional<int> ParseCommandLine(int argc, char** argv, ProgramOptions& o) {
    CLI::App app{"grassroad: mow an endless road of grass fields"};
    app.set_version_flag("--version", Application::Version());
    std::string size;
    app.add_flag("--headless", o.headless, "no window: null renderer, null audio");
    app.add_flag("--offscreen", o.offscreen, "OpenGL without a window (EGL surfaceless), for screenshots without a display");
    app.add_flag("--autoplay", o.autoplay, "the autopilot plays, through synthetic input only");
    app.add_option("--seed", o.seed, "seed of every random source (default: from the clock; printed at start)");
    app.add_option("--data-dir", o.dataDir, "saves, analytics and logs (default $XDG_DATA_HOME/grassroad, else ~/.local/share/grassroad)");
    app.add_option("--frames", o.frames, "stop after N frames")->check(CLI::PositiveNumber);
    app.add_option("--seconds", o.seconds, "stop after S seconds of game time")->check(CLI::PositiveNumber);
    app.add_option("--fields", o.fields, "stop once N fields were completed in this run")->check(CLI::PositiveNumber);
    app.add_option("--fixed-dt", o.fixedDt, "frame time when headless or offscreen (default 1/60)")->check(CLI::Range(1e-4, 0.1));
    app.add_option("--size", size, "window or offscreen size (default 540x960, a phone held upright)");
    app.add_option("--screenshot", o.screenshot, "write a PNG of the last rendered frame at exit");
    app.add_flag("--new-game", o.newGame, "start a new game, ignoring the save");
    app.add_option("--scene", o.scene, "scene to start (default: game)");
    app.add_option("--record", o.record, "write every input event of the run to FILE (the run then takes the fixed frame time, so that its replay is the same run)");
    app.add_option("--replay", o.replay, "play back the input events of FILE");
    app.add_option("--ads", o.ads, "settings of the simulated ad network: fill rate, latency, how the player watches (JSON, like content/data/ads.json)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "grassroad: " << e.what() << "\n" << "Run with --help for the options.\n";
        return kExitBadCommandLine;
    }
    if (!size.empty()) {
        int w = 0, h = 0;
        char x = 0, extra = 0;
        if (std::sscanf(size.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w < 16 || h < 16 ||
            w > 8192 || h > 8192) {
            std::cerr << "grassroad: --size: expected WIDTHxHEIGHT (16..8192), got '" << size << "'\n";
            return kExitBadCommandLine;
        }
        o.width = w;
        o.height = h;
    }
    if (o.headless && o.offscreen) {
        std::cerr << "grassroad: --headless and --offscreen exclude each other\n";
        return kExitBadCommandLine;
    }
    if (!o.record.empty() && !o.replay.empty() && o.record == o.replay) {
        std::cerr << "grassroad: --record and --replay must name different files\n";
        return kExitBadCommandLine;
    }
    return std::nullopt;
}

int RunProgram(int argc, char** argv) {
    ProgramOptions o;
    if (auto code = ParseCommandLine(argc, argv, o)) return *code;
    return RunProgram(o);
}

int RunProgram(const ProgramOptions& o) {
    content::RegisterContent();
    if (!Scene::Find(o.scene)) {
        std::string names;
        for (auto& n : Scene::RegisteredNames()) names += (names.empty() ? "" : ", ") + n;
        std::cerr << "grassroad: --scene: no scene named '" << o.scene << "' (there are: " << names << ")\n";
        return kExitBadCommandLine;
    }

    const std::string dataDir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec || !std::filesystem::is_directory(dataDir)) {
        std::cerr << "grassroad: cannot use the data folder " << dataDir << ": " << ec.message() << "\n";
        return kExitFailure;
    }
    // One copy per data folder, decided before anything in it is touched.
    auto folderLock = DataFolderLock::Acquire(dataDir);
    if (!folderLock) {
        std::cerr << "grassroad: " << folderLock.Message() << "\n";
        return kExitFailure;
    }
    Log::OpenFile(dataDir);
    Application::SetDataPath(dataDir);
    Application::SetHeadless(o.headless);
    Application::SetNewGameRequested(o.newGame);
    const bool batch = o.headless || o.offscreen;
    RunReport::SetProgressEnabled(batch);

    const std::uint64_t seed = o.seed ? *o.seed
                                      : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) % 1000000007ULL;
    Random::SetGlobalSeed(seed);
    std::printf("seed: %llu\n", static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    Log::Info("grassroad {} starting, seed {}, data folder {}", Application::Version(), seed, dataDir);

    if (auto r = StoredSettings::Open(dataDir); !r) {
        Log::Error("{}", r.Message());
        std::cerr << "grassroad: " << r.Message() << "\n";
        return kExitFailure;
    }

    if (auto r = Services::Start(o.ads); !r) {
        Log::Error("{}", r.Message());
        std::cerr << "grassroad: " << r.Message() << "\n";
        StoredSettings::Close();
        return kExitFailure;
    }

    std::optional<Replay> replay;
    if (!o.replay.empty()) {
        auto r = LoadReplay(o.replay);
        if (!r) {
            std::cerr << "grassroad: --replay: " << r.Message() << "\n";
            StoredSettings::Close();
            return kExitBadCommandLine;
        }
        replay = std::move(r.Value());
    }
    std::ofstream recordFile;
    if (!o.record.empty()) {
        recordFile.open(o.record, std::ios::trunc);
        if (!recordFile) {
            std::cerr << "grassroad: --record: cannot write " << o.record << "\n";
            StoredSettings::Close();
            return kExitFailure;
        }
        recordFile << "# grassroad input recording, seed " << seed << ", fixed-dt " << o.fixedDt << "\n";
    }

    int exitCode = kExitDone;
    {
        World world;
        Services::Attach(world);
        world.System<AudioSystem>();  // opens the sound device now, or warns and plays silent
        if (!content::LoadAssets(world)) {
            StoredSettings::Close();
            return kExitFailure;
        }
        DisplayOptions d;
        d.width = o.width;
        d.height = o.height;
        d.headless = o.headless;
        d.offscreen = o.offscreen;
        auto display = CreateDisplay(d, world);
        if (!display) {
            Log::Error("{}", display.Message());
            std::cerr << "grassroad: " << display.Message() << "\n";
            StoredSettings::Close();
            return kExitFailure;
        }
        if (recordFile.is_open())
            world.GetInput().recorder = [&](std::uint64_t frame, const InputEvent& e) {
                // The line format has no button: only the left one, which steers, is written.
                const bool button = e.type == InputEvent::Type::MouseDown || e.type == InputEvent::Type::MouseUp;
                if (button && e.button != 0) return;
                recordFile << FormatInputEvent(frame, e) << "\n";
            };

        std::signal(SIGINT, OnStopSignal);
        std::signal(SIGTERM, OnStopSignal);

        world.LoadScene(o.scene);
        if (o.autoplay) content::AttachAutopilot(world);

        // A window runs on the wall clock (capped); batch runs and replays on a fixed frame time
        // so that the same seed and input give the same run. A recording is made on the fixed
        // frame time too (a window still paces it), so that its replay is the same run.
        const bool window = (*display)->IsRealTime();
        const bool realTime = window && replay == std::nullopt && !recordFile.is_open();
        auto last = std::chrono::steady_clock::now();
        std::uint64_t frames = 0;
        for (;;) {
            if (g_stopSignal) {
                Log::Info("stop signal received: saving and quitting");
                break;
            }
            if (!(*display)->PollEvents(world)) break;
            if (replay) {
                auto range = replay->events.equal_range(world.GetTime().frameCount + 1);
                for (auto it = range.first; it != range.second; ++it) world.GetInput().Queue(it->second);
            }
            float dt = static_cast<float>(o.fixedDt);
            const auto now = std::chrono::steady_clock::now();
            if (realTime) dt = std::chrono::duration<float>(now - last).count();
            last = now;
            world.Frame(dt);
            (*display)->Present();
            ++frames;
            if (Application::QuitRequested()) break;
            if (o.frames && frames >= *o.frames) break;
            if (o.seconds && world.GetTime().time + 1e-9 >= *o.seconds) break;
            if (o.fields && RunReport::Counter("fields") >= *o.fields) break;
            if (window && Application::TargetFrameRate() > 0) {
                auto frameEnd = last + std::chrono::duration<double>(1.0 / Application::TargetFrameRate());
                std::this_thread::sleep_until(frameEnd);
            }
        }
        if (!o.screenshot.empty()) {
            if (auto r = (*display)->Screenshot(o.screenshot); !r) {
                Log::Error("screenshot failed: {}", r.Message());
                exitCode = kExitFailure;
            }
        }
        const double seconds = world.GetTime().time;
        // Summary fields read the live world, so they are taken before it is torn down.
        const std::string extra = RunReport::SummaryFields();
        world.Quit();
        Services::Shutdown();
        const std::string store = StoredSettings::Path();
        // The last save of the run: progress the summary reports but the disk does not hold is a
        // failed run.
        const bool saved = StoredSettings::Close();
        if (!saved) {
            std::cerr << "grassroad: the progress could not be saved to " << store << ": " << StoredSettings::SaveError() << "\n";
            exitCode = kExitFailure;
        }
        if (Application::Failed()) exitCode = kExitFailure;
        if (o.fields && RunReport::Counter("fields") < *o.fields && exitCode == kExitDone) exitCode = kExitFieldsNotReached;
        if (batch || o.frames || o.seconds || o.fields) {
            std::printf("summary: frames=%llu seconds=%.2f%s%s saved=%d\n", static_cast<unsigned long long>(frames), seconds,
                        extra.empty() ? "" : " ", extra.c_str(), saved ? 1 : 0);
            std::fflush(stdout);
        }
    }
    Log::Info("grassroad stopped");
    Log::CloseFile();
    return exitCode;
}

}  // namespace gr
