// The general tab strip and page group: subscription order, the faces, the channel's index and
// out-of-range pages.
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameEventListener.h"
#include "game/ui/TabGroup.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace gr::test {
namespace {

// Builds a strip with a title and three tab buttons, and records the indexes its group raises. A
// tab that subscribes or is clicked becomes the group's selection, which recolours the backgrounds
// and raises the index on the channel; the listener appends it to `raised`. The page group is
// tested apart, with plain nodes as panels.
struct Strip {
    World world;
    TabGroup* group = nullptr;
    std::vector<TabButton*> tabs;
    std::vector<int> raised;
    Strip() {
        auto* channel = world.Assets().Create<IntEvent>("Tab");
        world.Construct("Strip", [&](Node& root) {
            root.AddComponent<RectTransform>();
            group = root.AddComponent<TabGroup>();
            group->tabIdleColor = Color(0.5f, 0.5f, 0.5f, 1);
            group->tabActiveColor = Color(1, 0.7f, 0.2f, 1);
            group->OnTabSelected = Ref<IntEvent>(channel);
            // A plain child first: the index is the button's place among all its siblings.
            root.GetWorld().CreateNode("Title", &root)->AddComponent<RectTransform>();
            for (int i = 0; i < 3; ++i) {
                Node* n = root.GetWorld().CreateNode("Tab" + std::to_string(i), &root);
                n->AddComponent<RectTransform>();
                n->AddComponent<Image>();
                auto* tab = n->AddComponent<TabButton>();
                tab->tabGroup = Ref<TabGroup>(group);
                tabs.push_back(tab);
            }
            // Attached after the tabs, yet it hears all three subscriptions, because they happen
            // only once the whole tree has been built.
            auto* l = root.AddComponent<IntListener>();
            l->SetGameEvent(channel);
            // The callback captures this, so a Strip must stay where it was constructed and not be
            // copied or moved.
            l->Response().AddListener([this](const std::int32_t& v) { raised.push_back(v); });
        });
        Step(world, 1);
    }
    // Reads the colour on the button itself, so the tests check the face separately from
    // SelectedTab.
    bool Active(int i) const { return tabs[i]->Background()->color == group->tabActiveColor; }
};

TEST(TabStripTest, TheLastToSubscribeIsSelectedAndAClickSelectsItsTab) {
    Strip s;
    // The title holds place 0, so the tabs raise 1, 2 and 3; each selects itself on subscribing
    // and the last one stays selected.
    EXPECT_EQ(s.raised, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(s.group->SelectedTab(), s.tabs[2]);
    EXPECT_FALSE(s.Active(0));
    EXPECT_FALSE(s.Active(1));
    EXPECT_TRUE(s.Active(2));
    PointerEventData e;
    // The first tab raises 1, not 0, again because of the title.
    s.tabs[0]->OnPointerClick(e);
    EXPECT_EQ(s.raised.back(), 1);
    EXPECT_TRUE(s.Active(0));
    EXPECT_FALSE(s.Active(2));
    s.group->ResetTabs();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(s.Active(i));
    EXPECT_EQ(s.group->SelectedTab(), nullptr);
}

TEST(TabStripTest, APageGroupShowsOnePanelAndIgnoresOthers) {
    World world;
    auto* pages = world.CreateNode("Pages")->AddComponent<PageGroup>();
    pages->SelectPanelByIndex(0);  // no panels: nothing happens
    std::vector<Node*> panels;
    for (int i = 0; i < 3; ++i) {
        panels.push_back(world.CreateNode("Panel" + std::to_string(i)));
        pages->panels.emplace_back(panels.back());
    }
    pages->SelectPanelByIndex(1);
    EXPECT_FALSE(panels[0]->ActiveSelf());
    EXPECT_TRUE(panels[1]->ActiveSelf());
    EXPECT_FALSE(panels[2]->ActiveSelf());
    // With three panels, 3 is just past the end and -1 just before the start; both must leave
    // panel 1 showing instead of hiding everything.
    for (int outside : {3, -1}) {
        pages->SelectPanelByIndex(outside);
        EXPECT_TRUE(panels[1]->ActiveSelf()) << outside;
        EXPECT_FALSE(panels[0]->ActiveSelf()) << outside;
    }
}

}  // namespace
}  // namespace gr::test
