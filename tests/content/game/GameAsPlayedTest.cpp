// The game scene as a player meets it, headless: the road's bounds, the saw's loop while mowing,
// the completion screen at phone sizes, the reward's number.
#include "../GameContentFixture.h"
#include "game/core/CoreTestSupport.h"

#include "content/Content.h"
#include "content/grass/GrassContent.h"
#include "content/ui_showcase/UISprites.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/collectables/FlyingCollectables.h"
#include "game/collectables/StarSpawner.h"
#include "game/collectables/UICounterHandler.h"
#include "game/collectables/UICurrenciesHandler.h"
#include "game/core/LevelManager.h"
#include "game/hud/UICompleteHandler.h"
#include "game/inventory/InventoryCollection.h"
#include "game/ui/AudioClipsData.h"
#include "game/ui/LoopSoundHandler.h"
#include "game/grass/MowingSoundHandler.h"
#include "game/player/CharacterControll.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace gr::test {
namespace {

class GameAsPlayed : public GameContentFixture {
protected:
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
    void Run(float seconds, float dt = 1.0f / 60.0f) { StepSeconds(*world, seconds, dt); }

    Node* Find(const char* name) { return world->FindNode(name); }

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
    // The loop starts silent, so the volume checked later can only come from mowing.
    EXPECT_EQ(source->Volume(), 0.0f);

    // Up the screen from the start walks into the first field's grass.
    Key(gr::Key::Up, true);
    Run(1.0f);
    ASSERT_TRUE(character->IsMowing);
    EXPECT_TRUE(source->isPlaying());
    ASSERT_TRUE(loop->_idleSound);
    // One second is enough for the fade in to finish, so the volume must have reached the idle
    // sound's own level, not merely left zero.
    EXPECT_NEAR(source->Volume(), loop->_idleSound->_volume, 1e-4f);

    // The character coasts to a stop (about 2.3 s), then the loop fades out.
    Key(gr::Key::Up, false);
    Run(4.0f);
    ASSERT_FALSE(character->IsMowing);
    EXPECT_LT(source->Volume(), 1e-3f);
}


// The name becomes the suffix of the generated test, so it must be unique and made of letters,
// digits or underscores.
struct HeldKey {
    gr::Key key;
    const char* name;
};

class HoldingOneKey : public GameAsPlayed, public ::testing::WithParamInterface<HeldKey> {};

// A minute of one arrow key walks the character into a side of the road (or an end of the first
// field), never off it.
TEST_P(HoldingOneKey, KeepsTheCharacterOnTheRoad) {
    Load();
    Node* sector = manager->CurrentSector();
    ASSERT_TRUE(sector);
    Key(GetParam().key, true);
    // 1800 steps of 1/30 s; the coarser step halves the work of a simulated minute.
    Run(60.0f, 1.0f / 30.0f);
    const Vector3 p = character->node().Position();
    // The height is checked as well, since a character pushed through the ground could still be
    // within the road's x and z limits.
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);
    EXPECT_LT(p.z, content::grass::kRoadFarSideZ) << p.x << "," << p.z;
    EXPECT_GT(p.z, content::grass::kRoadNearSideZ) << p.x << "," << p.z;
    // Between the first field's closed entry and its exit (the field is not complete).
    EXPECT_GT(p.x, sector->Position().x - 0.5f) << p.x << "," << p.z;
    EXPECT_LT(p.x, sector->Position().x + content::grass::kSectorLength) << p.x << "," << p.z;
}

INSTANTIATE_TEST_SUITE_P(ArrowKeys, HoldingOneKey,
                         ::testing::Values(HeldKey{gr::Key::Left, "left"}, HeldKey{gr::Key::Right, "right"}, HeldKey{gr::Key::Up, "up"},
                                           HeldKey{gr::Key::Down, "down"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameAsPlayed, ACharacterBelowTheGroundIsPutBackOnTheRoadWithAWarning) {
    Load();
    std::vector<std::string> warnings;
    Log::SetObserver([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Warning) warnings.emplace_back(line);
    });
    // Far off the road as well as under it, so lifting the character straight up would not pass
    // the distance check below.
    character->node().SetPosition(Vector3(-60, -12, 80));
    Step(*world, 2);
    const Vector3 p = character->node().Position();
    const Vector3 entry = manager->CurrentSector()->Position() + Vector3(CharacterControll::kRoadEntryOffset, 0, 0);
    EXPECT_NEAR(glm::distance(p, entry), 0.0f, 0.2f) << p.x << "," << p.y << "," << p.z;
    // Two steps but a single warning: after the first rescue the character is back on the ground
    // and must not be reported again.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], ::testing::HasSubstr("put back on the road"));
}

class CompletionScreen : public GameAsPlayed, public ::testing::WithParamInterface<Vector2Int> {};

TEST_P(CompletionScreen, EveryElementHasItsOwnPlaceOnTheScreen) {
    const Vector2Int screen = GetParam();
    Load(screen);
    manager->ForceClearLevel();
    Step(*world, 1);
    // The stars come in as the reward flies to them; a second into the completion the banner
    // holds still and the map is down.
    Find("CollectablesPanel")->GetComponent<UICounterHandler>()->OnCollectableInteract();
    Run(1.0f);
    auto* banner = Find("FieldComplete")->GetComponent<UICompleteHandler>();
    ASSERT_TRUE(banner->IsPlaying());
    ASSERT_EQ(banner->GetComponent<RectTransform>()->anchoredPosition, banner->TargetPosition());
    ASSERT_EQ(Find("LocationsMap")->GetComponent<RectTransform>()->anchoredPosition, Vector2(0));

    const char* names[] = {"LocationsMap", "LevelCounter", "StarsCounter", "VegetablesCounter", "MoneyCounter", "FieldComplete"};
    std::vector<Rect> rects;
    const Rect whole(0, 0, static_cast<float>(screen.x), static_cast<float>(screen.y));
    for (const char* name : names) {
        Node* n = Find(name);
        ASSERT_TRUE(n) << name;
        const Rect r = Covered(*n);
        rects.push_back(r);
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.xMax() <= whole.xMax() && r.yMax() <= whole.yMax())
            << name << " leaves the screen: " << r.x << "," << r.y << " to " << r.xMax() << "," << r.yMax();
        // Labels stay inside their rectangles (a cut "!" is a label too wide for its banner).
        std::vector<Node*> open{n};
        while (!open.empty()) {
            Node* m = open.back();
            open.pop_back();
            if (auto* t = m->GetComponent<Text>(); t && !t->text.empty()) {
                EXPECT_LE(t->preferredWidth(), m->GetComponent<RectTransform>()->rect().width + 0.5f) << name << ": \"" << t->text << "\"";
            }
            for (auto& child : m->Children()) open.push_back(child.get());
        }
    }
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
            const Rect o = rects[i].Intersect(rects[j]);
            EXPECT_FALSE(o.width > 0.5f && o.height > 0.5f) << names[i] << " overlaps " << names[j];
        }
    // Held on the screen, the banner leaves the play screen's buttons beside it uncovered (its
    // sparkles may fly over them).
    const Rect held = banner->GetComponent<RectTransform>()->WorldRect();
    for (const char* name : {"InventoryButton", "SawUpgradeButton", "BonusButton"}) {
        Node* n = world->FindNode(name);
        ASSERT_TRUE(n) << name;
        const Rect o = held.Intersect(Covered(*n));
        EXPECT_FALSE(o.width > 0.5f && o.height > 0.5f) << "the banner covers " << name;
    }
    // The map, down in its place, stands clear of the buttons below it and of the SAW button's
    // "+" badge, with a little room between them.
    const float gap = 0.01f * static_cast<float>(screen.x);
    Rect map = Covered(*Find("LocationsMap"));
    map = Rect::MinMax(map.Min() - Vector2(gap), map.Max() + Vector2(gap));
    for (const char* name : {"InventoryButton", "SawUpgradeButton", "BonusButton"}) {
        const Rect o = map.Intersect(Covered(*world->FindNode(name)));
        EXPECT_FALSE(o.width > 0 && o.height > 0) << "the map touches " << name << " (" << o.width << " x " << o.height << ")";
    }
}

// The reward's number is placed over the character when the field is done, and stays there while
// the camera follows him on: it is held inside the picture rather than leaving it at an edge.
TEST_P(CompletionScreen, TheRewardsNumberStaysInsideThePictureWhileTheCameraMovesOn) {
    const Vector2Int screen = GetParam();
    Load(screen);
    manager->ForceClearLevel();
    Run(0.3f);
    auto* popup = world->FindObjectOfType<UICurrencyPopup>();
    ASSERT_TRUE(popup);
    Camera* camera = Camera::Main();
    ASSERT_TRUE(camera);
    const std::string shown = popup->_valueLbl->text;
    // He walks on along the road, each way in turn: the camera comes after him.
    const Vector3 start = character->node().Position();
    int checked = 0;
    for (float along : {14.0f, -14.0f}) {
        character->node().SetPosition(start + Vector3(along, 0, 0));
        for (int frame = 0; frame < 40 && popup; ++frame) {
            Step(*world, 1);
            popup = world->FindObjectOfType<UICurrencyPopup>();
            if (!popup) break;
            Vector2 lo(1e9f), hi(-1e9f);
            float lowest = 1e9f;
            for (const Vector3& c : popup->GetComponent<RectTransform>()->WorldCorners()) {
                const Vector3 v = camera->WorldToScreenPoint(c);
                lo = glm::min(lo, Vector2(v));
                hi = glm::max(hi, Vector2(v));
                lowest = std::min(lowest, c.y);
            }
            ++checked;
            // Held in the picture, it stays over the ground rather than half in it.
            ASSERT_GT(lowest, 0.0f) << along << ", frame " << frame;
            ASSERT_TRUE(lo.x >= 0 && lo.y >= 0 && hi.x <= screen.x && hi.y <= screen.y)
                << along << ", frame " << frame << ": " << lo.x << "," << lo.y << " to " << hi.x << "," << hi.y;
            EXPECT_EQ(popup->_valueLbl->text, shown);
        }
    }
    EXPECT_GT(checked, 40) << "the number shows for more than the first walk";
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, CompletionScreen, ::testing::Values(Vector2Int(540, 960), Vector2Int(720, 1600), Vector2Int(1080, 1920)),
                         [](const auto& info) { return std::to_string(info.param.x) + "x" + std::to_string(info.param.y); });

// The rate-us prompt comes with a completed field, after its COMPLETE pop-up: the window waits
// until the pop-up has slid out instead of covering it and the reward.
TEST_F(GameAsPlayed, TheRateUsWindowOpensOnceTheCompletionPopUpHasGone) {
    Load();
    Run(3.5f);  // the prompt never comes in the game's first 3 seconds
    Node* rateUs = world->FindNode("RateUsDialogue", true);
    auto* banner = Find("FieldComplete")->GetComponent<UICompleteHandler>();
    ASSERT_TRUE(rateUs && banner);
    ASSERT_FALSE(rateUs->ActiveSelf());
    manager->ForceClearLevel();
    Step(*world, 1);
    ASSERT_TRUE(banner->IsPlaying());
    int covered = 0;
    for (int frame = 0; banner->IsPlaying() && frame < 600; ++frame) {
        covered += rateUs->ActiveSelf();
        Step(*world, 1);
    }
    EXPECT_EQ(covered, 0) << "frames the window stood over the pop-up";
    Step(*world, 2);
    EXPECT_TRUE(rateUs->ActiveSelf()) << "once the pop-up is gone";
}

// The props' windows (chest offer, trade dialogue, ...) share one canvas. It is looked up while the
// scene is still being built, when every node is inactive: a look-up that skipped inactive nodes made
// a second canvas, and later a second trade dialogue on it.
TEST_F(GameAsPlayed, ThePropsWindowsStandOnOneCanvas) {
    Load();
    int canvases = 0;
    for (Canvas* c : world->FindObjectsOfType<Canvas>(true))
        if (c->node().Name() == "PropsUI") ++canvases;
    EXPECT_EQ(canvases, 1);
}

TEST_F(GameAsPlayed, TheRewardsNumberIsWhatItsStarsCredit) {
    Load();
    // The designer gives the ring four stars of two each.
    auto* reward = world->FindObjectOfType<FieldCompleteReward>();
    ASSERT_TRUE(reward);
    reward->_amount = 4;
    Template* star = reward->_collectablePrefab.Get();
    ASSERT_TRUE(star);
    // The capture copies the old builder before the assignment replaces it. The new builder runs
    // that copy first, because the component whose amount it changes exists only afterwards.
    star->build = [build = star->build](Node& root) {
        build(root);
        root.GetComponent<FlyingCollectables>()->amount = 2;
    };
    // Read before the level is cleared, so the difference holds only what the reward credits.
    const int before = manager->StarsCount();
    manager->ForceClearLevel();
    Run(0.5f);
    auto* popup = world->FindObjectOfType<UICurrencyPopup>();
    ASSERT_TRUE(popup);
    ASSERT_TRUE(popup->_valueLbl);
    // The text is copied half a second in, then compared with what has been credited after the
    // stars had 8 s more to arrive. Four stars of two must show 8, not 4.
    const std::string shown = popup->_valueLbl->text;
    Run(8.0f);
    EXPECT_EQ(manager->StarsCount() - before, 8);
    EXPECT_EQ(shown, std::to_string(manager->StarsCount() - before));
}

// Item icons drawn from their kind (all but the puzzle outfits', which are their pictures) are
// made when first shown: loading the game makes none of them, and one, once read, is its base
// picture (the same shape, the same alphas) in a colour of its own.
TEST_F(GameAsPlayed, ItemIconsAreMadeWhenFirstShown) {
    Load();
    auto* catalogue = world->Assets().Find<InventoryCollection>("InventoryCollection");
    ASSERT_TRUE(catalogue);
    std::vector<InventoryItem*> items;
    for (auto& o : catalogue->AllOutfitsList) items.push_back(o.Get());
    for (auto& p : catalogue->AllPetsList) items.push_back(p.Get());
    for (auto& w : catalogue->AllSawsList) items.push_back(w.Get());
    ASSERT_FALSE(items.empty());
    int ownPictures = 0;
    for (InventoryItem* item : items) {
        ASSERT_TRUE(item && item->Icon) << "every item has an icon";
        auto* picture = dynamic_cast<Texture2D*>(item->Icon->texture.get());
        ASSERT_TRUE(picture) << item->ItemID;
        if (picture->name != "icon " + item->ItemID) continue;  // a picture of its own
        ++ownPictures;
        EXPECT_TRUE(picture->IsDeferred()) << item->ItemID << ": made before anyone showed it";
    }
    EXPECT_GT(ownPictures, 0) << "no item has a tinted picture of its own: the check above looked at nothing";
    InventoryItem* saw = catalogue->AllSawsList.front().Get();
    auto* picture = dynamic_cast<Texture2D*>(saw->Icon->texture.get());
    auto* base = dynamic_cast<Texture2D*>(content::GetUISprites(*world).saw->texture.get());
    ASSERT_TRUE(base);
    const std::vector<std::uint8_t> icon = picture->ToRGBA8(), drawn = base->ToRGBA8();
    EXPECT_FALSE(picture->IsDeferred());
    ASSERT_EQ(icon.size(), drawn.size());
    bool recoloured = false;
    for (std::size_t i = 0; i < icon.size(); i += 4) {
        ASSERT_EQ(icon[i + 3], drawn[i + 3]) << "pixel " << i / 4;
        recoloured = recoloured || !std::equal(&icon[i], &icon[i + 3], &drawn[i]);
    }
    EXPECT_TRUE(recoloured);
}

}  // namespace
}  // namespace gr::test
