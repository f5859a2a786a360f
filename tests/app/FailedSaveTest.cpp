// The program when its saves fail (a full disk, an I/O error), with the failure injected into the
// store so that it runs wherever the tests do: the run ends with 1, says why on stderr, and its
// summary says the progress is not on disk.
#include "app/Program.h"
#include "engine/storage/StoredSettings.h"
#include "support/Fixture.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using ::testing::HasSubstr;

using FailedSave = gr::test::Fixture;

TEST_F(FailedSave, TheLastSaveFailingEndsTheRunWithOneAndSavedZero) {
    gr::test::TempDir dir;
    gr::ProgramOptions o;
    o.headless = true;
    o.seed = 7;
    o.frames = 30;
    o.dataDir = dir.Str();
    gr::StoredSettings::InjectWriteFailureForTesting(SQLITE_FULL);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int code = gr::RunProgram(o);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1) << out << err;
    EXPECT_THAT(out, HasSubstr(" saved=0"));
    EXPECT_THAT(err, HasSubstr("the progress could not be saved to " + (dir.Path() / "settings.db").string()));
    EXPECT_THAT(err, HasSubstr("full"));
}

}  // namespace
