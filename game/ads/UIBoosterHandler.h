#pragma once
// Boosters and offers on the play screen: they turn rewarded advertisements into advantages.
//   UIBoosterHandler       watching an ad switches on a 30-second booster; the panel slides in
//                          at the screen's edge while an ad is ready
//   UIBoosterFree          the same booster without an ad
//   UIBoosterCarHandler    the mower car of the booster garage: an ad, then 30 s at the wheel
//   UITimerHandler         the pet-energy badge: seconds of energy left
//   UIBoosterDialogueHandler  one of two buttons, by whether an ad is ready
//   UIRewardedOfferHandler the money offer shown when something is unaffordable
//   UIGetExtraMoneyHandler money for an ad, then the interrupted purchase continues
//   UIRateUsDialogueHandler  one to five stars; five opens the store page
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/core/GameEvent.h"
#include "game/player/MountHold.h"
#include "game/ui/UIDialogueHandler.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace gr {

class Button;
class CanvasGroup;
class Image;
class RectTransform;
class Text;
class UIAdCheck;

// The slide of the side panels: between the shown position and the hidden one, 200 along x.
class UISidePanel : public Component {
public:
    float _duration = 2;
    Ref<RectTransform> _rect;
    Vector2 _zeroPosition{-10, 0};
    bool IsHidden() const { return _isHidden; }
    bool IsBusy() const { return _isBusy; }

protected:
    static constexpr float kHiddenOffset = 200;
    // Before the first frame tick: 200 to the right of the authored position.
    void MoveAside();
    void SlideIn(std::function<void()> atStart = {});
    void SlideOut(std::function<void()> atStart = {});
    bool _isHidden = true;
    bool _isBusy = false;

private:
    Routine Slide(Vector2 to, bool hidden);
    RoutineHandle _slide;
};

class UIBoosterHandler : public UISidePanel {
public:
    Ref<BoolEvent> _boosterEvent;
    float _boostTime = 30;
    std::array<Ref<Button>, 2> _buttons;  // [0] while the booster runs, [1] the activate button
    Ref<Text> _text;

    void OnBoosterActivate();
    void OnBoosterRefuse();
    void OnFieldCompleted(int level);
    // The booster runs while its panel holds the mount.
    bool IsRunning() const { return _mount.IsHeld(); }
    float TimeLeft() const { return _time; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnAdsUpdate();
    void Activate();
    Routine Countdown();
    void Stop();
    int _updateId = 0;
    float _time = 0;
    RoutineHandle _countdown;
    MountHold _mount;
};

class UIBoosterFree : public Component {
public:
    Ref<BoolEvent> _boosterEvent;
    float _boostTime = 30;
    std::array<Ref<Button>, 2> _buttons;
    Ref<Text> _text;

    void OnBoosterActivate();
    void Start() override;
    void OnDisable() override;

private:
    Routine Countdown();
    void Stop();
    RoutineHandle _countdown;
    MountHold _mount;
};

// The car booster: the player who reaches the car of a booster garage is offered it; watching
// an ad puts the player on the mower for 30 s of unscaled, unfrozen time (the loot-box window
// stops the clock too), with the running badge slid in at the screen's edge.
class UIBoosterCarHandler : public UISidePanel {
public:
    Ref<BoolEvent> _boosterEvent;
    float _boostTime = 30;
    Ref<Text> _text;
    // The car booster runs: the car's trigger makes no second offer meanwhile.
    static bool isCarEnabled;
    static void ResetForTesting() { isCarEnabled = false; }

    // Shows the ad (placement "boostercar"); its reward starts the booster.
    void OnBoosterActivate();
    // The car waits where it stands: nothing to undo.
    void OnBoosterRefuse() {}
    // The car runs while its panel holds the mount.
    bool IsRunning() const { return _mount.IsHeld(); }
    float TimeLeft() const { return _time; }

    void Start() override;
    void OnDisable() override;

private:
    void OnReward();
    Routine Countdown();
    void Finish();
    RoutineHandle lastRoutine;
    float _time = 0;
    MountHold _mount;
};

class UITimerHandler : public UISidePanel {
public:
    Ref<Text> _text;
    Ref<Image> _icon;
    Ref<BoolEvent> _activateUpgradeAction;
    UICallback OnTimerShowed, OnTimerHided, OnTimerUnhided;

    void ShowTimer();
    void UnhideTimer();
    void HideTimer(bool value);
    void UpdateImage();
    // Whole seconds of pet energy left; 0 when nothing drains it.
    static int SecondsLeft(float energy, float consumptionRate);

    void Start() override;

    void OnDisable() override;

private:
    void Raise(bool value);
    Routine EnergyCountdown();
    RoutineHandle _countdown;
};

class UIBoosterDialogueHandler : public Component {
public:
    Ref<UIDialogueHandler> _dialogueHandler;
    std::vector<Ref<Node>> _firstTimeInactive;
    Ref<Node> _loadedAdBtn, _notLoadedAdBtn;
    Ref<Text> _text;

    void OnAdLoad();
    void OnEnable() override;
    void OnDisable() override;

private:
    int _updateId = 0;
};

class UIRewardedOfferHandler : public Component {
public:
    int _minOfferAmount = 100;
    float _duration = 1;
    Ref<Node> _mask;
    Ref<Text> _amount;
    Ref<IntEvent> _moneyReceiving;
    Ref<CanvasGroup> _group;
    // The confirm button's loading state: each new offer waits for an ad before it can be taken.
    Ref<UIAdCheck> _adCheck;

    void OnReceiveOffer(int value);
    void OnConfirm();
    int OfferAmount() const { return _offerAmount; }
    bool IsHidden() const { return _isHidden; }
    // The panel is on its way in or out (a slide stopped by deactivation counts as ended).
    bool IsSliding() const { return _sequence.IsRunning(); }

    void Start() override;

private:
    Routine SlideOut(std::function<void()> then);
    Routine SlideIn();
    Routine Move(Vector3 to);
    void StopSlides();

    int _offerAmount = 0;
    bool _isHidden = true;
    Ref<RectTransform> _rect;
    Vector3 _rectPosition{0}, _rectHiddenPosition{0};
    RoutineHandle _sequence;
};

class UIGetExtraMoneyHandler : public Component {
public:
    Ref<Button> _closeButton;
    Ref<Text> _amountLabel;
    Ref<IntEvent> _moneyReceiving;
    // The get button's loading state while no ad is ready.
    Ref<UIAdCheck> _adCheck;

    // Remembers the purchase to continue once the money came.
    void OnNotEmoughMoney(std::function<void()> onValidate);
    // Remembers the amount and shows "+" followed by it.
    void OnNotEmoughMoney(int amount);
    void OnGetDiscount();

private:
    std::function<void()> _onValidate;
    int _amount = -1;
};

class UIRateUsDialogueHandler : public Component {
public:
    Ref<UIDialogueHandler> _dialogueHandler;
    Ref<IntEvent> _rateEvent;
    Ref<Node> _button;
    std::vector<Ref<Image>> _stars;

    void OnStarClick(int stars);
    void OnRate();
    void OnRefuse();
    int Rate() const { return _rate; }

    // "market://details?id=" followed by the application identifier.
    static std::string StorePage();

    void OnEnable() override;

private:
    int _rate = 0;
};

}  // namespace gr
