/*
 * Fills garage slots and runs what happens in each garage. GarageHandler picks a type from a
 * running index and a random draw and instantiates its template under the slot, and that garage's
 * own handler sets up the contents when enabled. Booster garages open once the crates in front are
 * gone, loot garages start open, and shop garages call the player and close after a trade. Doors
 * are driven by trigger names through GarageDoor. The running index and the crate-cutting flag are
 * static, so all garages share them.
 */
#include "game/vehicles/Garages.h"

#include "engine/anim/Animator.h"
#include "game/ads/UIBoosterHandler.h"

#include "engine/audio/AudioSource.h"
#include "game/ui/AudioClipsData.h"
#include "game/ui/BeamLightHandler.h"

#include "engine/core/Random.h"
#include "engine/core/RunReport.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/services/Services.h"
#include "game/collectables/LootBoxField.h"
#include "game/core/LevelManager.h"
#include "game/inventory/CharacterInventory.h"
#include "game/player/CharacterControll.h"
#include "game/player/CuttableProps.h"

#include <algorithm>

namespace gr {

int GarageHandler::CurrentIndex = 0;
bool GarageBoosterHandler::CanDestroyGarbage = true;

// Statics keep their values when the garages are destroyed, so the count starts from 0 again only
// after a call like this.
void ResetGarageStatics() {
    GarageHandler::CurrentIndex = 0;
    GarageBoosterHandler::CanDestroyGarbage = true;
}

namespace {
// Searches the world on each call and gives null during shutdown or without a current world, so
// callers must test the result.
LevelManager* Manager() {
    if (LevelManager::IsShuttingDown()) return nullptr;
    World* w = World::Current();
    return w ? w->FindObjectOfType<LevelManager>(true) : nullptr;
}
GarageDoor* DoorOf(Node& garage) { return garage.GetComponentInChildren<GarageDoor>(true); }
// What goes when it is switched off goes a moment later: the switch-off may be part of its own
// destruction, which must not be entered twice.
constexpr float kSoon = 1e-4f;
}  // namespace

// --- door ------------------------------------------------------------------------------------

void GarageDoor::SetTrigger(const std::string& name) {
    Node* door = _door.Get();
    _last = name;
    // The beam and the sound come before the test for a door node, so a garage without one still
    // gets both.
    if (BeamLightHandler* beam = _beam.Get()) beam->OnDoorOpening();
    // A door that moves is heard; one that is simply open is not.
    if (name != "DoorStaticOpen")
        if (AudioSource* source = GetComponent<AudioSource>())
            if (AudioClipsData* set = _doorSound.Get()) {
                float volume = 0;
                if (AudioClip* clip = set->GetClipWithVolume(volume)) source->PlayOneShot(clip, volume);
            }
    if (!door) return;
    // The closed pose is read on the first trigger, before any move made here. Later triggers work
    // from that same pose, so their turns do not add up.
    if (!_captured) {
        _captured = true;
        _closedPosition = door->LocalPosition();
        _closedRotation = door->LocalRotation();
    }
    // A move still running would go on writing its own pose every frame and fight the new one.
    StopRoutine(_move);
    // The door hangs from a hinge at its top edge (its node's origin): open swings it up under
    // the roof, a fall drops it flat on the ground in front.
    const Quaternion up = _closedRotation * Math::AngleAxis(-90, Math::kRight);
    // A name other than the three below moves nothing, and the door stays where the stopped move
    // left it.
    if (name == "DoorStaticOpen") {
        door->SetLocalPosition(_closedPosition);
        door->SetLocalRotation(up);
    } else if (name == "DoorOpen") {
        _move = StartRoutine(Move(_closedPosition, up, kMoveTime, false));
    } else if (name == "DoorFall") {
        // The hinge comes down by its height less 0.08: from a height of 2.5 it sinks 2.42. The
        // fall takes 0.7 of the opening time.
        _move = StartRoutine(Move(_closedPosition - Vector3(0, _hingeHeight - 0.08f, 0), _closedRotation * Math::AngleAxis(90, Math::kRight),
                                  kMoveTime * 0.7f, true));
    }
}

void GarageDoor::OnDisable() {
    if (BeamLightHandler* beam = _beam.Get()) beam->OnDoorClosing();
}

Routine GarageDoor::Move(Vector3 position, Quaternion rotation, float time, bool falling) {
    Node* door = _door.Get();
    if (!door) co_return;
    // The move starts from the present pose, so a fall that cuts an opening short carries on from
    // where the door is.
    const Vector3 p0 = door->LocalPosition();
    const Quaternion q0 = door->LocalRotation();
    for (float t = 0; t < time; t += Time::DeltaTime()) {
        // The door is looked up again after each wait because it may have been destroyed in
        // between.
        if (!(door = _door.Get())) co_return;
        // A falling door speeds up as it goes; an opening one eases in and out.
        const float a = falling ? (t / time) * (t / time) : Math::SmoothStep01(t / time);
        door->SetLocalPosition(Math::LerpUnclamped(p0, position, a));
        door->SetLocalRotation(Math::Nlerp(q0, rotation, a));
        co_await NextFrame();
    }
    // The loop leaves without writing a pose for t at or past the end, so the final pose is set
    // exactly here.
    if ((door = _door.Get())) {
        door->SetLocalPosition(position);
        door->SetLocalRotation(rotation);
    }
}

// --- slot ------------------------------------------------------------------------------------

GarageHandler::GarageType GarageHandler::Choose(int index, float draw, bool boosterAllowed, bool lootAllowed, float lootChance) {
    // Indices 0, 3, 6 and so on give a booster if allowed, whatever the draw. Otherwise the draw
    // decides: with a chance of 0.2, a draw of 0.1 gives loot and 0.2 gives a normal garage.
    if (index % 3 == 0 && boosterAllowed) return GarageType::Booster;
    if (draw < lootChance && lootAllowed) return GarageType::Loot;
    return GarageType::Normal;
}

// With every = 10 this holds for 10, 20, 30, but not for 0. A value of zero or below turns truck
// garages off and keeps the remainder from dividing by zero.
bool GarageHandler::IsTruckGarageLevel(int index, int every) { return every > 0 && index > 0 && index % every == 0; }

void GarageHandler::OnEnable() {
    // The garage of an earlier enabling (a normal garage stays when its slot goes) is replaced.
    if (Node* old = _garage.Get()) GetWorld().Destroy(old);
    // Cleared at once because the returns below can leave the slot without a new garage.
    _garage = Ref<Node>();
    const float draw = Random::Global().Value();
    _built = Choose(CurrentIndex, draw, isBoosterCarSpawn, isLootBoxSpawn, _bonusLootSpawnChance);
    // A truck garage replaces whatever was chosen, a booster included, as long as the player has
    // no truck.
    if (IsTruckGarageLevel(CurrentIndex, _truckGarageEvery))
        if (LevelManager* m = Manager(); m && !m->IsOwnsTruck) _built = GarageType::Truck;
    // The index moves on before the template is looked up, so a slot that ends up empty still uses
    // its number and is counted in the report.
    ++CurrentIndex;
    // The type's numeric value indexes both this table and _garageTypes, so the enum and the two
    // lists must keep the same order.
    static const char* kCounters[] = {"garage_normal", "garage_booster", "garage_loot", "garage_truck"};
    RunReport::Increment(kCounters[static_cast<int>(_built)]);
    const int i = static_cast<int>(_built);
    if (i >= static_cast<int>(_garageTypes.size()) || !_garageTypes[i]) return;
    Node* g = GetWorld().Instantiate(*_garageTypes[i], &node());
    if (!g) return;
    g->SetLocalPosition(_garageLocalPosition);
    _garage = Ref<Node>(g);
}

// --- normal garage -----------------------------------------------------------------------------

void GarageNormalHandler::OnEnable() {
    if (!_bonusCratePrefab || !Random::Global().Chance(_bonusCrateSpawnChance)) return;
    // The offset is along the world's forward axis, so it does not turn with the garage.
    const Vector3 at = node().Position() - 8.5f * Math::kForward;
    GetWorld().Instantiate(*_bonusCratePrefab, at, Math::AngleAxis(Random::Global().Range(0.0f, 360.0f), Math::kUp), &node());
}

// Passes the component, not its node, so the garage itself stays standing; the booster and loot
// garages pass their node.
void GarageNormalHandler::OnDisable() { GetWorld().Destroy(this, kSoon); }

// --- booster garage ----------------------------------------------------------------------------

void GarageBoosterHandler::OnEnable() {
    // Contents are made once: a second enabling would otherwise add another pile and another car.
    if (_built) return;
    _built = true;
    World& world = GetWorld();
    if (!_garbageList.empty()) {
        const int pick = Random::Global().Range(0, static_cast<int>(_garbageList.size()));
        if (Template* t = _garbageList[pick].Get()) {
            Node* pile = world.Instantiate(*t, node().Position() - 8.0f * Math::kForward, Math::kIdentity, &node());
            if (pile)
                for (CrateInteruction* crate : pile->GetComponentsInChildren<CrateInteruction>(true)) {
                    _garbageChildList.emplace_back(crate);
                    // A crate can report after this handler is gone, so the callback holds a Ref
                    // and tests it instead of keeping a bare pointer.
                    Ref<GarageBoosterHandler> self(this);
                    crate->DestroyedEvent.Add([self](CrateInteruction* c) {
                        if (GarageBoosterHandler* g = self.Get()) g->GarbagePartDestroyed(c);
                    });
                }
        }
    }
    if (Template* car = _carBoosterPrefab.Get()) {
        // The car goes to the first child's position if the node has children, otherwise to the
        // node's own, lifted by 1 / 1.3, about 0.77 units.
        Vector3 at = node().Position();
        if (node().ChildCount() > 0) at = node().Child(0)->Position();
        at += Math::kUp / 1.3f;
        if (Node* c = world.Instantiate(*car, at, Math::Euler(0, 90, 0), &node())) _carObj = Ref<Node>(c);
    }
}

void GarageBoosterHandler::GarbagePartDestroyed(CrateInteruction* crate) {
    // Empty references are dropped along with the reported crate, so one that vanished without a
    // report does not keep the list from running out.
    std::erase_if(_garbageChildList, [crate](const Ref<CrateInteruction>& c) { return !c || c.Get() == crate; });
    if (_garbageChildList.empty()) OpenCarGarage();
    for (auto& c : _garbageChildList)
        if (CrateInteruction* other = c.Get()) ShakeGarbageAnimation(&other->node());
}

void GarageBoosterHandler::ShakeGarbageAnimation(Node* target) {
    if (target) StartRoutine(Shake(Ref<Node>(target)));
}

Routine GarageBoosterHandler::Shake(Ref<Node> target) {
    Node* n = target.Get();
    if (!n) co_return;
    // Cutting is held back only for the outward push and allowed again before the crate moves
    // back.
    CanDestroyGarbage = false;
    // Counts the shakes that are in their outward half, which tells OnDisable and OnDestroy
    // whether the shared flag still has to be put back.
    ++_shaking;
    Random& r = Random::Global();
    const Vector3 from = n->Position();
    const Vector3 to = from + Vector3(r.Range(-0.2f, 0.2f), 0, r.Range(-0.2f, 0.2f));
    // k grows by 10 per second, so each way takes about a tenth of a second.
    for (float k = 0; k < 1; k += 10 * Time::DeltaTime()) {
        if ((n = target.Get())) n->SetPosition(Math::LerpUnclamped(from, to, k));
        co_await NextFrame();
    }
    CanDestroyGarbage = true;
    --_shaking;
    for (float k = 0; k < 1; k += 10 * Time::DeltaTime()) {
        if ((n = target.Get())) n->SetPosition(Math::LerpUnclamped(to, from, k));
        co_await NextFrame();
    }
    // The loop stops before k reaches 1; without this line the crate would creep away a little
    // with every shake.
    if ((n = target.Get())) n->SetPosition(from);
}

void GarageBoosterHandler::OpenCarGarage() {
    // The ad service exists once the ad controller started it (never made from here: this runs
    // inside the physics step).
    if (AdMediation* ads = Services::AdsIfCreated(); ads && !_listening) {
        Ref<GarageBoosterHandler> self(this);
        _rewardSubscription = ads->RewardedEvents.RewardReceived.Subscribe([self](const std::string&, const AdReward&, const AdInfo&) {
            if (GarageBoosterHandler* g = self.Get()) g->OnRewardReceived();
        });
        // Kept so that StopListening can tell whether the present service is still the one
        // subscribed to. _listening holds this garage to one subscription at a time.
        _ads = ads;
        _listening = true;
    }
    if (GarageDoor* door = DoorOf(node())) door->SetTrigger("DoorFall");
    if (Node* car = _carObj.Get())
        if (CarBoosterHandler* h = car->GetComponent<CarBoosterHandler>()) h->StartMove();
}

// The reward's details are ignored: any reward received while this garage listens removes its car.
// With the reference cleared, a second reward finds nothing to destroy.
void GarageBoosterHandler::OnRewardReceived() {
    if (Node* car = _carObj.Get()) GetWorld().Destroy(car);
    _carObj = Ref<Node>();
}

void GarageBoosterHandler::StopListening() {
    // Both OnDisable and OnDestroy come here; the second call ends at this test.
    if (!_listening) return;
    _listening = false;
    // A service replaced meanwhile took its subscriptions with it.
    if (_ads && Services::AdsIfCreated() == _ads) _ads->RewardedEvents.RewardReceived.Unsubscribe(_rewardSubscription);
    _ads = nullptr;
}

void GarageBoosterHandler::OnDisable() {
    StopListening();
    // A garage that goes while a crate shakes must not leave every crate uncuttable.
    if (_shaking > 0) {
        _shaking = 0;
        CanDestroyGarbage = true;
    }
    if (!node().IsDestroyed()) GetWorld().Destroy(&node(), kSoon);
}

// Covers a destruction that OnDisable did not precede. After an OnDisable, both parts find nothing
// left to do.
void GarageBoosterHandler::OnDestroy() {
    StopListening();
    if (_shaking > 0) {
        _shaking = 0;
        CanDestroyGarbage = true;
    }
}

// --- the car ---------------------------------------------------------------------------------

void CarBoosterHandler::Start() {
    // The collider stays off while the car drives out. If Move has already finished, turning it
    // off here would undo what Move enabled.
    if (Collider* c = sphereCollider.Get(); c && !_waiting) c->SetEnabled(false);
}

void CarBoosterHandler::OnEnable() {
    if (Node* s = _sparkleParticle.Get()) s->SetActive(false);
}

void CarBoosterHandler::StartMove() { StartRoutine(Move()); }

Routine CarBoosterHandler::Move() {
    co_await Seconds(kMoveDelay);
    const Vector3 d = 10.0f * Math::kForward;  // in the car's own axes
    for (float t = 0; t < kMoveTime; t += Time::DeltaTime()) {
        // The curve is read at the elapsed seconds, not at a 0 to 1 share of the move. A curve
        // value of 0.5 gives 5 units per second.
        node().Translate(_curveSpeed.Evaluate(t) * d * Time::DeltaTime(), Space::Self);
        co_await NextFrame();
    }
    _waiting = true;
    if (Collider* c = sphereCollider.Get()) c->SetEnabled(true);
    if (Node* s = _sparkleParticle.Get()) s->SetActive(true);
    if (VoidEvent* e = _onCarEnabled.Get()) e->Raise();
}

void CarBoosterHandler::OnTriggerEnter(Collider& other) {
    // Accepts a collider that is the character controller itself or whose node carries one;
    // anything else is ignored.
    if (!other.GetComponent<CharacterController>() && !dynamic_cast<CharacterController*>(&other)) return;
    // The player already riding the car booster is not offered it again.
    CharacterControll* player = CharacterControll::Player();
    if ((player && player->IsMount) || UIBoosterCarHandler::isCarEnabled) return;
    if (VoidEvent* e = _OnCharacterEnterField.Get()) e->Raise();
}

void CarBoosterHandler::OnDisable() {
    if (!node().IsDestroyed()) GetWorld().Destroy(&node(), kSoon);
}

// --- loot garage -----------------------------------------------------------------------------

LootBoxField* GarageLootHandler::Field() const {
    Node* n = _triggerFieldFrameObj.Get();
    return n ? n->GetComponent<LootBoxField>() : nullptr;
}

void GarageLootHandler::OnEnable() {
    World& world = GetWorld();
    // The offsets below are added in world space and do not turn with the garage: the field lies
    // 10.5 units toward negative z.
    const Vector3 p = node().Position();
    if (Template* t = _advCoinPrefab.Get()) _advCoinObj = Ref<Node>(world.Instantiate(*t, p + Vector3(0, 10, -4.5f), t->rotation, &node()));
    if (Template* t = _mysticLightPrefab.Get())
        _mysticLightParticleObj = Ref<Node>(world.Instantiate(*t, p + Vector3(-0.071f, 2.46f, -4.36f), t->rotation, &node()));
    if (Template* t = _triggerFieldFramePrefab.Get()) {
        // Created inactive, the field gets its garageHandler before its first enabling. The
        // setting stays on the template, so other code that instantiates it has to activate the
        // copy itself.
        t->defaultActive = false;
        Node* field = world.Instantiate(*t, p + Vector3(0, 0.02f, -10.5f), t->rotation, &node());
        if (field) {
            if (LootBoxField* f = field->GetComponent<LootBoxField>()) f->garageHandler = Ref<GarageLootHandler>(this);
            field->SetActive(true);
            _triggerFieldFrameObj = Ref<Node>(field);
        }
    }
    // If the template picked by the draw is empty there is no interior; the other one is not used
    // in its place.
    Template* interior = Random::Global().Value() < kRichChance ? _richInteriorPrefab.Get() : _poorInteriorPrefab.Get();
    if (interior) _interior = Ref<Node>(world.Instantiate(*interior, p, node().Rotation(), &node()));
    if (GarageDoor* door = DoorOf(node())) door->SetTrigger("DoorStaticOpen");
}

void GarageLootHandler::HideLightParticle() {
    if (Node* n = _mysticLightParticleObj.Get()) n->SetActive(false);
}

void GarageLootHandler::HidePlane() {
    if (Node* n = _interior.Get())
        if (Node* plane = n->FindChild("Plane")) plane->SetActive(false);
}

void GarageLootHandler::ConfettiParticle() {
    Template* t = _confettiParticle.Get();
    if (!t) return;
    // No parent is given, so the confetti plays out its 4 seconds even if the garage goes first.
    if (Node* c = GetWorld().Instantiate(*t, node().Position() + Vector3(0, 2, -2), t->rotation)) GetWorld().Destroy(c, 4.0f);
}

void GarageLootHandler::OnDisable() {
    if (!node().IsDestroyed()) GetWorld().Destroy(&node(), kSoon);
}

// --- shop garage -----------------------------------------------------------------------------

void GarageShop::SetDoorWeight(float w) {
    // Weight 0 is open and 100 closed: 50 leaves the door at half its height, and 0 at 2 percent,
    // so the scale never reaches zero.
    _doorWeight = w;
    Node* door = _door.Get();
    if (!door) return;
    // The full scale is read once, before the first change; read again later, it would be the
    // already shrunken one.
    if (!_doorCaptured) {
        _doorCaptured = true;
        _doorScale = door->LocalScale();
    }
    door->SetLocalScale(Vector3(_doorScale.x, _doorScale.y * std::max(0.02f, w / 100.0f), _doorScale.z));
}

void GarageShop::OnEnable() {
    // Makes the shop ready for one trade: TradeStart clears _isActive, so the next trade needs a
    // new enabling.
    _isActive = true;
    _isTriggered = false;
    if (Node* s = _salesman.Get()) s->SetActive(true);
    if (Node* s = _spriteObject.Get()) s->SetActive(true);
    SetDoorWeight(0);
    StartRoutine(CallCheck());
}

void GarageShop::CallPlayer() { StartRoutine(CallCheck()); }

Routine GarageShop::CallCheck() {
    for (;;) {
        Node* salesman = _salesman.Get();
        CharacterControll* c = CharacterControll::Player();
        if (salesman && c) {
            // Looked at every frame until the distance lies between kCallNear and kCallFar, both
            // included. A player already closer than kCallNear is not called until they step back
            // into that band.
            const float d = Math::Distance(salesman->Position(), c->node().Position());
            if (d >= kCallNear && d <= kCallFar) break;
        }
        co_await NextFrame();
    }
    if (Node* salesman = _salesman.Get())
        if (Animator* anim = salesman->GetComponentInChildren<Animator>()) anim->SetTrigger("Call");
    if (VoidEvent* e = _onPlayerCalled.Get()) e->Raise();
}

void GarageShop::OnTriggerEnter(Collider&) { StartRoutine(TradeStart()); }

Routine GarageShop::TradeStart() {
    co_await EndOfFrame();
    // Waits while the timers are frozen, so the trade does not start under an open window. Without
    // a manager there is nothing to wait for.
    for (;;) {
        LevelManager* m = Manager();
        if (!m || !m->IsTimersFrozen) break;
        co_await NextFrame();
    }
    // Each entry into the trigger starts its own routine. The first to pass here clears _isActive
    // and the others leave, so the trade is raised once.
    if (!_isActive) co_return;
    if (VoidEvent* e = _tradeStart.Get()) e->Raise();
    _isActive = false;
    _isTriggered = true;
}

void GarageShop::OnTradeFinish() {
    // A finish with no trade begun at this shop is ignored.
    if (!_isTriggered) return;
    // Stops a call or trade start still waiting. It must come before CloseDoor is started, or it
    // would stop that too.
    StopAllRoutines();
    StartRoutine(CloseDoor());
    if (Node* s = _salesman.Get()) s->SetActive(false);
    if (Node* s = _spriteObject.Get()) s->SetActive(false);
    _isTriggered = false;
}

Routine GarageShop::CloseDoor() {
    for (float t = 0; t < _closeDuration; t += Time::DeltaTime()) {
        // Eased from open to closed: halfway through _closeDuration the weight is 50. The line
        // after the loop then sets exactly 100.
        SetDoorWeight(100.0f * Math::SmoothStep01(t / _closeDuration));
        co_await NextFrame();
    }
    SetDoorWeight(100);
}

// --- truck garage ----------------------------------------------------------------------------

bool GarageTruckHandler::CanOpen() {
    LevelManager* m = Manager();
    // Opening needs a player without a truck who owns at least one item; a missing manager,
    // character or inventory counts as no.
    if (!m || m->IsOwnsTruck) return false;
    CharacterControll* c = m->Character.Get();
    CharacterInventory* outfits = c ? c->Inventory.Get() : nullptr;
    return outfits && !outfits->GetOwnedItems().empty();
}

void GarageTruckHandler::OnEnable() {
    if (!CanOpen()) return;
    if (Vector3Event* e = onTruckGarageSpawn.Get()) e->Raise(node().Position());
}

void GarageTruckHandler::Open() {
    if (GarageDoor* d = anim.Get()) d->SetTrigger("DoorFall");
    if (VoidEvent* e = onTruckGarageOpened.Get()) e->Raise();
}

void GarageTrigger::Start() {
    // With the truck already owned the trigger has no purpose, so the component is removed; its
    // node stays.
    if (LevelManager* m = Manager(); m && m->IsOwnsTruck) GetWorld().Destroy(this);
}

void GarageTrigger::ResetTrigger() {
    hasReached = false;
    if (Collider* c = trigger.Get()) c->SetEnabled(true);
}

void GarageTrigger::OnTriggerEnter(Collider& other) {
    LevelManager* m = Manager();
    CharacterControll* character = m ? m->Character.Get() : nullptr;
    CharacterInventory* outfits = character ? character->Inventory.Get() : nullptr;
    // This is CanOpen's condition turned round, missing objects included, so the two should be
    // changed together.
    if ((m && m->IsOwnsTruck) || !outfits || outfits->GetOwnedItems().empty()) {
        GetWorld().Destroy(this);
        return;
    }
    if (hasReached || !other.GetComponent<CharacterControll>()) return;
    // The collider goes off to stop further entries, and hasReached turns away one that still
    // arrives. ResetTrigger puts both back.
    if (Collider* c = trigger.Get()) c->SetEnabled(false);
    hasReached = true;
    // garagePos is optional; without it the trigger's own position is sent.
    if (Vector3Event* e = onCheracterDetected.Get()) e->Raise(garagePos ? garagePos->Position() : node().Position());
}

}  // namespace gr
