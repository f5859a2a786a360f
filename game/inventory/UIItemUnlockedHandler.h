#pragma once
// UIItemUnlockedHandler: the pop-up that presents a saw or a pet the player has just unlocked.
// Show opens it on its own panel: the icon appears after 1 s (and the lock opens), the name 0.3 s
// later, and 2 s after that the panel fades out by itself. An outfit shows nothing.
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace gr {

class DataAsset;
class Image;
class Text;
class UIFading;

class UIItemUnlockedHandler : public Component {
public:
    static constexpr float kIconDelay = 1.0f;
    static constexpr float kTitleDelay = 0.3f;
    static constexpr float kCloseDelay = 2.0f;

    float _duration = 5;  // not read: the pop-up closes on its own timing
    Ref<UIFading> _uiFading;
    Ref<Node> _title;
    Ref<Text> _titleText;
    Ref<Node> _description;
    Ref<Node> _lockClose;
    Ref<Node> _loclOpen;
    Ref<Image> _icon;

    // Answers the item-unlocked channels. The handler sits on the pop-up's panel with its fader.
    // A second unlock while the pop-up is up starts it over with the new item.
    void Show(DataAsset* asset);

    void OnDisable() override;

private:
    Routine Presenting();
    void ResetView();
};

}  // namespace gr
