/*
 * Checks audio from WAV bytes up to the rendered mix. The clip tests encode and decode in memory.
 * The playback tests attach a generated tone to an AudioSource, advance the World with test::Step
 * and compare the source's state with AudioSystem's voice counts, often just before and just after
 * the computed end of the sound. The loopback tests measure the loudness of the output instead.
 * The choice of device comes before the World is built, because it has to be in place when the
 * audio system opens one.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "support/Fixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace gr {
namespace {

// The length is cut to whole samples: 0.5 s at 22050 Hz gives 11025. A peak of 0.5 means an RMS of
// about 0.35 at full volume.
std::vector<float> Sine(float seconds, float hz = 440, int rate = 22050) {
    std::vector<float> s(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(2 * std::numbers::pi_v<float> * hz * i / rate);
    return s;
}

// The world's assets own the clip, so callers free nothing and must not use the pointer after the
// World is gone.
AudioClip* MakeClip(World& w, const std::string& name, float seconds) {
    auto* clip = w.Assets().Create<AudioClip>(name);
    auto s = Sine(seconds);
    clip->SetSamples(s, 22050);
    return clip;
}

TEST(AudioClip, WavRoundTripAndDecoding) {
    World w;
    AudioClip a;
    std::vector<std::int16_t> pcm = {0, 1000, -1000, 32767, -32768, 5};
    a.SetSamples(pcm, 2, 44100);
    AudioClip b;
    auto bytes = a.EncodeWav();
    ASSERT_TRUE(b.LoadWav(bytes).Ok());
    EXPECT_EQ(b.Samples(), pcm);
    EXPECT_EQ(b.Channels(), 2);
    EXPECT_EQ(b.Frequency(), 44100);
    EXPECT_EQ(b.SampleFrames(), 3);

    // An 8-bit file with an odd-sized extra chunk before the data (chunks are padded to even).
    std::vector<std::uint8_t> wav8 = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
                                      'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0, 0x40, 0x1F, 0, 0,
                                      0x40, 0x1F, 0, 0, 1, 0, 8, 0,
                                      'L', 'I', 'S', 'T', 1, 0, 0, 0, 'x', 0,
                                      'd', 'a', 't', 'a', 3, 0, 0, 0, 128, 255, 0};
    // b still holds the stereo clip, so the load must replace its samples and rate. The RIFF size
    // of 0 is accepted. LIST declares 1 byte, and the reader must skip 'x' and the pad byte to
    // land on the data chunk.
    ASSERT_TRUE(b.LoadWav(wav8).Ok());
    // 8-bit WAV samples are unsigned with silence at 128, so each becomes (value - 128) << 8: 128
    // gives 0, 255 gives 32512, 0 gives -32768.
    EXPECT_EQ(b.Samples(), (std::vector<std::int16_t>{0, 127 << 8, -128 << 8}));
    EXPECT_EQ(b.Frequency(), 8000);
}

TEST(AudioClip, BrokenWavSaysWhatIsWrongAndKeepsTheClip) {
    AudioClip good;
    good.SetSamples(Sine(0.1f), 22050);
    const auto valid = good.EncodeWav();
    // Copies the valid file with one header byte changed. Offset 20 is the low byte of the format
    // tag, 22 of the channel count and 24 of the sample rate.
    auto with = [&](std::size_t at, std::uint8_t v) {
        auto b = valid;
        b[at] = v;
        return b;
    };
    // A null message marks bytes that must still load. Of the two cuts, 36 bytes hold the RIFF
    // header (12) and the whole fmt chunk (24), while 24 bytes end 4 bytes into the 16-byte fmt
    // body.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"empty", {}, "not a WAV file"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a WAV file"},
        {"three channels", with(22, 3), "3 channels"},
        {"adpcm", with(20, 2), "not supported"},
        {"rate 100", with(24, 100) /* 0x5622 -> 0x5664, still ok */, nullptr},
        {"header only", std::vector<std::uint8_t>(valid.begin(), valid.begin() + 36), "no data chunk"},
        {"fmt cut", std::vector<std::uint8_t>(valid.begin(), valid.begin() + 24), "past the end"},
    };
    for (auto& c : cases) {
        AudioClip clip;
        // Known samples go in first, so a failed load that cleared the clip would show below.
        clip.SetSamples(std::vector<std::int16_t>{1, 2, 3}, 1, 22050);
        auto r = clip.LoadWav(c.bytes);
        if (!c.message) {
            EXPECT_TRUE(r.Ok()) << c.what;
            continue;
        }
        ASSERT_FALSE(r.Ok()) << c.what;
        EXPECT_NE(r.Message().find(c.message), std::string::npos) << c.what << ": " << r.Message();
        EXPECT_EQ(clip.Samples().size(), 3u) << c.what;
    }
}

// ctest runs with OpenAL's null output: sources really play on a device, into nothing.
TEST(AudioSource, PlaysOnTheNullDeviceWithOverlappingOneShots) {
    World w;
    auto& audio = w.System<AudioSystem>();
    ASSERT_TRUE(audio.HasDevice());
    AudioClip* clip = MakeClip(w, "tone", 0.5f);
    AudioClip* pop = MakeClip(w, "pop", 0.2f);
    Node* n = w.CreateNode("speaker");
    auto* src = n->AddComponent<AudioSource>();
    src->SetClip(clip);
    src->Play();
    src->PlayOneShot(pop);
    src->PlayOneShot(pop, 0.5f);
    EXPECT_TRUE(src->isPlaying());
    // One voice for the clip and one for each one-shot: the second pop does not replace the first.
    EXPECT_EQ(audio.PlayingVoices(), 3);
    EXPECT_EQ(audio.ActiveOneShots(), 2);

    test::Step(w, 15, 1.0f / 60);  // 0.25 s: one-shots over, the clip goes on
    EXPECT_EQ(audio.ActiveOneShots(), 0);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(audio.PlayingVoices(), 1);
    test::Step(w, 16, 1.0f / 60);  // past 0.5 s
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(audio.PlayingVoices(), 0);

    // A loop plays until stopped, and stopping also ends the one-shots.
    src->SetLoop(true);
    src->Play();
    src->PlayOneShot(pop);
    test::Step(w, 120);
    EXPECT_TRUE(src->isPlaying());
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(audio.PlayingVoices(), 0);

    // Pitch 2 plays the clip in half the time; the time scale does not stop sound.
    src->SetLoop(false);
    src->SetPitch(2);
    w.GetTime().timeScale = 0;
    src->Play();
    // 0.5 s at pitch 2 lasts 0.25 s, or 15 steps of 1/60 s, so the checks fall at 14 and 16 steps.
    test::Step(w, 14);
    EXPECT_TRUE(src->isPlaying());
    test::Step(w, 2);
    EXPECT_FALSE(src->isPlaying());
}

TEST(AudioSource, LoopSwitchedOffFinishesItsPassAndPitchChangesTheRest) {
    World w;
    AudioClip* clip = MakeClip(w, "tone", 1.0f);
    auto* src = w.CreateNode("s")->AddComponent<AudioSource>();
    src->SetClip(clip);
    src->SetLoop(true);
    src->Play();
    test::Step(w, 90);  // 1.5 s: in the second pass
    src->SetLoop(false);
    // 119 steps are 1.983 s, or 0.983 s into the second pass; the 2 steps after that reach 2.017
    // s, past its end.
    test::Step(w, 29);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->PlaybackTime(), 0.98f, 0.02f);
    test::Step(w, 2);
    EXPECT_FALSE(src->isPlaying()) << "ends with the pass it was in, at 2 s";

    // Half the clip at pitch 1, then pitch 0.5: the other half takes 1 s.
    src->Play();
    // 30 steps use up 0.5 s of the clip. The rest needs 60 steps at half speed, so the source
    // still plays after 58 and is done after 61.
    test::Step(w, 30);
    src->SetPitch(0.5f);
    test::Step(w, 58);
    EXPECT_TRUE(src->isPlaying());
    test::Step(w, 3);
    EXPECT_FALSE(src->isPlaying());
}

TEST(AudioSource, PlayOnAwakeStartsOnActivationAndDeactivationStops) {
    World w;
    AudioClip* clip = MakeClip(w, "hum", 1.0f);
    // The clip is set inside the callback so that it is in place when the finished node is
    // activated; nothing here calls Play.
    Node* n = w.Construct("engine", [&](Node& root) {
        auto* s = root.AddComponent<AudioSource>();
        s->SetClip(clip);
        s->SetLoop(true);
    });
    auto* src = n->GetComponent<AudioSource>();
    EXPECT_TRUE(src->isPlaying());
    n->SetActive(false);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(w.System<AudioSystem>().PlayingVoices(), 0);
    src->Play();  // refused while inactive
    EXPECT_FALSE(src->isPlaying());
    n->SetActive(true);
    EXPECT_TRUE(src->isPlaying());

    src->PlayOnAwake = false;
    n->SetActive(false);
    n->SetActive(true);
    EXPECT_FALSE(src->isPlaying());

    // Destroying the clip while it plays stops the source at the next sync.
    src->Play();
    // The source loops, so it would not end by itself within this one step.
    w.Assets().Destroy(clip);
    test::Step(w);
    EXPECT_FALSE(src->isPlaying());
}

// Renders through a loopback device and measures what a listener would hear.
class LoopbackAudio : public test::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        AudioDevice::UseLoopbackForTesting(true);
    }
    // The mixer fades gain changes in over a short while: that part is rendered and dropped.
    static float Rms() {
        // Both calls fill the same buffer, so only the second block of 4096 values is measured.
        // Rendering moves playback on, so two readings cover different parts of the tone.
        std::vector<float> buf(2 * 2048);
        AudioDevice::RenderLoopback(buf);
        AudioDevice::RenderLoopback(buf);
        double sum = 0;
        for (float v : buf) sum += double(v) * v;
        return static_cast<float>(std::sqrt(sum / buf.size()));
    }
};

TEST_F(LoopbackAudio, MasterVolumeIsTheToggleTimesNoMutingWindow) {
    World w;
    auto& audio = w.System<AudioSystem>();
    ASSERT_TRUE(AudioDevice::IsLoopback());
    AudioClip* clip = MakeClip(w, "tone", 2.0f);
    Node* n = w.CreateNode("music");
    auto* music = n->AddComponent<AudioSource>();
    music->SetClip(clip);
    music->SetLoop(true);
    auto* ui = w.CreateNode("ui")->AddComponent<AudioSource>();
    ui->SetClip(clip);
    ui->SetLoop(true);
    ui->IgnoreMasterVolume = true;
    // The master volume does not reach this source, so volume 0 keeps it out of the readings until
    // the last check.
    ui->SetVolume(0);
    music->Play();
    ui->Play();
    test::Step(w);
    const float full = Rms();
    EXPECT_GT(full, 0.05f);

    // Only the addresses matter, as keys. Adding a key twice must count once: after A, B, A,
    // removing A and B once each restores the sound, where a plain counter would still stand at 1.
    int windowA = 0, windowB = 0;
    struct Step {
        const char* what;
        std::function<void()> act;
        bool audible;
    } steps[] = {
        {"window A opens", [&] { audio.AddMuter(&windowA); }, false},
        {"window B opens", [&] { audio.AddMuter(&windowB); }, false},
        {"A mutes twice", [&] { audio.AddMuter(&windowA); }, false},
        {"A closes", [&] { audio.RemoveMuter(&windowA); }, false},
        {"B closes", [&] { audio.RemoveMuter(&windowB); }, true},
        {"toggle off", [&] { audio.SetSoundOn(false); }, false},
        {"window while off", [&] { audio.AddMuter(&windowA); audio.RemoveMuter(&windowA); }, false},
        {"toggle on", [&] { audio.SetSoundOn(true); }, true},
    };
    for (auto& s : steps) {
        s.act();
        test::Step(w);
        EXPECT_EQ(audio.MasterVolume(), s.audible ? 1.0f : 0.0f) << s.what;
        const float rms = Rms();
        if (s.audible) EXPECT_NEAR(rms, full, full * 0.2f) << s.what;
        else EXPECT_LT(rms, 0.002f) << s.what;
    }

    // A source that ignores the master volume is heard while everything else is muted.
    audio.SetSoundOn(false);
    ui->SetVolume(1);
    test::Step(w);
    EXPECT_GT(Rms(), 0.05f);
}

TEST_F(LoopbackAudio, SpatialSourcesFadeWithDistanceAndFlatOnesDoNot) {
    World w;
    AudioClip* clip = MakeClip(w, "tone", 2.0f);
    w.CreateNode("camera")->AddComponent<AudioListener>();
    Node* n = w.CreateNode("truck");
    auto* src = n->AddComponent<AudioSource>();
    src->SetClip(clip);
    src->SetLoop(true);
    src->Spatial = true;
    src->Play();
    // Each call sets both flag and position, so no reading relies on the one before. The last
    // check needs this, as C++ leaves the order of its two calls open.
    auto heardAt = [&](Vector3 p, bool spatial) {
        src->Spatial = spatial;
        n->SetPosition(p);
        test::Step(w);
        return Rms();
    };
    const float near = heardAt({0, 0, 1}, true);
    const float far = heardAt({0, 0, 40}, true);
    EXPECT_GT(near, 0.02f);
    EXPECT_LT(far, near * 0.1f);
    EXPECT_NEAR(heardAt({0, 0, 40}, false), heardAt({0, 0, 1}, false), 0.01f);
}

TEST(AudioSource, NoDeviceMeansNoSoundButTheGameGoesOn) {
    std::vector<std::string> warnings;
    // The observer refers to the local vector, so it is removed before the vector dies. It stays
    // on until the World is destroyed, so warnings from shutdown count too.
    Log::SetObserver([&](LogLevel l, std::string_view line) {
        if (l == LogLevel::Warning) warnings.emplace_back(line);
    });
    AudioDevice::FailNextOpenForTesting(true);
    {
        World w;
        auto& audio = w.System<AudioSystem>();
        EXPECT_FALSE(audio.HasDevice());
        AudioClip* clip = MakeClip(w, "tone", 0.5f);
        auto* src = w.CreateNode("s")->AddComponent<AudioSource>();
        src->SetClip(clip);
        src->Play();
        src->PlayOneShot(clip);
        EXPECT_TRUE(src->isPlaying());
        // 40 steps are 0.667 s, longer than the clip: without a device the source still keeps time
        // and ends by itself.
        test::Step(w, 40);
        EXPECT_FALSE(src->isPlaying());
        EXPECT_EQ(audio.PlayingVoices(), 0);
    }
    Log::SetObserver({});
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("without sound"), std::string::npos);
}

}  // namespace
}  // namespace gr
