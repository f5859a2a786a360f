#include "app/Program.h"

#include "app/Display.h"
#include "content/Content.h"
#include "content/ServiceData.h"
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
#include <limits>
#include <cmath>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <thread>

#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace gr {
namespace {

namespace fs = std::filesystem;

std::atomic<bool> g_stopSignal{false};
extern "C" void OnStopSignal(int) { g_stopSignal = true; }

std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/grassroad";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/grassroad";
    return "./grassroad-data";
}

// A message that may quote outside bytes (a binary replay file, an option's value), made safe
// for a terminal: control bytes and broken UTF-8 shown as \xHH, and a long quote cut short.
std::string Printable(std::string_view text) {
    constexpr std::size_t kMaxLength = 400;
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n && out.size() < kMaxLength;) {
        const unsigned char c = p[i];
        std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        bool valid = len > 0 && i + len <= n && !(len == 1 && (c < 0x20 || c == 0x7f)) && !(len == 2 && c < 0xC2);
        for (std::size_t k = 1; valid && k < len; ++k) valid = (p[i + k] & 0xC0) == 0x80;
        if (valid) {
            out.append(text.substr(i, len));
            i += len;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
            ++i;
        }
    }
    if (out.size() >= kMaxLength) out += "...";
    return out;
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

// A whole number written as plain digits (no sign, no exponent, nothing after), within lo..hi.
std::optional<std::uint64_t> ParseWhole(const std::string& text, std::uint64_t lo, std::uint64_t hi) {
    std::uint64_t v = 0;
    const char* end = text.data() + text.size();
    if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
    auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || p != end || v < lo || v > hi) return std::nullopt;
    return v;
}

// A finite decimal number with nothing after it.
std::optional<double> ParseReal(const std::string& text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Whether two paths name one file: the same file through "./", "..", a symlink or a hard link,
// or the same path once resolved when a file does not exist yet.
bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
    const fs::path ca = fs::weakly_canonical(fs::absolute(a, ec), ec), cb = fs::weakly_canonical(fs::absolute(b, ec), ec);
    return !ca.empty() && ca == cb;
}

}  // namespace

std::optional<int> ParseCommandLine(int argc, char** argv, ProgramOptions& o) {
    CLI::App app{"grassroad: mow an endless road of grass fields"};
    app.set_version_flag("--version", Application::Version());
    // Numbers are taken as text and read here, so that every one is checked the same way: no
    // sign where none belongs, nothing after the digits, finite, and within its range.
    std::string size, seed, frames, seconds, fields, fixedDt;
    app.add_flag("--headless", o.headless, "no window: null renderer, null audio");
    app.add_flag("--offscreen", o.offscreen, "OpenGL without a window (EGL surfaceless), for screenshots without a display");
    app.add_flag("--autoplay", o.autoplay, "the autopilot plays, through synthetic input only");
    app.add_option("--seed", seed, "seed of every random source (default: from the clock; printed at start)");
    app.add_option("--data-dir", o.dataDir, "saves, analytics and logs (default $XDG_DATA_HOME/grassroad, else ~/.local/share/grassroad)");
    app.add_option("--frames", frames, "stop after N frames");
    app.add_option("--seconds", seconds, "stop after S seconds of game time");
    app.add_option("--fields", fields, "stop once N fields were completed in this run");
    app.add_option("--fixed-dt", fixedDt, "frame time when headless or offscreen (default 1/60; 0.0001 to 0.1)");
    app.add_option("--size", size, "window or offscreen size (default 540x960, a phone held upright)");
    app.add_option("--screenshot", o.screenshot, "write a PNG of the last rendered frame at exit (needs --offscreen or a window)");
    app.add_flag("--new-game", o.newGame, "start a new game, ignoring the save");
    app.add_option("--scene", o.scene, "scene to start (default: game)");
    app.add_option("--record", o.record, "write every input event of the run to FILE (the run then takes the fixed frame time, so that its replay is the same run)");
    app.add_option("--replay", o.replay, "play back the input events of FILE");
    app.add_option("--ads", o.ads, "settings of the simulated ad network: fill rate, latency, how the player watches (JSON, like content/data/ads.json)");
    // Leftovers are reported after the values are checked: "--frames --data-dir D" is a
    // missing number, not a stray "D".
    app.allow_extras();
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
    auto refuse = [](const std::string& message) {
        std::cerr << "grassroad: " << Printable(message) << "\n";
        return kExitBadCommandLine;
    };
    // An option given with an empty value is a mistake, never "use the default": an empty
    // --data-dir would otherwise play on the player's own save.
    const std::pair<const char*, const std::string*> texts[] = {
        {"--seed", &seed},          {"--data-dir", &o.dataDir}, {"--frames", &frames}, {"--seconds", &seconds},
        {"--fields", &fields},      {"--fixed-dt", &fixedDt},   {"--size", &size},     {"--screenshot", &o.screenshot},
        {"--scene", &o.scene},      {"--record", &o.record},    {"--replay", &o.replay}, {"--ads", &o.ads},
    };
    for (const auto& [name, value] : texts) {
        if (app.count(name) == 0) continue;
        if (value->empty()) return refuse(std::string(name) + ": expected a value, got an empty one");
        // A value is taken even when it is the next option: "--data-dir --headless" must not
        // make a folder named "--headless".
        if (value->rfind("--", 0) == 0) return refuse(std::string(name) + ": expected a value, got the option '" + *value + "'");
    }
    if (const auto extra = app.remaining(); !extra.empty())
        return refuse("unexpected argument '" + extra.front() + "' (run with --help for the options)");

    constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();
    if (app.count("--seed")) {
        auto v = ParseWhole(seed, 0, kU64Max);
        if (!v) return refuse("--seed: expected a whole number from 0 to " + std::to_string(kU64Max) + ", got '" + seed + "'");
        o.seed = *v;
    }
    if (app.count("--frames")) {
        auto v = ParseWhole(frames, 1, kU64Max);
        if (!v) return refuse("--frames: expected a whole number from 1 to " + std::to_string(kU64Max) + ", got '" + frames + "'");
        o.frames = *v;
    }
    if (app.count("--fields")) {
        constexpr int kMaxFields = std::numeric_limits<int>::max();
        auto v = ParseWhole(fields, 1, kMaxFields);
        if (!v) return refuse("--fields: expected a whole number from 1 to " + std::to_string(kMaxFields) + ", got '" + fields + "'");
        o.fields = static_cast<int>(*v);
    }
    if (app.count("--seconds")) {
        auto v = ParseReal(seconds);
        if (!v || !(*v > 0)) return refuse("--seconds: expected a finite number of seconds above 0, got '" + seconds + "'");
        o.seconds = *v;
    }
    if (app.count("--fixed-dt")) {
        auto v = ParseReal(fixedDt);
        if (!v || !(*v >= 1e-4 && *v <= 0.1)) return refuse("--fixed-dt: expected a number of seconds from 0.0001 to 0.1, got '" + fixedDt + "'");
        o.fixedDt = *v;
    }
    if (app.count("--size")) {
        const auto x = size.find_first_of("xX");
        auto w = x == std::string::npos ? std::nullopt : ParseWhole(size.substr(0, x), 16, 8192);
        auto h = x == std::string::npos ? std::nullopt : ParseWhole(size.substr(x + 1), 16, 8192);
        if (!w || !h) return refuse("--size: expected WIDTHxHEIGHT, each from 16 to 8192, got '" + size + "'");
        o.width = static_cast<int>(*w);
        o.height = static_cast<int>(*h);
    }
    if (o.headless && o.offscreen) return refuse("--headless and --offscreen exclude each other");
    if (!o.screenshot.empty()) {
        // Checked now: a run must not play for minutes and then find it cannot write its picture.
        if (o.headless) return refuse("--screenshot: a headless run renders no pixels; use --offscreen (or a window) for a screenshot");
        const fs::path folder = fs::path(o.screenshot).parent_path().empty() ? fs::path(".") : fs::path(o.screenshot).parent_path();
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) return refuse("--screenshot: the folder " + folder.string() + " does not exist");
        if (::access(folder.c_str(), W_OK | X_OK) != 0) return refuse("--screenshot: the folder " + folder.string() + " is not writable");
        if (fs::is_directory(o.screenshot, ec)) return refuse("--screenshot: " + o.screenshot + " is a folder");
    }
    if (!o.replay.empty()) {
        std::error_code ec;
        if (fs::is_directory(o.replay, ec)) return refuse("--replay: " + o.replay + " is a folder, not a recording");
    }
    if (!o.record.empty() && !o.replay.empty() && SameFile(o.record, o.replay)) return refuse("--record and --replay must name different files");
    return std::nullopt;
}

int RunProgram(int argc, char** argv) {
    ProgramOptions o;
    if (auto code = ParseCommandLine(argc, argv, o)) return *code;
    return RunProgram(o);
}

int RunProgram(const ProgramOptions& o) {
    // Start-up is measured from here to the end of the first frame (RunReport "first_frame_us").
    const auto programStart = std::chrono::steady_clock::now();
    content::RegisterContent();
    if (!Scene::Find(o.scene)) {
        // Staged scenes of one family share a prefix: "props-{chest,fence}" keeps the list short.
        const auto all = Scene::RegisteredNames();
        auto prefix = [](const std::string& n) { return n.substr(0, n.find('-') == std::string::npos ? 0 : n.find('-') + 1); };
        std::string names;
        for (std::size_t i = 0; i < all.size();) {
            const std::string p = prefix(all[i]);
            std::size_t j = i + 1;
            while (!p.empty() && j < all.size() && prefix(all[j]) == p) ++j;
            std::string item = all[i];
            if (j - i > 1) {
                item = p + "{";
                for (std::size_t k = i; k < j; ++k) item += (k > i ? "," : "") + all[k].substr(p.size());
                item += "}";
            }
            names += (names.empty() ? "" : ", ") + item;
            i = j;
        }
        std::cerr << "grassroad: --scene: no scene named '" << Printable(o.scene) << "' (there are: " << names << ")\n";
        return kExitBadCommandLine;
    }
    // A broken --ads file is bad input named on the command line, as a broken --replay is. The
    // shipped settings failing is broken content, refused once the store is open.
    auto ads = content::LoadAdNetworkSettings(o.ads);
    if (!ads && !o.ads.empty()) {
        std::cerr << "grassroad: --ads: " << Printable(ads.Message()) << "\n";
        return kExitBadCommandLine;
    }

    const std::string dataDir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
    // A recording written over the game's own files would destroy the save or the logs.
    if (!o.record.empty())
        for (const char* own : {"settings.db", "settings.db-wal", "settings.db-shm", "settings.db-journal", "game.log", "analytics.jsonl",
                                "grassroad.lock"})
            if (SameFile(o.record, fs::path(dataDir) / own)) {
                std::cerr << "grassroad: --record: " << Printable(o.record) << " is the game's " << own << " in " << Printable(dataDir)
                          << "; record into another file\n";
                return kExitBadCommandLine;
            }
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
#if defined(__GLIBC__)
    // A run that draws: blocks of 128 KiB and more (a mesh's arrays made for its upload, pixel
    // copies, the scratch of start-up) are mapped on their own and go back to the system when
    // freed. Left to itself the C library raises this bound after the first such block is freed,
    // up to 32 MB, and then serves large blocks from the heap, whose freed pages it rarely gives
    // back: what was large for a moment kept the process that much bigger for the rest of the run.
    // A headless run keeps the library's own bound: it makes no upload copies, its size is the
    // same either way, and mapping every large block anew cost its start-up some 20 ms of page
    // faults.
    if (!o.headless) mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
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

    {
        auto refuseSettings = [](const std::string& message) {
            Log::Error("{}", message);
            std::cerr << "grassroad: " << message << "\n";
            StoredSettings::Close();
            return kExitFailure;
        };
        auto settings = content::LoadServiceSettings([](const char* name) { return std::getenv(name); });
        if (!settings) return refuseSettings(settings.Message());
        if (!ads) return refuseSettings(ads.Message());
        Services::Start(std::move(settings.Value()), std::move(ads.Value()));
    }

    std::optional<Replay> replay;
    if (!o.replay.empty()) {
        auto r = LoadReplay(o.replay);
        if (!r) {
            std::cerr << "grassroad: --replay: " << Printable(r.Message()) << "\n";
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
            if (frames == 1)
                RunReport::Increment("first_frame_us", std::chrono::duration_cast<std::chrono::microseconds>(
                                                           std::chrono::steady_clock::now() - programStart).count());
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
