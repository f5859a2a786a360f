#pragma once
// The loot-box reward window: a star or a money panel offers its amount for watching a
// rewarded advertisement. While the window is open the joystick is off, the game's timers stand
// still (its dialogue handler) and boosters do not count down (UIEnabled). The refuse button
// fades in two seconds after the window became interactable.
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/core/CollectableType.h"

#include <vector>

namespace gr {

class Camera;
class CanvasGroup;
class PlayerInput;
class Text;
class UIDialogueHandler;
class UILootBoxCollectable;

class UILootBoxView : public Component {
public:
    Ref<Camera> _camera;
    Ref<CanvasGroup> _refuse;
    std::vector<Ref<UILootBoxCollectable>> _collectablePanel;  // 0: stars, 1: money
    std::vector<Ref<Node>> _particleBackground;
    Ref<UIDialogueHandler> _handler;
    Ref<PlayerInput> _playerInput;
    float _delayTimerRefuse = 2;

    // True while a reward window is enabled.
    static bool UIEnabled() { return _uiEnabled; }
    UILootBoxCollectable* CurrentCollectable() const { return _currentCollectable.Get(); }

    void SetStarCollectable() { Show(0); }
    void SetMoneyCollectable() { Show(1); }

    void OnEnable() override;
    void OnDisable() override;

    static void ResetForTesting() { _uiEnabled = false; }

private:
    void Show(int panel);
    Routine RefuseTimer();

    static inline bool _uiEnabled = false;
    Ref<UILootBoxCollectable> _currentCollectable;
    RoutineHandle _timerLoop;
    int _interactableId = 0;
};

class UILootBoxCollectable : public Component {
public:
    Ref<Node> _button;
    int _rewardAmount = 0;
    CollectableType _collectableType = CollectableType::Star;
    Ref<Text> _rewardAmountLabel;
    Ref<Node> _loadingIcon;
    Ref<Node> _normalIconBtn;
    Ref<UILootBoxView> _lootboxHandler;

    int RewardAmount() const { return _rewardAmount; }
    CollectableType GetCollectableType() const { return _collectableType; }
    Node* LoadingIcon() const { return _loadingIcon.Get(); }
    Node* NormalIconBtn() const { return _normalIconBtn.Get(); }

    void OnEnable() override;
    void OnDisable() override;

private:
    Routine Pulse();
    RoutineHandle _buttonPulseLoop;
};

// The advertisement logic of the window: the ad button while a rewarded ad is ready, the
// loading icon until one loads; watching it to the reward pays the panel's amount.
class UILootBoxRewardHandler : public Component {
public:
    Ref<UIDialogueHandler> _handler;
    Ref<UILootBoxView> _lootboxHandler;

    // The advertisement button.
    void OnRewardShow();
    // Credits the current panel's amount one second of game time later.
    void PayToChest();

    // Reward listeners registered by this window (one per opening at most).
    int RewardListeners() const { return _rewardId != 0 ? 1 : 0; }

    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowButton(bool ready);
    void OnReward();
    void StopListening();

    int _loadedId = 0;
    int _rewardId = 0;
};

}  // namespace gr
