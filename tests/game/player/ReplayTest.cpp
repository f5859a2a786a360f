// A recorded run replays as the same run: the character ends where it ended before.
#include "tests/support/Program.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace gr::test {
namespace {

// The seed and the frame count are fixed so that runs differ only by the arguments given here.
std::string RunGame(const std::string& args) { return RunProgram("--headless --seed 5 --frames 180 --new-game " + args).output; }

std::string PlayerField(const std::string& output) {
    std::smatch m;
    // The dot does not match a line break, so the field has to stand on the summary line itself.
    // Two decimals are required: "player=5.00,-3.00" gives "5.00,-3.00", while "player=5,-3" gives
    // an empty string.
    static const std::regex field("summary: .* player=(-?[0-9]+\\.[0-9]{2},-?[0-9]+\\.[0-9]{2})");
    return std::regex_search(output, m, field) ? m[1].str() : std::string();
}

TEST(Replay, SameKeysWalkTheSameWayTwiceAndARecordingReplaysThem) {
    TempDir dir;
    const std::string keys = dir.Str() + "/keys.txt";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a run reads it.
    std::ofstream(keys) << "# a walk up the screen, then a turn to the left\n"
                           "10 key down w\n70 key up w\n80 key down left\n120 key up left\n"
                           "130 mouse down 270 300\n131 mouse move 270 380\n160 mouse up 270 380\n";
    const std::string data = " --data-dir " + dir.Str() + "/data";
    const std::string first = RunGame("--replay " + keys + " --record " + dir.Str() + "/recorded.txt" + data);
    const std::string second = RunGame("--replay " + keys + data);
    const std::string fromRecording = RunGame("--replay " + dir.Str() + "/recorded.txt" + data);
    const std::string still = RunGame(data);

    // Checked first because two runs without a summary would both give an empty field and compare
    // equal below.
    ASSERT_FALSE(PlayerField(first).empty()) << first;
    // Without a replay the player stays where it started. This is the baseline that shows the
    // scripted keys moved it at all.
    EXPECT_EQ(PlayerField(still), "5.00,-3.00") << still;
    EXPECT_NE(PlayerField(first), PlayerField(still));
    EXPECT_EQ(PlayerField(second), PlayerField(first));
    EXPECT_EQ(PlayerField(fromRecording), PlayerField(first));

    std::ifstream in(dir.Str() + "/recorded.txt");
    std::stringstream recorded;
    recorded << in.rdbuf();
    EXPECT_THAT(recorded.str(), ::testing::HasSubstr("10 key down w\n70 key up w\n80 key down left\n"));
    EXPECT_THAT(recorded.str(), ::testing::HasSubstr("130 mouse down 270 300\n131 mouse move 270 380\n"));
}

}  // namespace
}  // namespace gr::test
