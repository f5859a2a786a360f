// The program's command line: bad options exit 2 with a message, a short headless run exits 0
// and leaves its log, store and summary behind.
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

struct RunResult {
    int exitCode;
    std::string output;  // stdout and stderr together
};

RunResult RunGame(const std::string& args) {
    std::string cmd = std::string(GRASSROAD_BINARY) + " " + args + " 2>&1";
    RunResult r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    while (std::fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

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
    };
    for (const auto& c : cases) {
        gr::test::TempDir dir;
        auto r = RunGame(std::string(c.args) + " --data-dir " + dir.Str());
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.mentions), std::string::npos) << c.args << "\n" << r.output;
    }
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
    const std::string cmd = "env -u ALSOFT_DRIVERS " + std::string(GRASSROAD_BINARY) +
                            " --offscreen --frames 3 --new-game --data-dir " + dir.Str() + " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::array<char, 4096> buf;
    while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
    EXPECT_EQ(pclose(p), 0) << out;
    EXPECT_EQ(out.find("ALSA lib"), std::string::npos) << out;
    EXPECT_EQ(out.find("AL lib:"), std::string::npos) << out;
    std::size_t warnings = 0;
    for (std::size_t at = out.find("plays without sound"); at != std::string::npos; at = out.find("plays without sound", at + 1))
        ++warnings;
    EXPECT_LE(warnings, 1u) << out;  // none where a sound card exists
}

}  // namespace
