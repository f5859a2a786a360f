// The program's command line: bad options exit 2 with a message, a short headless run exits 0
// and leaves its log, store and summary behind.
#include "support/Program.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using RunResult = gr::test::ProgramRun;

RunResult RunGame(const std::string& args) { return gr::test::RunProgram(args); }

TEST(CommandLine, BadOptionsExitWithTwoAndSayWhatWasWrong) {
    struct Case {
        const char* args;
        const char* mentions;
    };
    const Case cases[] = {
        {"--bogus", "--bogus"},
        {"--frames", "--frames"},
        {"--frames -3", "--frames"},
        {"--seed banana", "--seed"},
        {"--size 100", "--size"},
        {"--size 0x0", "--size"},
        {"--fixed-dt 5", "--fixed-dt"},
        {"--headless --offscreen", "exclude"},
        {"--scene nowhere", "nowhere"},
        // Not a number, or not a finite one: refused for every number.
        {"--seconds nan", "--seconds"},
        {"--seconds inf", "--seconds"},
        {"--seconds -1", "--seconds"},
        {"--fixed-dt nan", "--fixed-dt"},
        {"--fixed-dt -inf", "--fixed-dt"},
        {"--fixed-dt 0.05x", "--fixed-dt"},
        {"--frames 1e23", "--frames"},
        {"--frames 99999999999999999999999", "--frames"},
        {"--frames nan", "--frames"},
        {"--fields 1.5", "--fields"},
        {"--fields 99999999999", "--fields"},
        {"--seed -1", "--seed"},
        {"--seed 18446744073709551616", "--seed"},
        {"--seed ' 5'", "--seed"},
        // Empty values are never "the default".
        {"--seed ''", "--seed"},
        {"--size ''", "--size"},
        {"--size '540x 960'", "--size"},
        {"--size 540x960x2", "--size"},
        {"--replay ''", "--replay"},
        {"--record ''", "--record"},
        {"--screenshot ''", "--screenshot"},
        {"--ads ''", "--ads"},
        {"--scene ''", "--scene"},
        {"--data-dir --headless", "--data-dir"},
        {"--replay --headless", "--replay"},
        {"--headless stray", "stray"},
        // A screenshot that could never be written is refused before the run.
        {"--headless --screenshot shot.png", "--screenshot"},
        {"--offscreen --screenshot /nonexistent-folder/shot.png", "/nonexistent-folder"},
        {"--replay /", "folder"},
        {"--ads /nonexistent-ads.json", "--ads"},
    };
    for (const auto& c : cases) {
        gr::test::TempDir dir;
        auto r = RunGame(std::string(c.args) + " --data-dir " + dir.Str());
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.mentions), std::string::npos) << c.args << "\n" << r.output;
        // Limits a person can read, and nothing left behind by a refused run.
        EXPECT_LT(r.output.size(), 300u) << c.args << "\n" << r.output;
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / "settings.db")) << c.args;
    }
    // An empty --data-dir would be the player's own save folder.
    auto empty = RunGame("--headless --frames 1 --data-dir ''");
    EXPECT_EQ(empty.exitCode, 2) << empty.output;
    EXPECT_NE(empty.output.find("--data-dir"), std::string::npos) << empty.output;
}

TEST(CommandLine, HelpAndVersionExitZero) {
    auto help = RunGame("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--headless"), std::string::npos);
    auto version = RunGame("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_NE(version.output.find(GRASSROAD_VERSION), std::string::npos);
}

TEST(CommandLine, AHeadlessRunWritesItsLogAndStoreAndPrintsASummary) {
    gr::test::TempDir dir;
    auto r = RunGame("--headless --frames 120 --seed 7 --data-dir " + dir.Str());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("seed: 7"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("summary: frames=120 seconds=2.00"), std::string::npos) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "game.log"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "settings.db"));
}

TEST(CommandLine, AFieldsTargetNotReachedExitsWithThree) {
    gr::test::TempDir dir;
    auto r = RunGame("--headless --frames 5 --fields 50 --data-dir " + dir.Str());
    EXPECT_EQ(r.exitCode, 3) << r.output;
}

// A window or offscreen run picks the default sound output; without a sound card the game goes
// on silently and says so once, with no lines of the sound libraries' own before it.
TEST(CommandLine, NoSoundDeviceMeansOneWarningAndNoLibraryNoise) {
    gr::test::TempDir dir;
    const gr::test::ProgramRun run =
        gr::test::RunCommand("env -u ALSOFT_DRIVERS " + std::string(GRASSROAD_BINARY) + " --offscreen --frames 3 --new-game --data-dir " + dir.Str());
    ASSERT_TRUE(run.started);
    const std::string& out = run.output;
    EXPECT_EQ(run.exitCode, 0) << out;
    EXPECT_EQ(out.find("ALSA lib"), std::string::npos) << out;
    EXPECT_EQ(out.find("AL lib:"), std::string::npos) << out;
    std::size_t warnings = 0;
    for (std::size_t at = out.find("plays without sound"); at != std::string::npos; at = out.find("plays without sound", at + 1))
        ++warnings;
    EXPECT_LE(warnings, 1u) << out;  // none where a sound card exists
}

// Files named on the command line are compared as files, not as text, and a recording never
// lands on the replay it reads or on the game's own files.
TEST(CommandLine, ARecordingNeverOverwritesTheReplayOrTheGamesFiles) {
    namespace fs = std::filesystem;
    gr::test::TempDir dir;
    const fs::path data = dir.Path() / "data";
    ASSERT_EQ(RunGame("--headless --frames 5 --data-dir " + data.string()).exitCode, 0);
    const fs::path replay = dir.Path() / "moves.txt";
    std::ofstream(replay) << "3 key down w\n40 key up w\n";
    fs::create_symlink(replay, dir.Path() / "link.txt");
    const auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string moves = read(replay), save = read(data / "settings.db"), log = read(data / "game.log");
    const std::string records[] = {
        (dir.Path() / "." / "moves.txt").string(),
        (dir.Path() / "link.txt").string(),
        (data / "settings.db").string(),
        (data / ".." / "data" / "game.log").string(),
        (data / "analytics.jsonl").string(),
    };
    for (const std::string& record : records) {
        auto r = RunGame("--headless --frames 5 --data-dir " + data.string() + " --replay " + replay.string() + " --record " + record);
        EXPECT_EQ(r.exitCode, 2) << record << "\n" << r.output;
        EXPECT_NE(r.output.find("--record"), std::string::npos) << r.output;
    }
    EXPECT_EQ(read(replay), moves);
    EXPECT_EQ(read(data / "settings.db"), save);
    EXPECT_EQ(read(data / "game.log"), log);
    // Another file records as before.
    auto ok = RunGame("--headless --frames 50 --data-dir " + data.string() + " --replay " + replay.string() + " --record " +
                      (dir.Path() / "again.txt").string());
    EXPECT_EQ(ok.exitCode, 0) << ok.output;
    EXPECT_NE(read(dir.Path() / "again.txt").find("key down w"), std::string::npos);
}

// A replay that is not a recording is named with its line, its bytes shown escaped.
TEST(CommandLine, ABinaryReplayIsRefusedWithItsBytesEscaped) {
    gr::test::TempDir dir;
    const auto path = dir.Path() / "binary.rec";
    std::ofstream(path, std::ios::binary) << "1 key down w\n2 \x01\x1b[2J\xff\xfe tail\n";
    auto r = RunGame("--headless --frames 5 --data-dir " + (dir.Path() / "data").string() + " --replay " + path.string());
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("binary.rec:2"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\\x01\\x1b[2J\\xff\\xfe"), std::string::npos) << r.output;
    for (char c : r.output) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << static_cast<int>(c);
}

}  // namespace
