/*
 * Keeps one tab of a strip highlighted and, separately, one panel of a list visible. Subscribing
 * and clicking both end in TabSelect, which repaints the buttons before it raises the channel with
 * a zero-based position, the same form of index SelectPanelByIndex takes.
 */
#include "game/ui/TabGroup.h"

#include "engine/scene/Node.h"
#include "engine/ui/Graphic.h"

namespace gr {

namespace {
// Without a sprite the image keeps the one it has and only the tint changes.
void Face(TabButton& button, const Ref<Sprite>& sprite, Color tint) {
    Image* image = button.Background();
    if (!image) return;
    if (sprite.Get()) image->sprite = sprite;
    image->color = tint;
}

// Counts every sibling, not just tabs: with a label as first child, the first tab reports 1.
int PositionAmongSiblings(const Node& n) {
    const Node* parent = n.Parent();
    if (!parent) return 0;
    for (int i = 0; i < parent->ChildCount(); ++i)
        if (parent->Child(i) == &n) return i;
    return 0;
}
}  // namespace

void TabGroup::Subscribe(TabButton* button) {
    if (!button) return;
    _tabButtons.emplace_back(button);
    TabSelect(button);
}

void TabGroup::TabSelect(TabButton* button) {
    if (!button) return;
    selectedTab = Ref<TabButton>(button);
    for (const Ref<TabButton>& ref : _tabButtons)
        if (TabButton* b = ref.Get(); b && b != button) Face(*b, tabIdle, tabIdleColor);
    Face(*button, tabActive, tabActiveColor);
    if (IntEvent* e = OnTabSelected.Get()) e->Raise(PositionAmongSiblings(button->node()));
}

void TabGroup::ResetTabs() {
    for (const Ref<TabButton>& ref : _tabButtons)
        if (TabButton* b = ref.Get()) Face(*b, tabIdle, tabIdleColor);
    selectedTab = {};
}

void TabButton::Start() {
    // Must precede Subscribe, which selects this button at once; Face skips a button whose image
    // is not set.
    background = Ref<Image>(GetComponent<Image>());
    if (TabGroup* g = tabGroup.Get()) g->Subscribe(this);
}

void TabButton::OnPointerClick(PointerEventData&) {
    if (TabGroup* g = tabGroup.Get()) g->TabSelect(this);
}

void PageGroup::SelectPanelByIndex(int index) {
    // Checked before anything is hidden, so an index out of range leaves the visible panel
    // showing.
    if (panels.empty() || index < 0 || index >= static_cast<int>(panels.size())) return;
    for (const Ref<Node>& p : panels)
        if (Node* n = p.Get()) n->SetActive(false);
    if (Node* n = panels[static_cast<std::size_t>(index)].Get()) n->SetActive(true);
}

}  // namespace gr
