// The game scene as a player meets it, headless: the saw's loop while mowing.
#include "game/core/CoreTestSupport.h"

#include "content/Content.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "game/core/LevelManager.h"
#include "game/ui/LoopSoundHandler.h"
#include "game/ui/AudioClipsData.h"
#include "game/grass/MowingSoundHandler.h"
#include "game/player/CharacterControll.h"
#include "support/TestWorld.h"

namespace gr::test {
namespace {

class GameAsPlayed : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        Application::SetNewGameRequested(true);
        content::RegisterContent();
        world = std::make_unique<World>();
        ASSERT_TRUE(content::LoadAssets(*world));
    }
    void TearDown() override {
        world.reset();
        CoreTest::TearDown();
    }
    void Load(Vector2Int screen = {540, 960}) {
        world->GetInput().screenSize = screen;
        ASSERT_TRUE(world->LoadScene("game"));
        Step(*world, 2);
        manager = world->FindObjectOfType<LevelManager>();
        ASSERT_TRUE(manager);
        character = manager->Character.Get();
        ASSERT_TRUE(character);
    }
    void Key(gr::Key key, bool down) {
        InputEvent e;
        e.type = down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
        e.key = key;
        world->GetInput().Queue(e);
    }
    void Run(float seconds, float dt = 1.0f / 60.0f) { Step(*world, static_cast<int>(seconds / dt + 0.5f), dt); }

    std::unique_ptr<World> world;
    LevelManager* manager = nullptr;
    CharacterControll* character = nullptr;
};

TEST_F(GameAsPlayed, TheSawsLoopSoundsWhileTheCharacterMowsAndFadesWhenItStops) {
    Load();
    auto* mowing = character->node().GetComponentInChildren<MowingSoundHandler>();
    ASSERT_TRUE(mowing) << "the character carries the mowing sound";
    auto* loop = mowing->GetComponent<LoopSoundHandler>();
    ASSERT_TRUE(loop);
    AudioSource* source = loop->Source();
    ASSERT_TRUE(source);
    ASSERT_TRUE(source->Clip());
    EXPECT_TRUE(source->Loop());
    EXPECT_NE(source, character->AudioSource.Get()) << "one-shots of the character must not cut the loop";
    EXPECT_EQ(source->Volume(), 0.0f);

    // Up the screen from the start walks into the first field's grass.
    Key(gr::Key::Up, true);
    Run(1.0f);
    ASSERT_TRUE(character->IsMowing);
    EXPECT_TRUE(source->isPlaying());
    ASSERT_TRUE(loop->_idleSound);
    EXPECT_NEAR(source->Volume(), loop->_idleSound->_volume, 1e-4f);

    // The character coasts to a stop (about 2.3 s), then the loop fades out.
    Key(gr::Key::Up, false);
    Run(4.0f);
    ASSERT_FALSE(character->IsMowing);
    EXPECT_LT(source->Volume(), 1e-3f);
}

}  // namespace
}  // namespace gr::test
