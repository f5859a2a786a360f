/*
 * Checks the services that need no ad on screen: the analytics log, the two settings parsers and
 * the browser opener. Events and purchases go through two front ends into one shared AnalyticsLog,
 * which buffers lines and appends them to a file on a flush or when its last owner lets go. The
 * parsers return a result that holds either the settings or a message naming the source and the
 * field at fault. The opener checks an address first and then starts a program with it or, in a
 * headless run, logs it.
 */
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/services/AnalyticsLog.h"
#include "engine/services/BrowserOpener.h"
#include "engine/services/ServiceSettings.h"
#include "engine/services/Services.h"
#include "support/Fixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <thread>

namespace gr {
namespace {

// A file that does not exist gives an empty list, so callers see a wrong count instead of an
// exception. A last line without a line break still counts.
std::vector<std::string> ReadLines(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

using Analytics = test::Fixture;

TEST_F(Analytics, LinesKeepTheOrderOfEventsAndOfTheirParameters) {
    test::TempDir dir;
    const auto file = dir.Path() / "analytics.jsonl";
    // The log has three owners: this pointer and the two front ends. The end of the test depends
    // on the order in which they let go.
    auto log = std::make_shared<AnalyticsLog>(file);
    auto eventsOwner = std::make_unique<LocalEventAnalytics>(log);
    auto& events = *eventsOwner;
    auto purchasesOwner = std::make_unique<LocalPurchaseAnalytics>(log);
    auto& purchases = *purchasesOwner;
    // The names are deliberately out of alphabetical order, so a container that sorts its keys
    // would fail the comparison below.
    events.ReportEvent("level_start", {{"level_number", 4}, {"level_name", "field_a"}, {"level_count", 9},
                                       {"level_type", "normal"}, {"game_mode", "classic"}});
    // The space at the end of "networkName " belongs to the key, and the expected line has it too:
    // keys are written exactly as given.
    purchases.LogPurchase({{"adUnitIdentifier", "00112233aabbccdd"}, {"currency", "USD"}, {"networkName ", "Meadow Ads"},
                           {"value", 0.0125}, {"location", "DE"}});
    events.ReportEvent("truck_received");
    events.ReportEvent("video_ads_watch", {{"result", "watched"}, {"connection", false}, {"a_last", std::string("x\"y")}});
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing is written before a flush";
    // Called on the events side, yet it writes the purchase line too, because both front ends fill
    // the same buffer.
    events.SendBufferNow();

    const auto lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0],
              R"({"service":"events","name":"level_start","params":{"level_number":4,"level_name":"field_a","level_count":9,)"
              R"("level_type":"normal","game_mode":"classic"}})");
    EXPECT_EQ(lines[1],
              R"({"service":"purchase","name":"purchase","params":{"adUnitIdentifier":"00112233aabbccdd","currency":"USD",)"
              R"("networkName ":"Meadow Ads","value":0.0125,"location":"DE"}})");
    // An event without parameters still gets an empty params object, so each line has the same
    // three keys.
    EXPECT_EQ(lines[2], R"({"service":"events","name":"truck_received","params":{}})");
    EXPECT_EQ(lines[3], R"({"service":"events","name":"video_ads_watch","params":{"result":"watched","connection":false,"a_last":"x\"y"}})");

    // Later lines are appended; what is left in the buffer goes out when the log ends.
    events.ReportEvent("pet_fulfilled");
    // Dropping two of the three owners must not write anything: the file still has 4 lines. The
    // purchases object is the last owner, and its end destroys the log, which flushes the fifth
    // line.
    log.reset();
    eventsOwner.reset();
    EXPECT_EQ(ReadLines(file).size(), 4u);
    purchasesOwner.reset();
    const auto after = ReadLines(file);
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(after[4], R"({"service":"events","name":"pet_fulfilled","params":{}})");
}

TEST_F(Analytics, AFailedWriteKeepsTheLinesForTheNextFlush) {
    test::TempDir dir;
    // The folder "later" does not exist yet, so opening the file fails until the test creates it.
    const auto file = dir.Path() / "later" / "analytics.jsonl";
    std::vector<std::string> errors;
    Log::SetObserver([&](LogLevel l, std::string_view s) {
        if (l == LogLevel::Error) errors.emplace_back(s);
    });
    {
        // The log lives in an inner block, so it ends while the observer is still set and an error
        // from its destructor would be counted too.
        AnalyticsLog log(file);
        log.Append("events", "a", {});
        // A failed flush returns false and keeps the buffer, so after the second failure both
        // lines are waiting.
        EXPECT_FALSE(log.Flush());
        log.Append("events", "b", {});
        EXPECT_FALSE(log.Flush());
        EXPECT_EQ(log.Buffered(), 2u);
        std::filesystem::create_directories(file.parent_path());
        // Once the folder exists the same log recovers without being rebuilt, and it writes a and
        // b in their original order.
        EXPECT_TRUE(log.Flush());
        EXPECT_EQ(log.Buffered(), 0u);
    }
    Log::SetObserver({});
    // Two flushes failed but only the first was reported, which keeps a lasting failure from
    // filling the log.
    EXPECT_EQ(errors.size(), 1u) << "one error for a run of failures";
    const auto lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("\"name\":\"b\""), std::string::npos);
}

TEST_F(Analytics, ServicesWriteToTheDataFolderAndFlushAtShutdown) {
    test::TempDir dir;
    // The data path is set before the first use of Services, so the log file ends up in the
    // temporary folder.
    Application::SetDataPath(dir.Str());
    Services::Events().ReportEvent("inventory_activated");
    Services::Purchases().LogPurchase({{"value", 1.5}});
    // No flush is asked for here, so the two lines reach the file through the shutdown alone.
    Services::Shutdown();
    const auto lines = ReadLines(dir.Path() / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(lines[1])["service"], "purchase");
    // The network service can still be asked after a shutdown and then reports that it is not
    // reachable.
    EXPECT_FALSE(Services::Network().IsReachable());
}

// --- settings ------------------------------------------------------------------------------

// Settings as a program would ship them (the key is 86 characters, the unit ids 16 hex digits).
std::string ServicesJson() {
    // 40 + 1 + 45 gives the 86 characters, and the hyphen shows that a key may hold more than
    // letters and digits.
    return nlohmann::json{{"sdkKey", std::string(40, 'k') + "-" + std::string(45, 'K')},
                          {"interstitialAdUnitId", "00112233aabbccdd"},
                          {"rewardedAdUnitId", "ffeeddccbbaa9988"},
                          {"privacyPolicyUrl", "https://mower.example/privacy"},
                          {"applicationIdentifier", "org.example.game"},
                          {"networkReachable", false}}
        .dump();
}

TEST(ServiceSettings, OnlyTheVariablesTheProgramNamesOverrideTheText) {
    // Without a lookup function the text alone decides, which gives the values that the overridden
    // results are compared with.
    auto s = ServiceSettings::Parse(ServicesJson(), "services.json");
    ASSERT_TRUE(s.Ok()) << s.Message();
    EXPECT_EQ(s->sdkKey.size(), 86u);
    EXPECT_EQ(s->rewardedAdUnitId, "ffeeddccbbaa9988");
    EXPECT_TRUE(BrowserOpener::CheckUrl("market://details?id=" + s->applicationIdentifier).Ok());

    // The interstitial unit and the privacy address have no variable here: a set variable of the
    // interstitial is not read.
    const ServiceSettings::EnvNames names{.sdkKey = "MOWER_KEY",
                                          .interstitialAdUnitId = "",
                                          .rewardedAdUnitId = "MOWER_REWARDED",
                                          .privacyPolicyUrl = "",
                                          .applicationIdentifier = "MOWER_APP",
                                          .networkReachable = "MOWER_ONLINE"};
    // MOWER_INTERSTITIAL is set here although no entry in names mentions it, so a parser that
    // guessed variable names would pick it up.
    std::map<std::string, std::string> env = {{"MOWER_REWARDED", "0123456789ABCDEF"},
                                              {"MOWER_APP", "org.example.mower"},
                                              {"MOWER_ONLINE", "1"},
                                              {"MOWER_INTERSTITIAL", "fedcba9876543210"}};
    // Works like the standard getenv, with null for a variable that is not set. It refers to env,
    // so assigning a new map below changes what the next Parse sees, and returned pointers last
    // only until then.
    auto getenv = [&](const char* n) -> const char* {
        auto it = env.find(n);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    auto o = ServiceSettings::Parse(ServicesJson(), "services.json", getenv, names);
    ASSERT_TRUE(o.Ok()) << o.Message();
    EXPECT_EQ(o->rewardedAdUnitId, "0123456789ABCDEF");
    EXPECT_EQ(o->applicationIdentifier, "org.example.mower");
    // The text says false and the variable "1", so this shows both the override and the conversion
    // to a bool.
    EXPECT_TRUE(o->networkReachable);
    // MOWER_KEY is named but not set, so the value from the text stays.
    EXPECT_EQ(o->sdkKey, s->sdkKey);
    EXPECT_EQ(o->interstitialAdUnitId, "00112233aabbccdd") << "a variable the program did not name is not read";
    // The lookup function is passed but no names are, and the default names read no variable.
    auto unnamed = ServiceSettings::Parse(ServicesJson(), "services.json", getenv);
    ASSERT_TRUE(unnamed.Ok());
    EXPECT_EQ(unnamed->rewardedAdUnitId, "ffeeddccbbaa9988") << "without names nothing is overridden";

    // 6 + 10 = 16 characters, far short of 86, so the value is refused. The message has to name
    // the variable without quoting what was in it.
    const std::string secret = "s3cr3t" + std::string(10, 'q');
    env = {{"MOWER_KEY", secret}};
    auto bad = ServiceSettings::Parse(ServicesJson(), "services.json", getenv, names);
    ASSERT_FALSE(bad.Ok());
    EXPECT_NE(bad.Message().find("environment MOWER_KEY"), std::string::npos) << bad.Message();
    EXPECT_EQ(bad.Message().find("s3cr3t"), std::string::npos) << "the key never appears in a message";
    env = {{"MOWER_ONLINE", "maybe"}};
    auto online = ServiceSettings::Parse(ServicesJson(), "services.json", getenv, names);
    ASSERT_FALSE(online.Ok());
    EXPECT_NE(online.Message().find("environment MOWER_ONLINE: expected 0, 1, true or false"), std::string::npos) << online.Message();
}

TEST(ServiceSettings, ABrokenFieldIsNamed) {
    // Starts from the valid text each time and changes one field, so a failure can have only one
    // cause. Null removes the field, and a name that is not there yet is added, as with "adUnit".
    auto with = [](const char* field, nlohmann::json value) {
        auto j = nlohmann::json::parse(ServicesJson());
        if (value.is_null()) j.erase(field);
        else j[field] = value;
        return j.dump();
    };
    // The key cases cut this to 85 characters for a wrong length, or add "!" to get 86 with a
    // character that is not allowed.
    const std::string key = nlohmann::json::parse(ServicesJson())["sdkKey"];
    struct Case {
        std::string text;
        const char* expected;
    } cases[] = {
        {"{", "not valid JSON"},
        {"[]", "a JSON object"},
        {with("sdkKey", key.substr(0, 85)), "field \"sdkKey\": expected 86"},
        {with("sdkKey", key.substr(0, 85) + "!"), "field \"sdkKey\""},
        {with("interstitialAdUnitId", "12345"), "field \"interstitialAdUnitId\": expected 16 hexadecimal"},
        {with("rewardedAdUnitId", "0123456789abcdeg"), "field \"rewardedAdUnitId\""},
        {with("privacyPolicyUrl", "http://example.com/p"), "field \"privacyPolicyUrl\": expected an https://"},
        {with("applicationIdentifier", "com.x&rm"), "field \"applicationIdentifier\""},
        {with("networkReachable", "yes"), "field \"networkReachable\""},
        {with("sdkKey", nullptr), "field \"sdkKey\": missing"},
        {with("adUnit", "x"), "unknown field \"adUnit\""},
    };
    // Each message has to name the source passed as the second argument and what was wrong with
    // it.
    for (auto& c : cases) {
        auto r = ServiceSettings::Parse(c.text, "my-services.json");
        ASSERT_FALSE(r.Ok()) << c.expected;
        EXPECT_NE(r.Message().find("my-services.json"), std::string::npos) << r.Message();
        EXPECT_NE(r.Message().find(c.expected), std::string::npos) << r.Message();
        // The first 20 characters are searched for rather than the whole key, because the cases
        // use a shortened key and a message could quote just a part.
        EXPECT_EQ(r.Message().find(key.substr(0, 20)), std::string::npos) << r.Message();
    }
}

TEST(AdNetworkSettings, FileSettingsParseAndBadOnesAreNamed) {
    test::TempDir dir;
    const auto path = (dir.Path() / "ads.json").string();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before Load() reads it.
    std::ofstream(path) << R"({"fillRate": 0.25, "loadSeconds": [1, 3], "viewer": "close_early", "reward": {"label": "gems", "amount": 5}})";
    auto f = AdNetworkSettings::Load(path);
    ASSERT_TRUE(f.Ok()) << f.Message();
    EXPECT_FLOAT_EQ(f->fillRate, 0.25f);
    // The second number of loadSeconds is the longest load, so [1, 3] gives 3. A reversed pair
    // such as [3, 1] is refused below.
    EXPECT_FLOAT_EQ(f->maxLoadSeconds, 3);
    EXPECT_EQ(f->viewer, AdViewer::CloseEarly);
    EXPECT_EQ(f->rewardAmount, 5);

    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {R"({"fillRate": 1.5})", "field \"fillRate\": expected a number in 0..1"},
        {R"({"fillRate": "all"})", "field \"fillRate\": expected a number"},
        {R"({"loadSeconds": [3, 1]})", "field \"loadSeconds\""},
        {R"({"viewer": "bored"})", "field \"viewer\""},
        {R"({"consentDialogState": "maybe"})", "field \"consentDialogState\""},
        {R"({"networks": []})", "field \"networks\""},
        {R"({"networks": [{"name": "A", "revenue": [0.2, 0.1]}]})", "field \"networks[0]\""},
        {R"({"fill_rate": 1})", "unknown field \"fill_rate\""},
        // Amounts that would overflow what they are reported as.
        {R"({"networks": [{"name": "A", "revenue": [0, 1e308]}]})", "field \"networks[0]\""},
        {R"({"networks": [{"name": "A", "revenue": [-1, 0.1]}]})", "field \"networks[0]\""},
        {R"({"reward": {"label": "coins", "amount": -5}})", "field \"reward\""},
        {R"({"reward": {"label": "coins", "amount": 3000000000}})", "field \"reward\""},
        {R"({"reward": {"label": "coins", "amount": 2.5}})", "field \"reward\""},
    };
    // One wrong value fails the whole parse. For a list the message gives the index as well, as in
    // networks[0].
    for (auto& c : cases) {
        auto r = AdNetworkSettings::Parse(c.text, "my-ads.json");
        ASSERT_FALSE(r.Ok()) << c.expected;
        EXPECT_NE(r.Message().find("my-ads.json: "), std::string::npos) << r.Message();
        EXPECT_NE(r.Message().find(c.expected), std::string::npos) << r.Message();
    }
    // Limits are told in digits a person reads.
    auto range = AdNetworkSettings::Parse(R"({"clickRate": 1e300})", "my-ads.json");
    ASSERT_FALSE(range.Ok());
    // A number the size of 1e300 written out in full takes about 300 digits, so a message under
    // 120 characters cannot contain one.
    EXPECT_LT(range.Message().size(), 120u) << range.Message();
    auto missing = AdNetworkSettings::Load((dir.Path() / "none.json").string());
    ASSERT_FALSE(missing.Ok());
    // Only the end of the path is compared, since the temporary folder differs from run to run.
    EXPECT_NE(missing.Message().find("none.json: cannot be read"), std::string::npos);
}

// --- browser -------------------------------------------------------------------------------

TEST(Browser, OnlyHttpsAndMarketAddressesAreOpened) {
    // The scheme may be in either case, and https needs a host right after the two slashes. Blanks
    // and line breaks are refused anywhere, and a leading hyphen fails because the address must
    // start with its scheme.
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://grassroad.example/privacy", true},
        {"HTTPS://grassroad.example/", true},
        {"market://details?id=com.grassroad.game", true},
        {"http://grassroad.example/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-https://x", false},
        {"https://", false},
        {"https:///path", false},
        {"https://a b", false},
        {"https://a\nb", false},
        {"", false},
        {"mailto:x@y", false},
    };
    for (auto& c : cases) EXPECT_EQ(BrowserOpener::CheckUrl(c.url).Ok(), c.ok) << c.url;
    // Every character here is allowed, so it is the length of 3010 that gets the address refused.
    EXPECT_FALSE(BrowserOpener::CheckUrl("https://x/" + std::string(3000, 'a')).Ok());
}

// The opener is a script that writes its arguments, one a line, to a file. Shell characters
// in the address reach it as one plain argument and nothing runs them.
TEST(Browser, TheOpenerGetsTheAddressAsOneArgumentWithoutAShell) {
    test::TempDir dir;
    const auto script = dir.Path() / "opener";
    const auto out = dir.Path() / "args.txt";
    const auto pwned = dir.Path() / "pwned";
    {
        std::ofstream s(script);
        // The arguments go to a temporary name that is then renamed, so as soon as args.txt exists
        // it is complete and the wait below cannot read half of it.
        s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out.string() << ".tmp'\n"
          << "mv '" << out.string() << ".tmp' '" << out.string() << "'\n";
    }
    // A newly written file has no execute permission, and without it the opener could not be
    // started.
    chmod(script.c_str(), 0755);
    // ${IFS} stands in for the blanks that CheckUrl refuses. A shell given this text would run
    // touch and create the file pwned, which the last check would notice.
    const std::string url = "https://x.example/a;touch${IFS}" + pwned.string() + "$(touch${IFS}" + pwned.string() + ")`id`&b=|";
    SystemBrowser browser(/*headless*/ false, script.string());
    auto r = browser.OpenUrl(url);
    ASSERT_TRUE(r.Ok()) << r.Message();
    // The opener runs as a separate process, so its file may appear after OpenUrl returns. The
    // wait is at most 200 times 10 ms, or 2 s.
    for (int i = 0; i < 200 && !std::filesystem::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto args = ReadLines(out);
    // One line means one argument: an address split at a special character would give more.
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(args[0], url);
    EXPECT_FALSE(std::filesystem::exists(pwned));

    // A refused address never starts the opener; a missing opener is an error, not a crash.
    std::filesystem::remove(out);
    EXPECT_FALSE(browser.OpenUrl("file:///etc/passwd").Ok());
    // Something that must not happen cannot be waited for, so an opener started by mistake gets 50
    // ms to write its file.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(std::filesystem::exists(out));
    // The failure to start has to come back from OpenUrl itself, so the caller can tell it from an
    // address that was opened.
    SystemBrowser missing(false, (dir.Path() / "no-such-opener").string());
    auto m = missing.OpenUrl("https://x.example/");
    ASSERT_FALSE(m.Ok());
    EXPECT_NE(m.Message().find("cannot start"), std::string::npos) << m.Message();
}

TEST(Browser, HeadlessRunsLogTheAddressInstead) {
    test::TempDir dir;
    std::vector<std::string> lines;
    Log::SetObserver([&](LogLevel, std::string_view s) { lines.emplace_back(s); });
    // The opener's path does not exist, so a result of Ok shows that a headless run does not try
    // to start it.
    SystemBrowser browser(/*headless*/ true, (dir.Path() / "no-such-opener").string());
    EXPECT_TRUE(browser.OpenUrl("market://details?id=com.grassroad.game").Ok());
    // The observer writes to the local lines and is taken off before the checks, so nothing logged
    // later can reach it.
    Log::SetObserver({});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("market://details?id=com.grassroad.game"), std::string::npos);
}

}  // namespace
}  // namespace gr
