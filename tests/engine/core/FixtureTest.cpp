// The base fixture's reset leaves the engine as a fresh process has it, whatever a test changed.
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/RunReport.h"
#include "engine/render/Graphics.h"
#include "engine/scene/Scene.h"
#include "engine/services/Services.h"
#include "engine/storage/StoredSettings.h"
#include "support/Fixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace gr {
namespace {

using BaseFixture = test::Fixture;

// Gives process-wide settings, registries and counters values that differ from the expected
// defaults, calls the reset by hand instead of leaving it to the fixture, and then reads them back
// in the same test.
TEST_F(BaseFixture, ItsResetUndoesEveryProcessWideChange) {
    test::TempDir dir;
    Application::SetDataPath(dir.Str());
    Application::SetHeadless(true);
    Application::SetNewGameRequested(true);
    Application::SetVersionForTesting("9.9.9");
    ASSERT_TRUE(StoredSettings::Open(dir.Str()));
    StoredSettings::SetInt("Level", 4);
    ServiceSettings settings;
    settings.sdkKey = std::string(86, 'k');
    settings.applicationIdentifier = "org.example.mower";
    Services::SetSettings(settings, AdNetworkSettings{});
    RunReport::Increment("fields", 3);
    RunReport::AddSummaryField("pets", [] { return std::string("2"); });
    int observed = 0;
    // Counts lines of every level, so the 0 expected at the end also means that nothing reached
    // the observer between here and the reset. It refers to a local variable and must not outlive
    // this test.
    Log::SetObserver([&](LogLevel, std::string_view) { ++observed; });
    Random::SetGlobalSeed(99);
    Scene::Register("left-over", [](Scene&) {});
    FrameStats stats;
    stats.drawCalls = 12;
    Graphics::SetLastFrameStats(stats);
    test::ResetProcessState();

    EXPECT_EQ(Application::DataPath(), ".");
    EXPECT_FALSE(Application::IsHeadless());
    EXPECT_FALSE(Application::NewGameRequested());
    // Compared with the changed value only, so the test does not depend on the actual version
    // string.
    EXPECT_NE(Application::Version(), "9.9.9");
    EXPECT_TRUE(Application::Identifier().empty());
    EXPECT_FALSE(StoredSettings::IsOpen());
    // The fallback of -1 tells a missing key apart from the stored 4.
    EXPECT_EQ(StoredSettings::GetInt("Level", -1), -1);
    EXPECT_TRUE(Services::Settings().sdkKey.empty());
    EXPECT_EQ(Services::AdsIfCreated(), nullptr);
    EXPECT_EQ(RunReport::Counter("fields"), 0);
    EXPECT_EQ(RunReport::SummaryFields().find("pets"), std::string::npos);
    Log::Info("not observed");
    EXPECT_EQ(observed, 0);
    // The seed goes from 99 back to a fixed 1, not to a random one.
    EXPECT_EQ(Random::GlobalSeed(), 1u);
    EXPECT_EQ(Scene::Find("left-over"), nullptr);
    EXPECT_EQ(Graphics::LastFrameStats().drawCalls, 0);
    EXPECT_FALSE(Graphics::IsGpu());
}

}  // namespace
}  // namespace gr
