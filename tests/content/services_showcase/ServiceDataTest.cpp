// The game's service settings as the program reads them: the shipped files, the environment
// variables that override them, and a program run that reads the real environment.
#include "content/ServiceData.h"
#include "engine/services/BrowserOpener.h"
#include "support/Program.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace gr {
namespace {

TEST(ServiceData, TheShippedSettingsAreValidAndTheGameVariablesOverrideThem) {
    auto s = content::LoadServiceSettings();
    ASSERT_TRUE(s.Ok()) << s.Message();
    EXPECT_EQ(s->sdkKey.size(), 86u);
    EXPECT_EQ(s->interstitialAdUnitId.size(), 16u);
    // With a start position of 0, rfind can match only at the very beginning, so this is a
    // starts-with check.
    EXPECT_EQ(s->privacyPolicyUrl.rfind("https://", 0), 0u);
    EXPECT_TRUE(BrowserOpener::CheckUrl("market://details?id=" + s->applicationIdentifier).Ok());

    std::map<std::string, std::string> env = {{"GRASSROAD_AD_SDK_KEY", std::string(86, 'z')},
                                              {"GRASSROAD_INTERSTITIAL_AD_UNIT_ID", "fedcba9876543210"},
                                              {"GRASSROAD_REWARDED_AD_UNIT_ID", "0123456789ABCDEF"},
                                              {"GRASSROAD_PRIVACY_POLICY_URL", "https://mower.example/p"},
                                              {"GRASSROAD_APPLICATION_ID", "org.example.mower"},
                                              {"GRASSROAD_NETWORK_REACHABLE", "1"}};
    // It captures env by reference, so refilling the map below changes what the same lambda
    // answers. Like the real getenv it returns null for an unset name, and a returned pointer
    // lasts only until env is reassigned.
    auto getenv = [&](const char* n) -> const char* {
        auto it = env.find(n);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    auto o = content::LoadServiceSettings(getenv);
    ASSERT_TRUE(o.Ok()) << o.Message();
    EXPECT_EQ(o->sdkKey, std::string(86, 'z'));
    EXPECT_EQ(o->interstitialAdUnitId, "fedcba9876543210");
    EXPECT_EQ(o->rewardedAdUnitId, "0123456789ABCDEF");
    EXPECT_EQ(o->privacyPolicyUrl, "https://mower.example/p");
    EXPECT_EQ(o->applicationIdentifier, "org.example.mower");
    EXPECT_TRUE(o->networkReachable);

    // The key is 6 + 10 = 16 characters where the accepted ones above have 86. Its distinctive
    // start lets the last check notice even a shortened copy in the message.
    const std::string secret = "s3cr3t" + std::string(10, 'q');
    env = {{"GRASSROAD_AD_SDK_KEY", secret}};
    auto bad = content::LoadServiceSettings(getenv);
    ASSERT_FALSE(bad.Ok());
    EXPECT_NE(bad.Message().find("environment GRASSROAD_AD_SDK_KEY"), std::string::npos) << bad.Message();
    EXPECT_EQ(bad.Message().find("s3cr3t"), std::string::npos) << "the key never appears in a message";
}

TEST(ServiceData, TheShippedAdNetworkOrAFileGivenInItsPlace) {
    auto shipped = content::LoadAdNetworkSettings();
    ASSERT_TRUE(shipped.Ok()) << shipped.Message();
    EXPECT_FALSE(shipped->networks.empty());
    EXPECT_GT(shipped->fillRate, 0.0f);

    test::TempDir dir;
    const auto path = (dir.Path() / "ads.json").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded. The file names a single field, so the load also shows that the
    // others may be left out.
    std::ofstream(path) << R"({"fillRate": 0.25})";
    auto given = content::LoadAdNetworkSettings(path);
    ASSERT_TRUE(given.Ok()) << given.Message();
    EXPECT_FLOAT_EQ(given->fillRate, 0.25f);
}

// The program hands the process environment to the settings: a bad variable stops start-up
// with a message naming it.
TEST(ServiceData, TheProgramReadsTheGameVariablesFromItsEnvironment) {
    test::TempDir dir;
    // An assignment in front of a command is shell syntax: the variable exists for that one run
    // and leaves the test's own environment unchanged.
    const auto run = test::RunCommand("GRASSROAD_NETWORK_REACHABLE=maybe " + std::string(GRASSROAD_BINARY) +
                                      " --headless --frames 2 --data-dir " + dir.Str());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("environment GRASSROAD_NETWORK_REACHABLE: expected 0, 1, true or false"), std::string::npos)
        << run.output;
}

}  // namespace
}  // namespace gr
