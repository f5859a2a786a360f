// Sound-clip sets and the handlers that play them: pick order and volumes, one-shots on their
// channels, and looped sounds whose volume the owner sets.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/Node.h"
#include "game/core/GameEvent.h"
#include "game/core/Singleton.h"
#include "game/player/CharacterControll.h"
#include "game/ui/AudioClipsData.h"
#include "game/ui/LevelSoundsHandler.h"
#include "game/ui/LoopSoundHandler.h"
#include "game/ui/UIFPSCount.h"
#include "engine/input/Input.h"
#include "engine/storage/StoredSettings.h"
#include "support/Fixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gr::test {
namespace {

// Checks how sound sets pick clips and volumes, and how the handlers turn channel events, a fade
// switch or a given volume into playback. Clip and Set build the sounds in memory inside the
// world's assets, so a clip's name tells which variant came out. The tests that look at playback
// hand `played` to the AudioSystem, run the handler, read the entries and then detach the list.
// The last test follows the sound switch instead, through StoredSettings and the static Audio
// state, which both live outside the World.
class SoundsTest : public Fixture {
protected:

    AudioClip* Clip(const std::string& name) {
        auto* c = world.Assets().Create<AudioClip>(name);
        c->SetSamples(std::vector<float>(2205, 0.1f), 22050);
        return c;
    }
    // Keeps the clips in the order of the names, which an in-turn set follows when picking. Volume
    // and random range stay at their defaults unless the test sets them.
    AudioClipsData* Set(const std::string& name, std::vector<std::string> clips, bool randomly = false) {
        auto* set = world.Assets().Create<AudioClipsData>(name);
        set->_randomly = randomly;
        for (auto& c : clips) set->_audioClips.emplace_back(Clip(c));
        return set;
    }
    // Declared before the world so that it is destroyed after it: a failed ASSERT leaves a test
    // early, with the AudioSystem still recording into this list.
    std::vector<PlayedSound> played;
    World world;
};

TEST_F(SoundsTest, ASetInTurnStartsWithTheSecondVariantAndWraps) {
    AudioClipsData* set = Set("abc", {"A", "B", "C"});
    std::string order;
    float v = 0;
    // The five picks are indexes 1, 2, 0, 1, 2, so the last clip is followed by the first.
    for (int i = 0; i < 5; ++i) order += set->GetClipWithVolume(v)->Name();
    EXPECT_EQ(order, "BCABC");
    AudioClipsData* one = Set("one", {"only"}, true);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(one->GetClipWithVolume(v)->Name(), "only");
}

TEST_F(SoundsTest, VolumesSpreadAroundTheBaseAndStayWithinFullScale) {
    struct Case {
        float base, lo, hi, min, max;
    };
    // The random offset is added to the base and the sum is held within 0 to 1: 0.95 plus up to
    // 0.3 could reach 1.25 but stops at 1, and 0.05 less up to 0.3 could fall to -0.25 but stops
    // at 0.
    const Case cases[] = {{0.8f, -0.1f, 0.1f, 0.7f, 0.9f}, {0.95f, 0.0f, 0.3f, 0.95f, 1.0f}, {0.05f, -0.3f, 0.0f, 0.0f, 0.05f}};
    for (const Case& c : cases) {
        AudioClipsData* set = Set("s" + std::to_string(c.base), {"x" + std::to_string(c.base)}, true);
        set->_volume = c.base;
        set->_randomMinRange = c.lo;
        set->_randomMaxRange = c.hi;
        auto* source = world.CreateNode("src")->AddComponent<AudioSource>();
        // The offsets are random, so many draws are held against the bounds; the 1e-6 allows for
        // float rounding.
        for (int i = 0; i < 200; ++i) {
            // Starts below the lowest minimum, so a call that left v unwritten would fail the
            // first bound.
            float v = -1;
            ASSERT_NE(set->GetClipWithVolume(v), nullptr);
            EXPECT_GE(v, c.min - 1e-6f);
            EXPECT_LE(v, c.max + 1e-6f);
            // The second way to draw puts the volume on the source instead of in an out parameter,
            // and has to obey the same limits.
            set->GetClip(*source);
            EXPECT_GE(source->Volume(), c.min - 1e-6f);
            EXPECT_LE(source->Volume(), c.max + 1e-6f);
        }
    }
}

TEST_F(SoundsTest, AnEmptySetPlaysNothingAndLeavesTheSourceAlone) {
    AudioClipsData* empty = Set("empty", {});
    auto* source = world.CreateNode("src")->AddComponent<AudioSource>();
    source->SetVolume(0.3f);
    EXPECT_EQ(empty->GetClip(*source), nullptr);
    EXPECT_FLOAT_EQ(source->Volume(), 0.3f);
    // Starts at 1 so that the 0 checked below shows the call wrote it, unlike GetClip, which
    // leaves the source's 0.3 in place.
    float v = 1;
    EXPECT_EQ(empty->GetClipWithVolume(v), nullptr);
    EXPECT_EQ(v, 0.0f);
}

TEST_F(SoundsTest, OneShotsPlayOnTheCharactersSourceForEachBoundChannel) {
    Node* character = world.CreateNode("Character");
    auto* cc = character->AddComponent<CharacterControll>();
    // The handler is never given a source by the test; it has to end up with this one from the
    // character.
    cc->AudioSource = Ref<AudioSource>(character->AddComponent<AudioSource>());
    auto* coins = world.Assets().Create<VoidEvent>("coins");
    auto* done = world.Assets().Create<VoidEvent>("done");
    auto* silent = world.Assets().Create<VoidEvent>("silent");
    AudioClipsData* coinSet = Set("coinSet", {"coin"});
    coinSet->_volume = 0.6f;
    AudioClipsData* doneSet = Set("doneSet", {"fanfare"});

    auto* h = world.CreateNode("LevelSounds")->AddComponent<LevelSoundsHandler>();
    h->audioItems = {{Ref<VoidEvent>(coins), Ref<AudioClipsData>(coinSet)},
                     {Ref<VoidEvent>(done), Ref<AudioClipsData>(doneSet)},
                     {Ref<VoidEvent>(), Ref<AudioClipsData>(doneSet)},      // no channel: skipped
                     {Ref<VoidEvent>(silent), Ref<AudioClipsData>()}};       // nothing to play: skipped
    world.System<AudioSystem>().RecordInto(&played);
    // This frame has to come before the events are raised: by its end the handler has its source
    // and answers its channels.
    Step(world);
    EXPECT_EQ(h->Source(), cc->AudioSource.Get());
    coins->Raise();
    done->Raise();
    coins->Raise();
    silent->Raise();
    // Four raises give three sounds, because the silent channel has no set.
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[0].clip, "coin");
    EXPECT_TRUE(played[0].oneShot);
    EXPECT_NEAR(played[0].volume, 0.6f, 1e-6f);
    EXPECT_EQ(played[1].clip, "fanfare");
    EXPECT_EQ(played[2].clip, "coin");

    // Its listeners answer only while its node is active.
    h->GetNode()->SetActive(false);
    // Raised while the node is off, this coin is dropped and not kept for later: 3 sounds before,
    // 0 here and 1 after switching on make 4.
    coins->Raise();
    h->GetNode()->SetActive(true);
    coins->Raise();
    EXPECT_EQ(played.size(), 4u);
    world.System<AudioSystem>().RecordInto(nullptr);
}

TEST_F(SoundsTest, ALoopedSoundPlaysItsSetAndClampsTheVolumeItIsGiven) {
    AudioClipsData* hum = Set("hum", {"engine"});
    Node* car = world.CreateNode("car");
    auto* source = car->AddComponent<AudioSource>();
    auto* looped = car->AddComponent<LoopedSoundVolumeHandler>();
    looped->clipsData = Ref<AudioClipsData>(hum);
    world.System<AudioSystem>().RecordInto(&played);
    // Starts the clip as the source's own looping sound, not as a one-shot, so later volume
    // changes on the source reach it.
    looped->Initialize();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].clip, "engine");
    EXPECT_FALSE(played[0].oneShot);
    EXPECT_TRUE(source->Loop());
    EXPECT_TRUE(source->isPlaying());
    for (auto [asked, heard] : {std::pair{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}}) {
        looped->SetVolume(asked);
        EXPECT_FLOAT_EQ(source->Volume(), heard) << asked;
    }
    world.System<AudioSystem>().RecordInto(nullptr);
}

TEST_F(SoundsTest, ALoopFadesInWithinAFrameAndOutByASixthAFrame) {
    AudioClipsData* saw = Set("saw", {"saw_loop"});
    saw->_volume = 0.5f;
    Node* n = world.CreateNode("loop");
    // The node stays off while its components are set up, so that switching it on starts the loop
    // with the set and switch already in place.
    n->SetActive(false);
    auto* source = n->AddComponent<AudioSource>();
    source->PlayOnAwake = false;
    source->SetLoop(true);
    auto* loop = n->AddComponent<LoopSoundHandler>();
    loop->_idleSound = Ref<AudioClipsData>(saw);
    loop->SwitchOn = false;
    n->SetActive(true);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->Volume(), 0.0f);
    loop->SwitchOn = true;
    // One frame is enough for the full fade in; the source then gets the level times the set's
    // volume, 1 × 0.5.
    Step(world, 1, 1.0f / 60);
    EXPECT_FLOAT_EQ(loop->_volume, 1.0f);
    EXPECT_FLOAT_EQ(source->Volume(), 0.5f);
    // At 60 frames a second each frame keeps five sixths of the level: 16 % after 10 frames.
    loop->SwitchOn = false;
    Step(world, 10, 1.0f / 60);
    EXPECT_NEAR(loop->_volume, std::pow(5.0f / 6.0f, 10.0f), 1e-3f);
    // The set's volume still scales the faded level: 0.5 × 0.16 is about 0.08.
    EXPECT_NEAR(source->Volume(), 0.5f * loop->_volume, 1e-4f);
    EXPECT_TRUE(source->isPlaying()) << "the loop keeps playing while faded out";
    // Enabling again starts silent.
    n->SetActive(false);
    // About 0.16 of the level was left before switching off, so the 0 below shows a reset and not
    // a leftover.
    n->SetActive(true);
    EXPECT_EQ(loop->_volume, 0.0f);
}

// The player's sound toggle is kept in the store and comes back at the next start; a window that
// mutes while open never turns it on or off.
TEST_F(SoundsTest, TheSoundToggleSurvivesARestartAndWindowsMuteOnTopOfIt) {
    TempDir dir;
    ASSERT_TRUE(StoredSettings::Open(dir.Str()));
    Audio::SetSoundOn(true);
    // Called once for each simulated start, so the second handler has only the store to learn the
    // earlier choices from.
    auto settingsCorner = [&] {
        Node* n = world.CreateNode("Settings");
        Node* fps = world.CreateNode("FrameRate", n);
        Node* mark = world.CreateNode("Off", n);
        auto* h = n->AddComponent<UISetingsHandler>();
        h->_fpsDisplay = Ref<Node>(fps);
        h->_soundOffMark = Ref<Node>(mark);
        return h;
    };
    UISetingsHandler* h = settingsCorner();
    Step(world);
    EXPECT_TRUE(Audio::SoundOn());
    EXPECT_FALSE(h->_fpsDisplay->ActiveSelf());
    SyntheticInput keys(world.GetInput());
    keys.KeyDown(Key::M);
    keys.KeyDown(Key::F);
    Step(world);
    EXPECT_FALSE(Audio::SoundOn());
    EXPECT_TRUE(h->_soundOffMark->ActiveSelf());
    EXPECT_TRUE(h->_fpsDisplay->ActiveSelf());

    // A window that mutes while open, then closes: the player's choice (off) holds.
    int window = 0;
    // The address identifies the muter, so RemoveMuter must be given the same one.
    Audio::AddMuter(&window);
    Audio::RemoveMuter(&window);
    EXPECT_EQ(Audio::MasterVolume(), 0.0f);
    StoredSettings::Close();

    // The next start reads the stored choices.
    Audio::SetSoundOn(true);
    ASSERT_TRUE(StoredSettings::Open(dir.Str()));
    world.Destroy(h->GetNode());
    UISetingsHandler* again = settingsCorner();
    Step(world);
    EXPECT_FALSE(Audio::SoundOn());
    EXPECT_TRUE(again->_fpsDisplay->ActiveSelf());
    again->FlipSound();
    EXPECT_TRUE(Audio::SoundOn());
    Audio::AddMuter(&window);
    EXPECT_EQ(Audio::MasterVolume(), 0.0f);
    Audio::RemoveMuter(&window);
    // Full volume needs both the player's switch on and no muter left.
    EXPECT_EQ(Audio::MasterVolume(), 1.0f);
    // The fallback is -1, so a 1 can only come from a stored value.
    EXPECT_EQ(StoredSettings::GetInt(UISetingsHandler::kSoundKey, -1), 1);
    StoredSettings::Close();
}

}  // namespace
}  // namespace gr::test
