// The decorative effects where the game's scene puts them: the bonus button on the play screen,
// the sun's flash at a completed field, the ride-on car's sparkle and the sunbursts of the
// loot-box window and the unlock pop-up.
#include "../GameContentFixture.h"
#include "game/core/CoreTestSupport.h"

#include "content/Content.h"
#include "content/effects/EffectsContent.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/collectables/UICounterHandler.h"
#include "game/core/LevelManager.h"
#include "game/grass/FieldData.h"
#include "game/player/CharacterControll.h"
#include "game/player/SawBonus.h"
#include "game/ui/FadeOutCarSparkle.h"
#include "game/ui/LightSplash.h"
#include "game/ui/UIDialogueHandler.h"
#include "game/ui/UISpin.h"
#include "game/vehicles/Garages.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace gr::test {
namespace {

class EffectsInTheGame : public GameContentFixture {
protected:
    void SetUp() override {
        GameContentFixture::SetUp();
        if (HasFatalFailure()) return;
        world->GetInput().screenSize = {540, 960};
        ASSERT_TRUE(world->LoadScene("game"));
        Step(*world, 2);
        manager = world->FindObjectOfType<LevelManager>();
        ASSERT_TRUE(manager);
    }
    void Run(float seconds) { StepSeconds(*world, seconds); }

    LevelManager* manager = nullptr;
};

// Far from the character: what the character's own saw cannot have cut while it stood still.
int UncutFarFrom(const FieldData& field, const Vector3& at, float distance) {
    int n = 0;
    for (int i = 0; i < 128 * 128; ++i)
        if (field.Params.grassColors[i].w > 0 && Math::Distance(field.Params.GetPosition(i), at) > distance) ++n;
    return n;
}

TEST_F(EffectsInTheGame, TheBonusButtonWaitsFor25StarsThenPaysThemAndThrowsThreeMowingSaws) {
    Node* node = world->FindNode(content::effects::kBonusButton);
    ASSERT_TRUE(node);
    auto* button = node->GetComponent<Button>();
    Node* glow = node->FindChild("Beams");
    ASSERT_TRUE(button && glow);
    EXPECT_FALSE(button->interactable) << "a new game has no stars";
    EXPECT_FALSE(glow->ActiveSelf());

    manager->SetStarsCount(24);
    button->Click();
    Run(0.1f);
    EXPECT_EQ(manager->StarsCount(), 24) << "24 stars buy nothing";
    EXPECT_TRUE(world->FindObjectsOfType<FlyingSaw>().empty());

    manager->SetStarsCount(-30);  // a silent refresh counts too
    EXPECT_TRUE(button->interactable);
    EXPECT_TRUE(glow->ActiveSelf());

    FieldData* field = manager->CurrentField();
    ASSERT_TRUE(field);
    const Vector3 from = manager->Character->node().Position();
    const int before = UncutFarFrom(*field, from, 4);
    std::vector<PlayedSound> played;
    world->System<AudioSystem>().RecordInto(&played);
    button->Click();
    EXPECT_EQ(manager->StarsCount(), 5);
    EXPECT_FALSE(button->interactable) << "5 stars left";
    EXPECT_FALSE(glow->ActiveSelf());
    EXPECT_EQ(world->FindObjectsOfType<FlyingSaw>().size(), 3u);
    Run(1.5f);
    world->System<AudioSystem>().RecordInto(nullptr);
    EXPECT_TRUE(std::any_of(played.begin(), played.end(), [](const PlayedSound& p) { return p.clip == "whoosh"; }));
    // Three swaths 1.6 wide and ~10 long leave the character: hundreds of cells.
    EXPECT_LT(UncutFarFrom(*field, from, 4), before - 300);
    // Each blade spins flat, about the vertical.
    for (FlyingSaw* saw : world->FindObjectsOfType<FlyingSaw>()) {
        Node* blade = saw->node().FindChild("Blade");
        ASSERT_TRUE(blade && blade->GetComponent<UISpin>());
        EXPECT_NEAR(blade->Forward().y, 1.0f, 1e-3f);
    }
    Run(10);
    EXPECT_TRUE(world->FindObjectsOfType<FlyingSaw>().empty()) << "the saws fly for 10 s";
}

TEST_F(EffectsInTheGame, ATapOnTheBonusShortOfStarsShakesItsPriceAndBringsInTheStarsCounter) {
    for (UIDialogueHandler* d : world->FindObjectsOfType<UIDialogueHandler>())
        if (d->IsCovering()) d->Diasable();  // the new game's consent
    Node* node = world->FindNode(content::effects::kBonusButton);
    ASSERT_TRUE(node);
    auto* price = node->FindChild("Price")->GetComponent<RectTransform>();
    auto* counters = world->FindNode("CollectablesPanel")->GetComponent<UICounterHandler>();
    const Vector2 rest = price->anchoredPosition;
    auto tap = [&] {
        const Rect r = node->GetComponent<RectTransform>()->WorldRect();
        for (InputEvent::Type t : {InputEvent::Type::MouseDown, InputEvent::Type::MouseUp}) {
            InputEvent e;
            e.type = t;
            e.position = r.Center();
            world->GetInput().Queue(e);
            Step(*world, 1);
        }
    };
    manager->SetStarsCount(24);
    Run(8);  // the counters have slid out again
    ASSERT_EQ(counters->CurrentPhase(), UICounterHandler::Phase::Off);
    tap();
    Run(0.1f);
    EXPECT_GT(std::abs(price->anchoredPosition.x - rest.x), 1.0f) << "the price shakes";
    EXPECT_NE(counters->CurrentPhase(), UICounterHandler::Phase::Off) << "the stars counter comes in";
    Run(0.5f);
    EXPECT_EQ(price->anchoredPosition, rest) << "and rests where it was";
    EXPECT_EQ(manager->StarsCount(), 24);
    // Hidden mid-shake (the 25th star comes in), twice over: the price is back in its place each
    // time, and the next shake does not start from where the last one was cut off.
    Node* cover = node->FindChild("ShortOfStars");
    ASSERT_TRUE(cover);
    for (int i = 0; i < 2; ++i) {
        tap();
        Run(0.1f);
        ASSERT_NE(price->anchoredPosition, rest);
        cover->SetActive(false);
        EXPECT_EQ(price->anchoredPosition, rest) << "cut off " << i + 1;
        cover->SetActive(true);
    }
    // With the stars the same tap pays, and nothing shakes.
    manager->SetStarsCount(30);
    tap();
    EXPECT_EQ(manager->StarsCount(), 5);
    Run(0.1f);
    EXPECT_EQ(price->anchoredPosition, rest);
}

TEST_F(EffectsInTheGame, TheSunFlashesWarmWhenAFieldIsDoneAndReturnsToDaylight) {
    Node* sun = world->FindNode("Sun");
    ASSERT_TRUE(sun && sun->GetComponent<LightSplash>());
    Light* light = sun->GetComponent<Light>();
    manager->ForceClearLevel();
    Run(0.15f);
    EXPECT_GT(light->intensity, 1.25f);
    EXPECT_LT(light->color.b, 0.9f) << "warm at the peak";
    Run(1.0f);
    EXPECT_FLOAT_EQ(light->intensity, 1.0f);
    EXPECT_EQ(light->color, Colors::kWhite);
}

TEST_F(EffectsInTheGame, TheRideOnCarsSparkleFadesInAndTurnsWhenItShows) {
    std::vector<CarBoosterHandler*> cars = world->FindObjectsOfType<CarBoosterHandler>(true);
    ASSERT_FALSE(cars.empty()) << "the first sectors have a booster garage";
    Node* sparkle = cars.front()->_sparkleParticle.Get();
    ASSERT_TRUE(sparkle);
    auto* fade = sparkle->GetComponent<FadeOutCarSparkle>();
    ASSERT_TRUE(fade && fade->fadeObj1 && fade->fadeObj2);
    Node* glows[] = {fade->fadeObj1.Get(), fade->fadeObj2.Get()};
    auto alpha = [](Node* n) { return n->GetComponent<MeshRenderer>()->GetMaterial()->GetMainColor().a; };
    const Quaternion turned0 = glows[0]->Rotation(), turned1 = glows[1]->Rotation();
    sparkle->SetActive(true);
    Run(0.25f);
    for (Node* g : glows) EXPECT_NEAR(alpha(g), 0.25f, 0.03f);
    Run(1.0f);
    for (Node* g : glows) EXPECT_NEAR(alpha(g), 0.55f, 0.03f);
    // 1.25 s: one turns 31 degrees one way, the other 62 the other way.
    EXPECT_NEAR(Math::Angle(turned0, glows[0]->Rotation()), 31.25f, 1.0f);
    EXPECT_NEAR(Math::Angle(turned1, glows[1]->Rotation()), 62.5f, 1.0f);
}

// The rewards' sunbursts: behind the loot box's reward, an unlocked item and a new truck.
TEST_F(EffectsInTheGame, TheRewardSunburstsTurnWhileTheGameIsPaused) {
    for (const char* name : {"LootBoxWindow", "UnlockPopup", "TruckUnlockedPopup"}) {
        Node* window = world->FindNode(name, true);
        ASSERT_TRUE(window) << name;
        Node* beams = nullptr;
        std::vector<Node*> open{window};
        while (!open.empty() && !beams) {
            Node* n = open.back();
            open.pop_back();
            if (n->Name() == "Beams" && n->GetComponent<UIBeamsRotation>()) beams = n;
            for (auto& c : n->Children()) open.push_back(c.get());
        }
        ASSERT_TRUE(beams) << name;
        window->SetActive(true);
        Time::SetTimeScale(0);
        const Quaternion before = beams->Rotation();
        Run(1.0f);
        Time::SetTimeScale(1);
        EXPECT_NEAR(Math::Angle(before, beams->Rotation()), 20.0f, 1.0f) << name;
        window->SetActive(false);
    }
}

}  // namespace
}  // namespace gr::test
