// The play screen's side panels in the game scene: shown where they are shown, each has its own
// place on the screen at phone sizes, clear of the buttons beside them (a tap meant for one
// button must never land on another).
#include "../GameContentFixture.h"
#include "game/core/CoreTestSupport.h"

#include "content/Content.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/UIBoosterHandler.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gr::test {
namespace {

class PlayScreen : public GameContentFixture, public ::testing::WithParamInterface<Vector2Int> {};

TEST_P(PlayScreen, TheSidePanelsAndTheButtonsBesideThemDoNotOverlap) {
    const Vector2Int screen = GetParam();
    world->GetInput().screenSize = screen;
    ASSERT_TRUE(world->LoadScene("game"));
    Step(*world, 2);
    // Hidden, a side panel is wholly off the screen's edge, both where it waits before it was
    // ever shown and where it slides out to; then measured where it stands shown.
    for (const char* name : {"BoosterPanel", "CarBoosterPanel", "EnergyBadge"}) {
        Node* n = world->FindNode(name, true);
        ASSERT_TRUE(n) << name;
        auto* rt = n->GetComponent<RectTransform>();
        ASSERT_TRUE(n->GetComponent<UISidePanel>()->IsHidden()) << name;
        EXPECT_GE(Covered(*n).x, static_cast<float>(screen.x) - 0.5f) << name << " shows a sliver before it was shown";
        rt->anchoredPosition = Vector2(200, 0);
        EXPECT_GE(Covered(*n).x, static_cast<float>(screen.x) - 0.5f) << name << " shows a sliver while hidden";
        rt->anchoredPosition = n->GetComponent<UISidePanel>()->_zeroPosition;
    }
    Node* offer = world->FindNode("MoneyOffer", true);
    ASSERT_TRUE(offer);
    offer->GetComponent<RectTransform>()->anchoredPosition = Vector2(175, 0);

    const char* names[] = {"BoosterPanel", "CarBoosterPanel", "EnergyBadge", "MoneyOffer", "SawUpgradeButton",
                           "PetUpgradeButton", "BonusButton", "InventoryButton", "SoundToggle"};
    std::vector<Rect> rects;
    std::vector<bool> shown;
    const Rect whole(0, 0, static_cast<float>(screen.x), static_cast<float>(screen.y));
    for (const char* name : names) {
        Node* n = world->FindNode(name, true);
        ASSERT_TRUE(n) << name;
        const Rect r = Covered(*n);
        rects.push_back(r);
        // The PET button shows only with a pet; the SAW button then moves down out of its way.
        shown.push_back(n->ActiveInHierarchy());
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.xMax() <= whole.xMax() && r.yMax() <= whole.yMax())
            << name << " leaves the screen: " << r.x << "," << r.y << " to " << r.xMax() << "," << r.yMax();
    }
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
            if (!shown[i] || !shown[j]) continue;
            const Rect o = rects[i].Intersect(rects[j]);
            EXPECT_FALSE(o.width > 0.5f && o.height > 0.5f) << names[i] << " overlaps " << names[j];
        }
    // The steering finger goes down at half the width, 0.22 of the height from the bottom, and
    // drags up to 90 pixels: no panel sits under it.
    const Rect finger(screen.x * 0.5f - 130, screen.y * 0.22f - 130, 260, 260);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const Rect o = rects[i].Intersect(finger);
        EXPECT_FALSE(o.width > 0.5f && o.height > 0.5f) << names[i] << " is under the steering finger";
    }
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, PlayScreen, ::testing::Values(Vector2Int(540, 960), Vector2Int(720, 1600), Vector2Int(1080, 1920)),
                         [](const auto& info) { return std::to_string(info.param.x) + "x" + std::to_string(info.param.y); });

}  // namespace
}  // namespace gr::test
