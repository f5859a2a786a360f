#pragma once
// Autopilot: plays the game as a person would, through synthetic touches only. It looks at the
// current field's cells, picks the next uncut grass to walk to (sweeping lane by lane along the
// road, so the cut lies in stripes), and holds one finger on the screen's lower half, dragging
// it the way the joystick needs to walk there. Once a field is complete the next field is the
// current one, so it walks on into it. It presses on the user interface only to click the
// buttons of a dialogue window that covers the game.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <vector>

namespace gr {

class CharacterControll;
class FieldData;
class UIDialogueHandler;
class UIFading;
class ChainCutting;
class GarageTrigger;
class Truck;
class EggCutter;
class UIFlyingMoneysHandler;
class SlicingLootBox;
class CarBoosterHandler;
class UIRewardedOfferHandler;

class Autopilot : public Component {
public:
    // After the event system, before the game reads input (the touches take effect next frame).
    static constexpr int kExecutionOrder = -9000;
    static constexpr int kFingerId = 7;
    // The tag of the button a player would take in a covering window.
    static constexpr const char* kChoiceTag = "AutopilotChoice";
    // How far the finger is dragged from where it went down, in pixels (past the stick's ring,
    // so the character walks at full speed).
    static constexpr float kDragPixels = 90.0f;
    // The joystick's direction is turned by this much before it becomes a walking direction.
    static constexpr float kStickTurnDegrees = 45.0f;
    // The play screen's buttons it presses now and then: the inventory (opened once every few
    // fields, looked at and closed) and the saw upgrade (when the money pays for one).
    static constexpr const char* kInventoryButton = "InventoryButton";
    static constexpr const char* kSawUpgradeButton = "SawUpgradeButton";
    static constexpr int kFieldsPerInventoryLook = 3;
    // Seconds between choices of the next grass to walk to.
    static constexpr float kReplanSeconds = 0.25f;

    int ExecutionOrder() const override { return kExecutionOrder; }

    // The screen drag that makes the character walk along a world direction.
    static Vector2 DragFor(const Vector3& worldDirection);
    // The next cell to walk to from `position` heading along `heading`, or -1 when the field
    // holds no uncut cell. Cells in `skip` are passed over.
    static int ChooseCell(const FieldData& field, const Vector3& position, const Vector3& heading, const std::vector<std::uint8_t>& skip);
    // The same among cells at least `minDistance` away.
    static int ChooseCell(const FieldData& field, const Vector3& position, const Vector3& heading, const std::vector<std::uint8_t>& skip,
                          float minDistance);

    // Something the saw must be held against (a chain of the chained truck), or false.
    bool FindCutTarget(const Vector3& from, Vector3& out) const;
    // Where to stand so that a tired pet on the truck is fed, or false.
    bool FindFeedingSpot(Vector3& out) const;
    // Where a garage truck waits to be taken, or where to step up to a truck garage that would
    // open (while the player has no truck), or false.
    bool FindWaitingTruck(Vector3& out) const;

    bool HasTarget() const { return _target >= 0; }
    Vector3 TargetPosition() const { return _targetPosition; }

    void Update() override;

private:
    CharacterControll* FindCharacter() const;
    bool ClickCoveringDialogue();
    // A money offer that can be taken now (the player looks at something the money does not
    // pay for): its button is tapped. True while an offer comes or goes, so nothing else is
    // tapped from under it.
    bool TakeMoneyOffer();
    // In a shop window each offer card is looked at once per opening (a tap on it) before the
    // window's choice is taken; true when it tapped one.
    bool LookAtOfferCards(Node& window);
    // Taps a play-screen button when it is time to; true when it tapped.
    bool TapShopButtons();
    bool Tap(Node* button);
    void RefreshLookups() const;
    void Steer(const Vector3& direction);
    void Release();
    // Holds the saw against a cut target; false when there is none.
    bool SteerToCutTarget(CharacterControll& character);
    // Runs at a loot box that can be cut now; false when there is none.
    bool SteerToLootBox(CharacterControll& character);
    // Walks up to the mower car waiting at a booster garage nearby (once per car); false when
    // there is none.
    bool SteerToBoosterCar(CharacterControll& character);

    bool _touching = false;
    Vector2 _touchOrigin{0};
    int _target = -1;
    Vector3 _targetPosition{0};
    Vector3 _heading{1, 0, 0};
    float _replanTimer = 0;
    float _stuckTimer = 0;
    Vector3 _lastPosition{0};
    const FieldData* _field = nullptr;
    std::vector<std::uint8_t> _skip;
    float _clickCooldown = 0;
    int _tapFrames = 0;
    int _lastLookLevel = 0;
    float _upgradeCooldown = 0;
    // Every dialogue and fading window, chain, egg, loot box and offer card of the world, active or not, in creation
    // order; found again only when components were added since.
    mutable std::vector<Ref<UIDialogueHandler>> _dialogues;
    mutable std::vector<Ref<UIFading>> _fadings;
    mutable std::vector<Ref<ChainCutting>> _chains;
    mutable std::vector<Ref<Truck>> _trucks;
    mutable std::vector<Ref<GarageTrigger>> _truckGarages;
    mutable std::vector<Ref<EggCutter>> _eggs;
    mutable std::vector<Ref<SlicingLootBox>> _lootBoxes;
    mutable std::vector<Ref<UIRewardedOfferHandler>> _offers;
    mutable std::vector<Ref<CarBoosterHandler>> _cars;
    mutable std::uint64_t _lookupsSeen = ~std::uint64_t(0);
    Ref<Node> _lootBox;
    // The shop window being looked at and the offer cards already looked at in this opening.
    Ref<Node> _lookedWindow;
    std::vector<Ref<Node>> _lookedCards;
    Ref<UIFlyingMoneysHandler> _moneys;
    // How long a shown money offer has waited for its ad to load, and for how long at most.
    static constexpr float kOfferPatienceSeconds = 5.0f;
    float _offerWait = 0;
    // The cars already walked up to (or given up on), and how long the current walk has taken.
    std::vector<Ref<Node>> _visitedCars;
    float _carWalk = 0;
    float _lootBoxScan = 0;
};

}  // namespace gr
