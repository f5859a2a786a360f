// The user-interface side of the core: the level manager's and the extensions' links to the
// counters and rectangles on screen.
#include "CoreTestSupport.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/core/Extensions.h"
#include "game/core/LevelManager.h"
#include "support/TestWorld.h"

namespace gr::test {
namespace {

using CounterRectTest = CoreTest;

TEST(ExtensionsTest, ScreenPositionIsTheMiddleOfBottomLeftAndTopRight) {
    // The corners run bottom left, top left, top right, bottom right. The result is the middle of
    // entries 0 and 2: (0 + 20) / 2 = 10 and (0 + 10) / 2 = 5.
    std::array<Vector3, 4> corners{Vector3(0, 0, 0), Vector3(0, 10, 0), Vector3(20, 10, 0), Vector3(20, 0, 0)};
    EXPECT_EQ(Extensions::GetScreenPosition(corners), Vector3(10, 5, 0));
    World world;
    auto* rect = world.CreateNode("Counter")->AddComponent<RectTransform>();
    rect->sizeDelta = Vector2(20, 10);
    // With the pivot at the bottom left corner the rectangle spans x 100 to 120 and y 50 to 60, so
    // its middle is (110, 55).
    rect->pivot = Vector2(0, 0);
    rect->GetNode()->SetPosition(Vector3(100, 50, 0));
    EXPECT_EQ(Extensions::GetScreenPosition(*rect), Vector3(110, 55, 0));
}

TEST_F(CounterRectTest, CounterRectanglesComeFromTheNamedElements) {
    World world;
    LevelManager* manager = world.CreateNode("LevelManager")->AddComponent<LevelManager>();
    // The node names differ from the names registered below, so a lookup by node name would not
    // pass.
    auto* stars = world.CreateNode("Stars")->AddComponent<RectTransform>();
    auto* moneys = world.CreateNode("Moneys")->AddComponent<RectTransform>();
    auto* vegetables = world.CreateNode("Vegetables")->AddComponent<RectTransform>();
    UISystem& ui = UISystem::Of(world);
    ui.RegisterElement("StarsCounter", stars);
    ui.RegisterElement("VegetablesCounter", vegetables);
    EXPECT_EQ(manager->GetCollectableUIRect(CollectableType::Star), stars);
    EXPECT_EQ(manager->GetCollectableUIRect(CollectableType::Vegetable), vegetables);
    EXPECT_EQ(manager->GetCollectableUIRect(CollectableType::Money), nullptr);  // not registered
    EXPECT_EQ(manager->GetCollectableUIRect(CollectableType::None), nullptr);
    // The lookup for Money gave null a moment ago. Registering the element late must still work,
    // so that null may not be cached.
    ui.RegisterElement("MoneyCounter", moneys);
    EXPECT_EQ(manager->GetCollectableUIRect(CollectableType::Money), moneys);
}

}  // namespace
}  // namespace gr::test
