// The real program plays by itself, headless: the autopilot mows two fields and the save holds
// the level reached and the stars of the reward rings.
#include "support/Program.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using ::testing::HasSubstr;

TEST(Autoplay, MowsTwoFieldsAndSavesTheProgress) {
    gr::test::TempDir dir;
    // A generous frame cap: a stuck autopilot fails the run instead of hanging the test.
    const gr::test::ProgramRun run = gr::test::RunProgram("--headless --autoplay --seed 1 --fields 2 --frames 60000 --data-dir " + dir.Str());
    ASSERT_EQ(run.exitCode, 0) << gr::test::Tail(run.output);
    EXPECT_THAT(run.output, HasSubstr("progress: field 1 completed"));
    EXPECT_THAT(run.output, HasSubstr("progress: field 2 completed"));
    EXPECT_THAT(run.output, HasSubstr("fields=2"));
    EXPECT_EQ(gr::test::StoredInt(dir.Path(), "Level"), 2);
    EXPECT_GT(gr::test::StoredInt(dir.Path(), "Stars"), 0);
}

}  // namespace
