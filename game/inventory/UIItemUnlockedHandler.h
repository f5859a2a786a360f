#pragma once
// UIItemUnlockedHandler: the pop-up that presents a saw or a pet the player has just unlocked.
// Show opens it on its own panel: the icon appears after 1 s (and the lock opens), the name 0.3 s
// later, and 2 s after that the panel fades out by itself. An outfit shows nothing.
#include "game/ui/UIUnlockPopup.h"

namespace gr {

class DataAsset;
class Image;
class Text;

class UIItemUnlockedHandler : public UIUnlockPopup {
public:
    static constexpr float kIconDelay = 1.0f;
    static constexpr float kTitleDelay = 0.3f;
    static constexpr float kCloseDelay = 2.0f;

    Ref<Text> _titleText;
    Ref<Image> _icon;

    // Answers the item-unlocked channels. The handler sits on the pop-up's panel with its fader.
    // A second unlock while the pop-up is up starts it over with the new item.
    void Show(DataAsset* asset);

protected:
    // The icon comes up with the opening lock.
    void OnUnlocking() override;
};

}  // namespace gr
