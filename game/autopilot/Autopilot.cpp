#include "game/autopilot/Autopilot.h"

#include "engine/core/RunReport.h"
#include "engine/input/Input.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/services/Services.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/ads/UIAdCheck.h"
#include "game/ads/UIBoosterHandler.h"
#include "game/collectables/SlicingLootBox.h"
#include "game/collectables/UIFlyingMoneysHandler.h"
#include "game/inventory/UITradeDialogueHandlerV2.h"
#include "game/core/LevelManager.h"
#include "game/grass/FieldData.h"
#include "game/inventory/InventoryItem.h"
#include "game/player/Saw.h"
#include "game/player/SawInventory.h"
#include "game/player/CharacterControll.h"
#include "game/player/ChainCutting.h"
#include "game/pets/EggCutter.h"
#include "game/pets/PetHandler.h"
#include "game/vehicles/Garages.h"
#include "game/vehicles/Truck.h"
#include "game/vehicles/TruckFollowCharacter.h"
#include "engine/physics/Collider.h"
#include "game/ui/UIDialogueHandler.h"
#include "game/ui/UIFading.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gr {

namespace {
// The walk aims at grass at least this far ahead: the saw cuts what lies on the way, and a
// target closer than the character's turning circle would have it walk round in circles.
constexpr float kLookAhead = 2.5f;
// Weights of the choice: staying in the current lane (across the road) costs more than going
// along it, and turning back costs extra, so the cut runs in long stripes.
constexpr float kAcrossWeight = 3.0f;
constexpr float kTurnBackCost = 6.0f;
constexpr float kStuckSeconds = 2.5f;

// A pay button still under its loading pill: a tap would only ask whether an ad is there.
bool WaitsForAd(const Button& b) {
    const UIAdCheck* check = b.GetComponent<UIAdCheck>();
    const Node* loading = check ? check->_loadingBtn.Get() : nullptr;
    return loading && loading->ActiveSelf();
}

Node* FindNamed(Node& n, std::string_view name) {
    if (n.Name() == name) return &n;
    for (auto& c : n.Children())
        if (Node* f = FindNamed(*c, name)) return f;
    return nullptr;
}
}  // namespace

Vector2 Autopilot::DragFor(const Vector3& worldDirection) {
    const Vector3 stick = Math::AngleAxis(-kStickTurnDegrees, Math::kUp) * Vector3(worldDirection.x, 0, worldDirection.z);
    return Math::SafeNormalize(Vector2(stick.x, stick.z));
}

int Autopilot::ChooseCell(const FieldData& field, const Vector3& position, const Vector3& heading, const std::vector<std::uint8_t>& skip) {
    const int ahead = ChooseCell(field, position, heading, skip, kLookAhead);
    return ahead >= 0 ? ahead : ChooseCell(field, position, heading, skip, 0.0f);
}

int Autopilot::ChooseCell(const FieldData& field, const Vector3& position, const Vector3& heading, const std::vector<std::uint8_t>& skip,
                          float minDistance) {
    const FieldParams& params = field.Params;
    int best = -1;
    float bestCost = std::numeric_limits<float>::max();
    const bool hasSkip = skip.size() == params.grassColors.size();
    const Vector3 origin = params.Origin();  // what GetPosition adds to every cell
    const int count = static_cast<int>(params.grassColors.size());
    constexpr int kRow = static_cast<int>(CellGrid::kRowSize);
    for (int i = 0; i < count; ++i) {
        // A row without uncut grass holds nothing to choose.
        if (i % kRow == 0 && params.UncutInRow(static_cast<std::size_t>(i / kRow)) == 0) {
            i += kRow - 1;
            continue;
        }
        if (!(params.grassColors[i].w > 0.0f) || (hasSkip && skip[i])) continue;
        const Vector3 v = (params.grassPositions[i] + origin) - position;
        const float along = std::abs(v.x), across = std::abs(v.z);
        if (along * along + across * across < minDistance * minDistance) continue;
        float cost = along + kAcrossWeight * across;
        if (v.x * heading.x + v.z * heading.z < 0) cost += kTurnBackCost;
        if (cost < bestCost) {
            bestCost = cost;
            best = i;
        }
    }
    return best;
}

CharacterControll* Autopilot::FindCharacter() const {
    LevelManager* manager = LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance();
    CharacterControll* c = manager ? manager->Character.Get() : nullptr;
    return c ? c : GetWorld().FindObjectOfType<CharacterControll>();
}

void Autopilot::Steer(const Vector3& direction) {
    SyntheticInput input(GetWorld().GetInput());
    const Vector2Int screen = Input::ScreenSize();
    if (!_touching) {
        // Low on the screen, clear of the counters and the bars at the top.
        _touchOrigin = Vector2(screen.x * 0.5f, screen.y * 0.22f);
        input.TouchBegan(kFingerId, _touchOrigin);
        _touching = true;
        return;
    }
    input.TouchMoved(kFingerId, _touchOrigin + DragFor(direction) * kDragPixels);
}

void Autopilot::Release() {
    if (!_touching) return;
    SyntheticInput(GetWorld().GetInput()).TouchEnded(kFingerId, _touchOrigin);
    _touching = false;
}

bool Autopilot::FindCutTarget(const Vector3& from, Vector3& out) const {
    // Within reach of the road around the player: the chained truck beside the field.
    constexpr float kReach = 45.0f;
    float best = kReach * kReach;
    bool found = false;
    auto consider = [&](const Vector3& at) {
        const float d = Math::SqrMagnitude(Vector3(at.x - from.x, 0, at.z - from.z));
        if (d < best) {
            best = d;
            out = at;
            found = true;
        }
    };
    RefreshLookups();
    for (const auto& ref : _chains) {
        ChainCutting* chain = ref.Get();
        if (!chain || !chain->node().ActiveInHierarchy()) continue;
        const Collider* c = chain->GetComponent<Collider>();
        if (!chain->IsBroken() && c && c->InWorld()) consider(chain->node().Position());
    }
    // An egg in the field hatches a pet.
    for (const auto& ref : _eggs) {
        EggCutter* egg = ref.Get();
        if (!egg || !egg->node().ActiveInHierarchy()) continue;
        const Collider* c = egg->GetComponent<Collider>();
        if (!egg->IsBroken() && c && c->InWorld()) consider(egg->node().Position());
    }
    return found;
}

bool Autopilot::FindFeedingSpot(Vector3& out) const {
    // A tired pet rides the truck: walk into the truck's pet trigger while there are vegetables
    // to throw (or some are still on their way).
    LevelManager* manager = LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance();
    PetInventory* pets = manager ? manager->PetInventory.Get() : nullptr;
    Pet* pet = pets ? pets->ItemComponent() : nullptr;
    if (!pet || !pet->IsTired) return false;
    PetHandler* handler = pets->GetComponent<PetHandler>();
    if (manager->VegetableCount() <= 0 && !(handler && handler->IsFeeding())) return false;
    TruckFollowCharacter* truck = TruckFollowCharacter::Find(GetWorld());
    Node* trigger = truck ? truck->_petTrigger.Get() : nullptr;
    if (!trigger || !trigger->ActiveInHierarchy()) return false;
    const Collider* c = trigger->GetComponent<Collider>();
    out = c ? c->bounds().center : trigger->Position();
    return true;
}

bool Autopilot::FindWaitingTruck(Vector3& out) const {
    // A garage truck out of its garage waits for the player to come and take it; only one in
    // the field being mowed can be reached (the garage stands beyond its far fence).
    LevelManager* manager = LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance();
    Node* sector = manager && !manager->IsOwnsTruck ? manager->CurrentSector() : nullptr;
    if (!sector || sector->ChildCount() == 0) return false;
    const float from = sector->Position().x, to = sector->Child(0)->Position().x;
    auto inField = [&](const Node& n) { return n.ActiveInHierarchy() && n.Position().x > from && n.Position().x < to; };
    RefreshLookups();
    for (const auto& ref : _trucks)
        if (Truck* t = ref.Get(); t && t->IsWaiting() && inField(t->node())) {
            out = t->node().Position();
            return true;
        }
    // A truck garage that would open for the player: step up to it first.
    if (!GarageTruckHandler::CanOpen()) return false;
    for (const auto& ref : _truckGarages)
        if (GarageTrigger* g = ref.Get(); g && !g->hasReached && inField(g->node())) {
            out = g->node().Position();
            return true;
        }
    return false;
}

bool Autopilot::SteerToCutTarget(CharacterControll& character) {
    const Vector3 p = character.node().Position();
    Vector3 target;
    if (!FindCutTarget(p, target)) return false;
    // The saw works ahead of the character: stand still once its cutting volume is on the target.
    Vector3 saw = p;
    if (Node* cutter = FindNamed(character.node(), "Cutter")) saw = cutter->Position();
    Vector3 toSaw = target - saw;
    toSaw.y = 0;
    if (Math::Magnitude(toSaw) < 0.5f) {
        Release();
        return true;
    }
    Vector3 to = target - p;
    to.y = 0;
    const Vector3 direction = Math::SafeNormalize(to);
    if (Math::IsNearlyZero(direction)) {
        Release();
        return true;
    }
    _heading = direction;
    Steer(direction);
    return true;
}

void Autopilot::RefreshLookups() const {
    const World& world = GetWorld();
    if (world.RegisteredComponents() == _lookupsSeen) return;
    _lookupsSeen = world.RegisteredComponents();
    _dialogues.clear();
    _fadings.clear();
    _chains.clear();
    for (UIDialogueHandler* d : world.FindObjectsOfType<UIDialogueHandler>(true)) _dialogues.emplace_back(d);
    for (UIFading* f : world.FindObjectsOfType<UIFading>(true)) _fadings.emplace_back(f);
    for (ChainCutting* c : world.FindObjectsOfType<ChainCutting>(true)) _chains.emplace_back(c);
    _trucks.clear();
    for (Truck* t : world.FindObjectsOfType<Truck>(true)) _trucks.emplace_back(t);
    _truckGarages.clear();
    for (GarageTrigger* g : world.FindObjectsOfType<GarageTrigger>(true)) _truckGarages.emplace_back(g);
    _eggs.clear();
    for (EggCutter* e : world.FindObjectsOfType<EggCutter>(true)) _eggs.emplace_back(e);
    _lootBoxes.clear();
    for (SlicingLootBox* b : world.FindObjectsOfType<SlicingLootBox>(true)) _lootBoxes.emplace_back(b);
    _offers.clear();
    for (UIRewardedOfferHandler* o : world.FindObjectsOfType<UIRewardedOfferHandler>(true)) _offers.emplace_back(o);
    _cars.clear();
    for (CarBoosterHandler* c : world.FindObjectsOfType<CarBoosterHandler>(true)) _cars.emplace_back(c);
}

bool Autopilot::SteerToLootBox(CharacterControll& character) {
    // Looked for a few times a second: a box of the current field that the saw may open.
    if ((_lootBoxScan -= Time::UnscaledDeltaTime()) <= 0) {
        _lootBoxScan = kReplanSeconds;
        _lootBox = Ref<Node>();
        RefreshLookups();
        for (const auto& ref : _lootBoxes) {
            SlicingLootBox* box = ref.Get();
            if (!box || !box->node().ActiveInHierarchy()) continue;
            if (box->IsUnlockSector() && !box->IsLegacySector() && !box->IsBursting()) _lootBox = Ref<Node>(&box->node());
        }
    }
    Node* box = _lootBox.Get();
    const SlicingLootBox* lootBox = box ? box->GetComponent<SlicingLootBox>() : nullptr;
    if (!lootBox || lootBox->IsBursting()) return false;
    // A box runs as fast as a person walks: it is worth going for only when it comes near, and
    // then at where it will be when the saw gets there.
    constexpr float kChaseDistance = 9.0f;
    const Vector3 p = character.node().Position();
    Vector3 to = box->Position() - p;
    to.y = 0;
    const float distance = Math::Magnitude(to);
    if (distance > kChaseDistance) return false;
    const float lead = Math::Clamp01(distance / 7.0f);
    to += box->Forward() * (lootBox->SpeedMove() * lead);
    to.y = 0;
    const Vector3 direction = Math::SafeNormalize(to);
    if (Math::IsNearlyZero(direction)) return false;
    _heading = direction;
    Steer(direction);
    return true;
}

bool Autopilot::SteerToBoosterCar(CharacterControll& character) {
    if (character.IsMount || UIBoosterCarHandler::isCarEnabled) return false;
    // Near the road only: a car further off is not worth the walk.
    constexpr float kReach = 30.0f;
    constexpr float kGiveUpSeconds = 8.0f;
    const Vector3 p = character.node().Position();
    RefreshLookups();
    for (const auto& ref : _cars) {
        CarBoosterHandler* car = ref.Get();
        if (!car || !car->node().ActiveInHierarchy() || !car->IsWaiting()) continue;
        Node* n = &car->node();
        if (std::any_of(_visitedCars.begin(), _visitedCars.end(), [n](const Ref<Node>& r) { return r.Get() == n; })) continue;
        Vector3 to = n->Position() - p;
        to.y = 0;
        const float distance = Math::Magnitude(to);
        if (distance > kReach) continue;
        // At the car (its trigger has met the character) or out of time: this car is done with.
        if (distance < 1.0f || (_carWalk += Time::UnscaledDeltaTime()) > kGiveUpSeconds) {
            _visitedCars.emplace_back(n);
            _carWalk = 0;
            Release();
            return false;
        }
        _heading = Math::SafeNormalize(to);
        Steer(_heading);
        return true;
    }
    return false;
}

bool Autopilot::ClickCoveringDialogue() {
    RefreshLookups();
    // The last covering one counts, as a scan of the live active windows would find it.
    Node* window = nullptr;
    for (const auto& ref : _dialogues)
        if (UIDialogueHandler* d = ref.Get(); d && d->node().ActiveInHierarchy() && d->IsCovering()) window = &d->node();
    if (!window)
        for (const auto& ref : _fadings)
            if (UIFading* f = ref.Get(); f && f->node().ActiveInHierarchy() && f->IsCovering()) window = &f->node();
    if (!window) {
        _lookedWindow = Ref<Node>();
        return false;
    }
    if (_clickCooldown > 0) return true;
    // Coins on their way to the counter are watched until they land: they may pay for what is next.
    if (!_moneys) _moneys = Ref<UIFlyingMoneysHandler>(GetWorld().FindObjectOfType<UIFlyingMoneysHandler>());
    if (const UIFlyingMoneysHandler* m = _moneys.Get(); m && m->PacksFlying() > 0) return true;
    if (LookAtOfferCards(*window)) return true;
    // A window's designer marks the button a player would take with the choice tag; without
    // one the first button is taken.
    std::vector<Button*> buttons = window->GetComponentsInChildren<Button>();
    std::stable_partition(buttons.begin(), buttons.end(), [](Button* b) { return b->node().tag == kChoiceTag; });
    for (Button* b : buttons) {
        if (!b->IsInteractable() || WaitsForAd(*b)) continue;
        RectTransform* rect = b->GetComponent<RectTransform>();
        if (!rect) continue;
        const Vector3 c = (rect->WorldCorners()[0] + rect->WorldCorners()[2]) * 0.5f;
        SyntheticInput input(GetWorld().GetInput());
        input.TouchBegan(kFingerId + 1, Vector2(c));
        input.TouchEnded(kFingerId + 1, Vector2(c));
        _clickCooldown = 1.0f;
        break;
    }
    return true;
}

bool Autopilot::LookAtOfferCards(Node& window) {
    if (_lookedWindow.Get() != &window) {
        _lookedWindow = Ref<Node>(&window);
        _lookedCards.clear();
    }
    auto looked = [this](const Node* n) { return std::any_of(_lookedCards.begin(), _lookedCards.end(), [n](const Ref<Node>& r) { return r.Get() == n; }); };
    const std::vector<UITradeSlot*> slots = window.GetComponentsInChildren<UITradeSlot>();
    for (UITradeSlot* slot : slots) {
        Button* card = slot->_selectButton.Get();
        if (!card || !slot->IsActive()) continue;
        Node* n = &card->node();
        if (looked(n)) continue;
        // Not to be tapped yet (the window still opens): nothing is bought before it was seen.
        if (!Tap(n)) return false;
        _lookedCards.emplace_back(n);
        // Long enough for a money offer to slide in beside the shop.
        _clickCooldown = 1.5f;
        return true;
    }
    // Then the first offer priced in money is bought once the money pays for it (a money offer
    // taken while looking may just have made up the difference).
    for (UITradeSlot* slot : slots) {
        const InventoryItem* item = slot->Item.Get();
        if (!item || !slot->IsActive() || item->Currency != CollectableType::Money) continue;
        Button* buy = slot->_buyButton.Get();
        if (!buy || looked(&buy->node()) || !Tap(&buy->node())) return false;
        _lookedCards.emplace_back(&buy->node());
        return true;
    }
    return false;
}

bool Autopilot::TakeMoneyOffer() {
    RefreshLookups();
    for (const auto& ref : _offers) {
        UIRewardedOfferHandler* offer = ref.Get();
        if (!offer || !offer->node().ActiveInHierarchy()) continue;
        if (offer->IsSliding()) return true;
        if (offer->IsHidden()) continue;
        if (_clickCooldown > 0) return false;
        for (Button* b : offer->node().GetComponentsInChildren<Button>()) {
            if (b->node().tag != kChoiceTag || !b->IsInteractable()) continue;
            // An offer whose ad is still loading is waited for a little, as a person would.
            if (WaitsForAd(*b)) {
                if ((_offerWait += Time::UnscaledDeltaTime()) < kOfferPatienceSeconds) return true;
                continue;
            }
            if (Tap(&b->node())) {
                _offerWait = 0;
                return true;
            }
        }
    }
    _offerWait = 0;
    return false;
}

bool Autopilot::Tap(Node* button) {
    if (!button || !button->ActiveInHierarchy()) return false;
    auto* b = button->GetComponent<Button>();
    RectTransform* rect = button->GetComponent<RectTransform>();
    if (!b || !rect || !b->IsInteractable()) return false;
    const Vector3 c = (rect->WorldCorners()[0] + rect->WorldCorners()[2]) * 0.5f;
    Release();
    SyntheticInput input(GetWorld().GetInput());
    input.TouchBegan(kFingerId + 1, Vector2(c));
    input.TouchEnded(kFingerId + 1, Vector2(c));
    _clickCooldown = 1.0f;
    return true;
}

bool Autopilot::TapShopButtons() {
    if (_clickCooldown > 0) return false;
    LevelManager* manager = LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance();
    if (!manager) return false;
    World& world = GetWorld();
    // A look at the inventory every few fields; its close button is the window's choice.
    const int level = manager->Level();
    if (_lastLookLevel == 0) _lastLookLevel = level;
    if (level - _lastLookLevel >= kFieldsPerInventoryLook && Tap(world.FindNode(kInventoryButton))) {
        _lastLookLevel = level;
        return true;
    }
    // The saw upgrade when the money pays for it: the window's upgrade button is its choice, so
    // the upgrade is bought there and the window closed once no more can be paid.
    _upgradeCooldown -= Time::UnscaledDeltaTime();
    if (_upgradeCooldown > 0) return false;
    _upgradeCooldown = 5.0f;
    CharacterControll* character = FindCharacter();
    SawInventory* saws = character ? character->SawInventory() : nullptr;
    Saw* saw = saws ? saws->SawComponent() : nullptr;
    auto* item = saws ? dynamic_cast<InventoryUpgradedItem*>(saws->CurrentItem()) : nullptr;
    if (!saw || !item || !item->UpgradeCost.Get()) return false;
    const SawUpgradeInfo& info = saw->UpgradeInfo();
    if (info.CurrentLevel >= info.MaxLevel) return false;
    const int cost = static_cast<int>(std::trunc(item->UpgradeCost->Evaluate(static_cast<float>(info.CurrentLevel))));
    if (!manager->CheckCollectableCost(item->UpgradeCurrency, cost)) return false;
    return Tap(world.FindNode(kSawUpgradeButton));
}

void Autopilot::Update() {
    const float dt = Time::UnscaledDeltaTime();
    // Game time played, for the benchmark's wall-to-game ratio.
    RunReport::Increment("autoplay_us", std::llround(static_cast<double>(Time::DeltaTime()) * 1e6));
    _clickCooldown -= dt;
    // An ad on the screen takes every input (its finger is gone with it); the player watches.
    if (AdMediation* ads = Services::AdsIfCreated(); ads && ads->IsShowing()) {
        _touching = false;
        return;
    }
    if (TakeMoneyOffer()) {
        Release();
        return;
    }
    if (ClickCoveringDialogue()) {
        Release();
        return;
    }
    if (TapShopButtons()) return;
    CharacterControll* character = FindCharacter();
    LevelManager* manager = LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance();
    const FieldData* field = manager ? manager->CurrentField() : nullptr;
    if (!character || !field) {
        Release();
        return;
    }
    if (field != _field) {
        _field = field;
        _target = -1;
        _skip.assign(field->Params.grassColors.size(), 0);
    }
    if (SteerToLootBox(*character)) return;
    if (SteerToBoosterCar(*character)) return;
    if (SteerToCutTarget(*character)) return;
    if (Vector3 spot; FindWaitingTruck(spot) || FindFeedingSpot(spot)) {
        Vector3 to = spot - character->node().Position();
        to.y = 0;
        if (Math::Magnitude(to) < 1.0f) Release();
        else Steer(Math::SafeNormalize(to));
        return;
    }
    const Vector3 p = character->node().Position();

    // A target that stays out of reach (behind a prop, say) is given up.
    if (Math::Distance(p, _lastPosition) > 0.5f) {
        _lastPosition = p;
        _stuckTimer = 0;
    } else if ((_stuckTimer += dt) > kStuckSeconds) {
        _stuckTimer = 0;
        if (_target >= 0) _skip[_target] = 1;
        _target = -1;
    }

    _replanTimer -= dt;
    const bool targetCut = _target >= 0 && !(field->Params.grassColors[_target].w > 0.0f);
    if (_target < 0 || targetCut || _replanTimer <= 0) {
        _replanTimer = kReplanSeconds;
        _target = ChooseCell(*field, p, _heading, _skip);
        if (_target >= 0) _targetPosition = field->Params.GetPosition(_target);
    }
    if (_target < 0) {
        Release();
        return;
    }
    Vector3 to = _targetPosition - p;
    to.y = 0;
    const Vector3 direction = Math::SafeNormalize(to);
    if (Math::IsNearlyZero(direction)) return;
    _heading = direction;
    Steer(direction);
}

}  // namespace gr
