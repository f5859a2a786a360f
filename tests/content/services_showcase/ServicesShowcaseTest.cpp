/*
 * Checks the synthesized sounds as raw samples, then the services showcase scene in two ways:
 * stepped inside the test process, and run as the built program. The in-process test starts the
 * global services, steps a world until a reward arrives, and reads the analytics log after
 * shutdown. The program tests compare the output and logs of two runs with one seed, and the exit
 * code for a broken ads file. Each test that writes data uses its own temporary directory, so no
 * saved state passes between runs.
 */
#include "content/Content.h"
#include "content/ServiceData.h"
#include "content/services_showcase/ServicesShowcase.h"
#include "content/sounds/GameSounds.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/RunReport.h"
#include "engine/services/Services.h"
#include "engine/services/SimulatedAdNetwork.h"
#include "support/Fixture.h"
#include "support/Program.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace gr {
namespace {

TEST(GameSounds, EveryClipIsShortAudibleAndFreeOfClicksAtItsEnds) {
    for (const auto& name : content::SoundNames()) {
        const auto s = content::SynthesizeSound(name);
        ASSERT_FALSE(s.empty()) << name;
        // Two seconds' worth of samples at most.
        EXPECT_LE(s.size(), static_cast<std::size_t>(2 * content::kSoundRate)) << name;
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.3f) << name;
        EXPECT_LE(peak, 1.0f) << name;
        // Looping clips are listed by name: a new one missing here would be held to the
        // near-silent ends of a one-shot.
        const bool loop = name == "saw_loop" || name == "engine_hum";
        if (loop) {
            // A loop's seam jumps no more than the sound does from one sample to the next.
            float step = 0;
            // The largest jump between neighbouring samples sets the limit for the seam. With a
            // largest step of 0.05, ends of 0.30 and 0.27 pass, and ends of 0.30 and 0.20 do not.
            for (std::size_t i = 1; i < s.size(); ++i) step = std::max(step, std::abs(s[i] - s[i - 1]));
            EXPECT_LE(std::abs(s.front() - s.back()), step) << name;
        } else {
            EXPECT_LT(std::max(std::abs(s.front()), std::abs(s.back())), 0.02f) << name;  // no click
        }
    }
    World w;
    content::SynthesizeSounds(w);
    // The second call must add nothing: the clip count below still has to equal the number of
    // names.
    content::SynthesizeSounds(w);
    EXPECT_EQ(w.Assets().FindAll<AudioClip>().size(), content::SoundNames().size());
    EXPECT_EQ(content::FindSound(w, "coin_2")->Frequency(), content::kSoundRate);
}

using ServicesShowcase = test::Fixture;

TEST_F(ServicesShowcase, ShowsAdCardsAndPlaysSounds) {
    test::TempDir dir;
    // The data path is set before the services start, and the analytics log is later read back
    // from this directory.
    Application::SetDataPath(dir.Str());
    Application::SetHeadless(true);
    Services::Start(*content::LoadServiceSettings(), *content::LoadAdNetworkSettings());
    content::RegisterContent();
    {
        // The inner scope destroys the world before the services are shut down.
        World world;
        ASSERT_NE(world.LoadScene("services-showcase"), nullptr);
        test::Step(world);
        auto* showcase = world.FindObjectOfType<content::ServicesShowcase>();
        ASSERT_NE(showcase, nullptr);
        auto* net = dynamic_cast<SimulatedAdNetwork*>(&Services::Ads());
        ASSERT_NE(net, nullptr);
        int cardFrames = 0, soundFrames = 0;
        bool scaledTimeStood = false;
        // The loop stops at the first reward, which is why exactly one is expected below; 3600
        // frames is the limit if none comes.
        for (int frame = 0; frame < 60 * 60 && showcase->Rewards() == 0; ++frame) {
            const double before = world.GetTime().time;
            test::Step(world);
            if (net->Overlay()) {
                ++cardFrames;
                // Exact equality is meant: scaled time that did not advance over a step keeps the
                // identical value. One such frame under a card is enough.
                if (world.GetTime().time == before) scaledTimeStood = true;
            }
            // This counts frames with a one-shot sounding, not sounds, so a long clip adds many.
            if (world.System<AudioSystem>().ActiveOneShots() > 0) ++soundFrames;
        }
        EXPECT_GT(showcase->AdsShown(), 1);
        EXPECT_EQ(showcase->Rewards(), 1);
        EXPECT_GT(cardFrames, 60);
        EXPECT_TRUE(scaledTimeStood) << "the game stands still under the card";
        EXPECT_GT(soundFrames, 60);
        EXPECT_GT(showcase->SoundsPlayed(), 10);
    }
    Services::Shutdown();
    std::ifstream in(dir.Path() / "analytics.jsonl");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    // The pattern ends at the opening quote of the result, so an ad watch with whatever outcome
    // matches.
    EXPECT_NE(all.find(R"("name":"video_ads_watch","params":{"ad_type":"rewarded","placement":"showcase","result":")"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find(R"("service":"purchase")"), std::string::npos);
    EXPECT_EQ(all.find(Services::Settings().sdkKey), std::string::npos);
}

// Returns standard output only; error output is dropped and the exit status ignored. A failed
// popen gives an empty string, which the caller's searches for progress lines then reject.
std::string RunGame(const std::string& args) {
    std::string out;
    FILE* p = popen((std::string(GRASSROAD_BINARY) + " " + args + " 2>/dev/null").c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    pclose(p);
    return out;
}

TEST_F(ServicesShowcase, AHeadlessRunIsTheSameRunUnderTheSameSeed) {
    // Separate directories keep the second run from finding data the first one left behind.
    test::TempDir a, b;
    const std::string args = "--headless --scene services-showcase --seconds 20 --seed 11 --data-dir ";
    const std::string first = RunGame(args + a.Str());
    const std::string second = RunGame(args + b.Str());
    EXPECT_NE(first.find("progress: ad card shown: interstitial"), std::string::npos) << first;
    EXPECT_NE(first.find("progress: reward received"), std::string::npos) << first;
    EXPECT_NE(first.find("ads_shown="), std::string::npos) << first;
    EXPECT_EQ(first, second);
    std::ifstream fa(a.Path() / "analytics.jsonl"), fb(b.Path() / "analytics.jsonl");
    const std::string la((std::istreambuf_iterator<char>(fa)), {}), lb((std::istreambuf_iterator<char>(fb)), {});
    // Two logs that could not be opened would both read as empty and compare equal, so this check
    // gives the next one its meaning.
    EXPECT_FALSE(la.empty());
    EXPECT_EQ(la, lb);
}

TEST_F(ServicesShowcase, ABrokenAdsFileStopsStartUpNamingTheField) {
    test::TempDir dir;
    const auto ads = (dir.Path() / "ads.json").string();
    std::ofstream(ads) << R"({"fillRate": 0.5, "viewer": "sometimes"})";
    const test::ProgramRun run = test::RunProgram("--headless --frames 2 --data-dir " + dir.Str() + " --ads " + ads);
    // Tells a program that could not be launched from one that ran and refused the file.
    ASSERT_TRUE(run.started);
    const std::string& out = run.output;
    // A broken --ads file is bad input named on the command line, as a broken --replay is.
    EXPECT_EQ(run.exitCode, 2) << out;
    // The message has to give the path as typed on the command line, followed directly by the
    // field.
    EXPECT_NE(out.find(ads + ": field \"viewer\""), std::string::npos) << out;
}

}  // namespace
}  // namespace gr
