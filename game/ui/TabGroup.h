#pragma once
// A general tab strip and its pages. Each TabButton subscribes to its TabGroup before its first
// frame tick; subscribing selects the button, so after start-up the last one is selected. A click
// selects a tab: it takes the active sprite, the others the idle one, and the group raises its
// channel with the tab's position among its parent's children. A PageGroup shows one panel of
// its list.
#include "engine/core/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/EventSystem.h"
#include "game/core/GameEvent.h"

#include <vector>

namespace gr {

class Image;
class Sprite;
class TabButton;

class TabGroup : public Component {
public:
    Ref<Sprite> tabIdle;
    Ref<Sprite> tabActive;
    // Tints that go with the sprites (white leaves a sprite as drawn).
    Color tabIdleColor = Color::White();
    Color tabActiveColor = Color::White();
    Ref<IntEvent> OnTabSelected;
    bool forceSelectFirst = true;  // not read
    int forceSelectIndex = 0;      // not read
    const std::vector<Ref<TabButton>>& TabButtons() const { return _tabButtons; }

    TabButton* SelectedTab() const { return selectedTab.Get(); }
    void Subscribe(TabButton* button);
    void TabSelect(TabButton* button);
    // Every button idle, none selected.
    void ResetTabs();

private:
    std::vector<Ref<TabButton>> _tabButtons;
    Ref<TabButton> selectedTab;
};

class TabButton : public Component, public IPointerClickHandler {
public:
    Ref<TabGroup> tabGroup;
    Image* Background() const { return background.Get(); }

    void Start() override;
    void OnPointerClick(PointerEventData& e) override;

private:
    Ref<Image> background;
};

class PageGroup : public Component {
public:
    std::vector<Ref<Node>> panels;
    void SelectPanelByIndex(int index);
};

}  // namespace gr
