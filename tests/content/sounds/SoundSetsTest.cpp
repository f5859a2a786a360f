// The game's sound sets: the data file's errors, clips balanced against the mowing loop, and the
// one-shots a field of the real game scene plays.
#include "game/core/CoreTestSupport.h"

#include "content/Content.h"
#include "content/game/GameChannels.h"
#include "content/props/PropsContent.h"
#include "content/sounds/GameSounds.h"
#include "content/sounds/SoundSets.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Embedded.h"
#include "game/core/LevelManager.h"
#include "game/player/CharacterControll.h"
#include "game/player/StepSoundsHandler.h"
#include "game/grass/GrassGenerator.h"
#include "game/grass/FrustumCulling.h"
#include "game/vehicles/Garages.h"
#include "engine/physics/Collider.h"
#include "game/ui/AudioClipsData.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>

#include <cmath>

namespace gr::test {
namespace {

using ::testing::HasSubstr;

TEST(SoundDesign, BrokenFilesNameTheFieldThatIsWrong) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {R"({"sets": {"a": {"clips": ["coin_1"]}}, "levelSounds": []})", ""},
        {R"({"sets": {"a": {"clips": ["nope"]}}, "levelSounds": []})", "'sets.a.clips[0]': no synthesized sound is called 'nope'"},
        {R"({"sets": {"a": {"clips": []}}, "levelSounds": []})", "'sets.a.clips': expected a list of clip names"},
        {R"({"sets": {"a": {"clips": ["coin_1"], "volume": 1.5}}, "levelSounds": []})", "'sets.a.volume': expected a number from 0 to 1"},
        {R"({"sets": {"a": {"clips": ["coin_1"], "spread": [0.2, -0.2]}}, "levelSounds": []})", "'sets.a.spread': the lowest offset is above"},
        {R"({"sets": {"a": {"clips": ["coin_1"], "randomly": 1}}, "levelSounds": []})", "'sets.a.randomly': expected true or false"},
        {R"({"sets": {"a": {"clips": ["coin_1"]}}, "levelSounds": [{"channel": "X", "set": "b"}]})", "'levelSounds[0].set': no sound set is called 'b'"},
        {R"({"sets": {}})", "'levelSounds': missing"},
        {R"({"sets": )", "not valid JSON"},
    };
    for (const Case& c : cases) {
        auto r = content::ParseSoundDesign(c.text, "sounds.json");
        if (!*c.says) {
            EXPECT_TRUE(r.Ok()) << c.text << ": " << r.Message();
            continue;
        }
        ASSERT_FALSE(r.Ok()) << c.text;
        EXPECT_THAT(r.Message(), HasSubstr("sounds.json")) << c.text;
        EXPECT_THAT(r.Message(), HasSubstr(c.says)) << c.text;
    }
}

float Rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += double(v) * v;
    return s.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / s.size()));
}

// Each set as heard: its clips at the set's loudest volume. A one-shot may stand out over the
// saw's loop but never drown it by more than a few decibels or vanish under it, and nothing
// reaches full scale.
TEST(SoundDesign, EverySetIsBalancedAgainstTheMowingLoopAndBelowFullScale) {
    const EmbeddedFile* f = Embedded::Find("data/sounds.json");
    ASSERT_TRUE(f);
    auto design = content::ParseSoundDesign(std::string_view(f->data, f->size), content::kSoundsFile);
    ASSERT_TRUE(design.Ok()) << design.Message();
    float sawRms = 0;
    for (const auto& set : design.Value().sets)
        if (set.name == "saw") sawRms = Rms(content::SynthesizeSound(set.clips[0])) * set.volume;
    ASSERT_GT(sawRms, 0.0f);
    for (const auto& set : design.Value().sets) {
        const float loudest = std::min(1.0f, set.volume + set.spreadMax);
        for (const auto& clip : set.clips) {
            const auto samples = content::SynthesizeSound(clip);
            float peak = 0;
            for (float v : samples) peak = std::max(peak, std::abs(v));
            EXPECT_LT(peak * loudest, 0.9f) << set.name << "/" << clip;
            const float db = 20 * std::log10(Rms(samples) * loudest / sawRms);
            EXPECT_LT(db, 6.0f) << set.name << "/" << clip << " is too loud against the saw";
            EXPECT_GT(db, -20.0f) << set.name << "/" << clip << " is lost under the saw";
        }
    }
}

// The game scene writes its analytics and store into a folder of its own.
class SoundsInTheGame : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        Application::SetDataPath(dir.Str());
    }
    TempDir dir;
};

TEST_F(SoundsInTheGame, AFieldOfTheGameScenePlaysStepsRewardsAndTheCompletion) {
    content::RegisterContent();
    World world;
    ASSERT_TRUE(content::LoadAssets(world));
    world.LoadScene("game");
    std::vector<PlayedSound> played;
    world.System<AudioSystem>().RecordInto(&played);
    Step(world, 1);
    LevelManager* lm = world.FindObjectOfType<LevelManager>();
    ASSERT_TRUE(lm);
    CharacterControll* character = lm->Character.Get();
    ASSERT_TRUE(character);
    character->TargetDirection = Vector3(0, 0, 1);  // a walk over the field's grass
    Step(world, 90);
    character->TargetDirection = Vector3(0);
    lm->ForceClearLevel();
    StepSeconds(world, 6);  // the reward stars fly to their counter
    world.System<AudioSystem>().RecordInto(nullptr);

    auto count = [&](const std::string& prefix) {
        return std::count_if(played.begin(), played.end(), [&](const PlayedSound& p) { return p.clip.rfind(prefix, 0) == 0; });
    };
    EXPECT_GT(count("step_grass_"), 0);
    EXPECT_EQ(count("fanfare"), 1);
    EXPECT_GT(count("star_"), 0);
    for (const PlayedSound& p : played) {
        if (p.oneShot) {  // loops start silent and fade in
            EXPECT_GT(p.volume, 0.0f) << p.clip;
        }
        EXPECT_LE(p.volume, 1.0f) << p.clip;
    }
    EXPECT_GT(lm->StarsCount(), 0);

    // Every channel the sounds file binds is one the game loads, and each plays its set.
    const EmbeddedFile* f = Embedded::Find("data/sounds.json");
    auto design = content::ParseSoundDesign(std::string_view(f->data, f->size), content::kSoundsFile);
    ASSERT_TRUE(design.Ok());
    world.System<AudioSystem>().RecordInto(&played);
    for (const auto& b : design.Value().levelSounds) {
        played.clear();
        if (auto* v = world.Assets().Find<VoidEvent>(b.channel)) v->Raise();
        else if (auto* i = world.Assets().Find<IntEvent>(b.channel)) i->Raise(b.anyValue ? 0 : 5);
        else if (auto* on = world.Assets().Find<BoolEvent>(b.channel)) on->Raise(true);
        else if (auto* item = world.Assets().Find<DataAssetEvent>(b.channel)) item->Raise(nullptr);
        else ADD_FAILURE() << "the sounds file binds " << b.channel << ", which the game does not load";
        const auto* set = content::FindSoundSet(world, b.set);
        ASSERT_TRUE(set);
        const bool heard = std::any_of(played.begin(), played.end(), [&](const PlayedSound& p) {
            return p.oneShot && std::any_of(set->_audioClips.begin(), set->_audioClips.end(), [&](const Ref<AudioClip>& c) { return c && c->Name() == p.clip; });
        });
        EXPECT_TRUE(heard) << b.channel << " plays " << b.set;
    }
    world.System<AudioSystem>().RecordInto(nullptr);
}

// The grass underfoot reaches the field's last cells: footsteps there are on grass, a step past
// the field's edge they are on the road.
TEST_F(SoundsInTheGame, FootstepsFollowTheGroundAtTheFieldsEdge) {
    content::RegisterContent();
    World world;
    ASSERT_TRUE(content::LoadAssets(world));
    world.LoadScene("game");
    Step(world, 1);
    LevelManager* lm = world.FindObjectOfType<LevelManager>();
    ASSERT_TRUE(lm);
    CharacterControll* character = lm->Character.Get();
    ASSERT_TRUE(character);
    auto* steps = character->node().GetComponent<StepSoundsHandler>();
    ASSERT_TRUE(steps);
    GrassGenerator* grass = lm->GetFields()[lm->CurrentFieldIndex].Get();
    ASSERT_TRUE(grass);
    const Vector3 origin = grass->node().Position();
    // Where the blades of this field's shape end on the +x side.
    auto* culling = grass->node().GetComponent<FrustumCulling>();
    ASSERT_TRUE(culling);
    const float grassEnd = culling->_bounds.Max().x;
    const float middle = culling->_bounds.center.z + origin.z;
    std::vector<PlayedSound> played;
    world.System<AudioSystem>().RecordInto(&played);
    struct Case {
        const char* where;
        float x;  // from the grass node's origin
        const char* set;
    };
    const Case cases[] = {{"the middle", grassEnd * 0.5f, "step_grass_"},
                          {"the last units of grass", grassEnd - 2, "step_grass_"},
                          {"past the grass", grassEnd + 2.5f, "step_concrete_"}};
    for (const Case& c : cases) {
        character->node().SetPosition(Vector3(origin.x + c.x, 0, middle));
        Step(world, 3);
        played.clear();
        steps->FootStepEvent();
        ASSERT_FALSE(played.empty()) << c.where;
        EXPECT_EQ(played.back().clip.rfind(c.set, 0), 0u) << c.where << ": " << played.back().clip;
    }
    world.System<AudioSystem>().RecordInto(nullptr);
}

// The shop garage's shutter rolls down on the door's sound after a trade, once, and makes none as
// the shop is set up with its shutter wound up.
TEST_F(SoundsInTheGame, TheShopGaragesShutterSoundsAsItComesDown) {
    content::RegisterContent();
    World world;
    ASSERT_TRUE(content::LoadAssets(world));
    world.LoadScene("game");
    Step(world, 2);
    Node* root = world.FindNode("ShopGarage", true);
    ASSERT_TRUE(root);
    auto* shop = root->GetComponent<GarageShop>();
    auto* forecourt = root->GetComponent<BoxCollider>();
    ASSERT_TRUE(shop && forecourt);
    std::vector<PlayedSound> played;
    world.System<AudioSystem>().RecordInto(&played);
    auto rolls = [&] { return std::count_if(played.begin(), played.end(), [](const PlayedSound& p) { return p.clip == "door_roll"; }); };
    root->SetActive(true);
    Step(world, 10);
    EXPECT_EQ(rolls(), 0) << "set up wound up";
    shop->OnTriggerEnter(*forecourt);
    Step(world, 3);
    ASSERT_TRUE(shop->IsTriggered());
    world.Assets().Find<VoidEvent>(content::props::kTradeFinished)->Raise();
    Step(world, 60);
    EXPECT_NEAR(shop->DoorWeight(), 100.0f, 1e-3f);
    EXPECT_EQ(rolls(), 1);
    world.System<AudioSystem>().RecordInto(nullptr);
}

}  // namespace
}  // namespace gr::test
