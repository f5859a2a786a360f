#pragma once
// AdCardView: draws the simulated network's overlay (the ad card or the mediation debugger)
// with the user-interface toolkit, on an overlay canvas above every other canvas. It only
// draws: the network itself reads the taps (see SimulatedAdNetwork.h). Its nodes survive scene
// loads and are rebuilt if something destroyed them.
#include "engine/scene/Object.h"
#include "engine/services/SimulatedAdNetwork.h"

namespace gr {

class World;
class Node;
class Image;
class Text;
class RectTransform;

class AdCardView {
public:
    static constexpr int kSortingOrder = 30000;

    // Shows, updates or hides the view to match `overlay` (nullptr: nothing on screen).
    void Sync(World& world, const AdOverlay* overlay);
    // The view's root, for tests (empty before the first overlay).
    Node* Root() const { return _root.Get(); }
    // The labels, for tests.
    std::string CountdownText() const;
    std::string HeadlineText() const;

private:
    void Build(World& world);

    Ref<Node> _root;
    Ref<Image> _background, _art, _sun, _action, _close;
    Ref<Text> _title, _headline, _countdown, _skipHint, _actionLabel, _lines;
    Ref<RectTransform> _closeRect, _actionRect, _artRect, _sunRect, _skipRect;
};

}  // namespace gr
