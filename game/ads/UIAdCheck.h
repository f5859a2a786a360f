#pragma once
// The loading state of buttons that pay with a rewarded advertisement, the loading button that
// only reports availability, and the consent window's privacy-policy link.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <string>
#include <vector>

namespace gr {

class CanvasGroup;
class Text;
class UIButtonLoadingAds;

// On a pay button. While loading, the loading button covers it and the real button's parts are
// transparent and untouchable; a loaded rewarded ad ends the loading state.
class UIAdCheck : public Component {
public:
    Ref<Node> _loadingBtn;
    Ref<Text> _loadingLbl;
    std::vector<Ref<CanvasGroup>> _toggleCanvases;

    // Taken at creation; looked up on the loading button when it was set later.
    UIButtonLoadingAds* LoadingButton() const;
    bool IsProcessRewarded() const { return _isProcessRewardedLogic; }
    void SetIsProcessRewarded(bool value);
    // Replaces the loading label's text, only when the label already holds one.
    void SetLoadingText(const std::string& text);

    void Awake() override;
    void OnDisable() override;

private:
    void EndLoading();
    void StopListening();
    void SetGroups(bool visible);

    Ref<UIButtonLoadingAds> _loadingButton;
    bool _isProcessRewardedLogic = false;
    int _loadedId = 0;
};

class UIButtonLoadingAds : public Component {
public:
    std::string _sourcePlacement;
    void SetSourcePlacement(const std::string& placement) { _sourcePlacement = placement; }
    void Click();
};

// On the consent window: opens the window with its dialogue fade when it is shown, and opens
// the privacy-policy page (its address is a setting) in the system browser.
class UIGDPRHandler : public Component {
public:
    void GoToPolicy();
    void OnEnable() override;
};

}  // namespace gr
