/*
 * Plays the crossroad's small scenes as routines that hand control on through event channels.
 * Placing the crossroad announces a parking spot after a delay, and the scene choice raises one
 * setting's channel with a start position. The red car goes through approach, stop and departure
 * as one chain of awaited routines. The lady is moved by her movement component, while one routine
 * watches the view and another decides when to hide her. For both passers ReInit stops what an
 * earlier visit left running. The driver's parts turn triggers, animation events and window
 * choices into channel events.
 */
#include "game/world/Crossroad.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/ui/Text.h"
#include "game/core/LevelManager.h"
#include "game/player/CharacterControll.h"
#include "game/player/CheracterDetector.h"
#include "game/player/IKSetup.h"
#include "game/ui/UIDialogueHandler.h"
#include "game/world/WorldCommon.h"

#include <cmath>
#include <string>

namespace gr {

namespace {
// The level manager's character comes first; the static player is used when there is no manager or
// it has no character set. Null when neither gives one, so callers must test the result.
Node* PlayerNode() {
    LevelManager* lm = LevelManager::Instance();
    CharacterControll* c = lm && lm->Character ? lm->Character.Get() : CharacterControll::Player();
    return c ? c->GetNode() : nullptr;
}
void Raise(const Ref<VoidEvent>& e) {
    if (VoidEvent* v = e.Get()) v->Raise();
}
}  // namespace

// --- crossroad --------------------------------------------------------------------------------

void Crossroad::HayTruckReplace(const Vector3& position) { Place(position, true); }
void Crossroad::ShopBusReplace(const Vector3& position) { Place(position, false); }

void Crossroad::Place(const Vector3& position, bool hayTruck) {
    Node* n = piece ? piece.Get() : GetNode();
    n->SetActive(true);
    n->SetPosition(position);
    // Tested after the piece is switched on: when the piece is this very node, that call is what
    // can make it active and let the announcement run.
    if (node().ActiveInHierarchy()) StartRoutine(Announce(hayTruck));
}

Routine Crossroad::Announce(bool hayTruck) {
    co_await Seconds(0.5);
    const Ref<Node>& spawn = hayTruck ? hayTruckSpawnPoint : shopBusSpawnPoint;
    Vector3Event* e = (hayTruck ? onHayTruckReplaced : onShopBusReplaced).Get();
    // The spawn point is read after the wait, so the position raised is the one it has at that
    // moment, with the crossroad already moved.
    if (e && spawn) e->Raise(spawn->Position());
    if (CheracterDetector* d = crossroadreachDetector.Get()) d->ResetTrigger();
}

// --- scene choice -----------------------------------------------------------------------------

int CrossroadTrafic::PresetFor(int level) const {
    const CrossroadActionPreset* presets = actionPreset.Get();
    if (!presets) return -1;
    // A preset with an index out of range is passed over and the search goes on. With two
    // settings, {level 5, index 2} is skipped and a later {level 5, index 1} is taken.
    for (const ActionPreset& p : presets->actionPresets)
        if (p.fieldIndex == level && p.actionIndex >= 0 && p.actionIndex < static_cast<int>(passersSettings.size())) return p.actionIndex;
    return -1;
}

void CrossroadTrafic::PickActionByFieldIndex() {
    if (!isActive) return;
    int level = levelOverride;
    // An override of 0 means none. Without a level manager the lookup is made for level 0, and a
    // level without a valid preset gets a random scene.
    if (level == 0)
        if (LevelManager* lm = LevelManager::Instance()) level = lm->Level();
    const int setting = PresetFor(level);
    if (setting >= 0) Raise(setting);
    else PickRandomAction();
}

void CrossroadTrafic::PickRandomAction() {
    // No settings, nothing to choose from.
    if (!isActive || passersSettings.empty()) return;
    Raise(WorldRandom().Range(0, static_cast<int>(passersSettings.size())));
}

void CrossroadTrafic::Raise(int setting) {
    const PassersSetting& s = passersSettings[setting];
    Vector3Event* e = s.crossRoadPasser.Get();
    if (!e) return;
    // A setting without a start position begins at this node. One without a channel has already
    // returned above, and no scene plays.
    e->Raise(s.initPosition ? s.initPosition->Position() : node().Position());
}

void CrossRoadPasser::Replace(const Vector3& p) { node().SetPosition(Vector3(p.x, node().Position().y, p.z)); }

// --- red car ----------------------------------------------------------------------------------

int RedCar::LevelDigit(int level) { return static_cast<int>(std::lround(std::fmod(level * 0.1f, 1.0f) * 10.0f)); }

Node* RedCar::Player() const { return _player ? _player.Get() : PlayerNode(); }

void RedCar::Awake() {
    if (!_car && node().ChildCount() > 0) _car = Ref<Node>(node().Child(0));
    // Only the body is hidden. The routines belong to this component, so its own node has to stay
    // active for a later StartMovement.
    if (Node* c = _car.Get()) c->SetActive(false);
    SetClouds(false);
}

void RedCar::Start() {
    if (IKSetup* ik = _ikSetup.Get()) ik->SetLookGoal(Player());
}

void RedCar::SetClouds(bool on) {
    for (auto& c : _wheelClouds)
        if (Node* n = c.Get()) n->SetActive(on);
}
void RedCar::Tilt(float degrees) {
    if (Node* c = _car.Get()) c->SetLocalRotation(Math::AngleAxis(degrees, Math::kRight));
}
// Blends from the current rotation, not from the one at the start of the levelling. Rising factors
// therefore add up over the frames, and the car is level sooner than the factor alone suggests.
void RedCar::Upright(float factor) {
    if (Node* c = _car.Get()) c->SetLocalRotation(Math::Nlerp(c->LocalRotation(), Math::kIdentity, factor));
}
void RedCar::MoveForward(float speed) {
    _currentSpeed = speed;
    node().SetPosition(node().Position() + node().Forward() * (speed * Time::DeltaTime()));
}

void RedCar::ReInit(const Vector3& position) {
    // A drive still running would carry the car on from its new place.
    StopAllRoutines();
    _phase = Phase::Idle;
    Replace(position);
}

void RedCar::StartMovement() {
    StopAllRoutines();
    if (Node* c = _car.Get()) c->SetActive(true);
    Tilt(0);
    StartRoutine(Approach());
}

Routine RedCar::Approach() {
    _phase = Phase::Approach;
    SetClouds(false);
    Node* player = Player();
    // The gap is taken along world z alone, so the car has to start at a greater z than the player
    // and drive toward lower z. From 57 units away at speed 10 it covers 40 units, about 4
    // seconds, before it brakes. Without a player the gap is 0 and braking starts at once.
    float gap = player ? node().Position().z - player->Position().z : 0.0f;
    for (float waited = 0; gap > 17.0f; waited += Time::DeltaTime()) {
        if (waited > kDriveTimeLimit) {
            Log::Error("RedCar: '{}' did not come within 17 units of the player in {} s (does it face the player?); the scene stops",
                       node().Name(), kDriveTimeLimit);
            _phase = Phase::Done;
            co_return;
        }
        // Looked up again each frame, because the player may move, or may not have been there when
        // the drive began.
        player = Player();
        gap = player ? node().Position().z - player->Position().z : 0.0f;
        MoveForward(_initialSpeed);
        co_await NextFrame();
    }
    co_await StopCar();
}

Routine RedCar::StopCar() {
    _phase = Phase::Stop;
    Raise(_onCarStoping);
    SetClouds(true);
    // Time runs down, so u goes from 1 to 0 and the eased speed falls with it: at u = 0.5 a speed
    // of 10 has become 5. The car rolls about 2.5 units while braking. The tilt curve is read from
    // its end back to its start.
    for (float left = 0.5f; left > 0; left -= Time::DeltaTime()) {
        const float u = left / 0.5f;
        MoveForward(_initialSpeed * Math::SmoothStep01(u));
        Tilt(_inertiaAngleCurve.Evaluate(u));
        co_await NextFrame();
    }
    _currentSpeed = 0;
    // The car now stands still; this second half second only levels the body before the stop is
    // announced.
    for (float left = 0.5f; left > 0; left -= Time::DeltaTime()) {
        Upright(1 - Math::SmoothStep01(left / 0.5f));
        co_await NextFrame();
    }
    Raise(_onCarStoped);
    co_await Departure();
}

// Looks about 20 times a second, with height counted in the distance, and ends after the first
// hit, so the event is raised at most once for each stop.
Routine RedCar::WatchPlayer() {
    for (;;) {
        Node* p = Player();
        if (p && Math::Distance(p->Position(), node().Position()) <= distanceToInteractWithPlayer) {
            Raise(onPlayerReached);
            co_return;
        }
        co_await Seconds(0.05);
    }
}

Routine RedCar::Departure() {
    _phase = Phase::Departure;
    _watch = StartRoutine(WatchPlayer());
    co_await Seconds(2.5);
    // The player can trigger the meeting only during these 2.5 seconds of standing; once the car
    // pulls away the watch must not fire.
    StopRoutine(_watch);
    Raise(_onCarStarting);
    // The mirror of braking: u still falls from 1 to 0, but the speed takes 1 minus the eased
    // value and rises to full. The negated tilt leans the body the other way.
    for (float left = 1.0f; left > 0; left -= Time::DeltaTime()) {
        const float u = left;
        MoveForward(_initialSpeed * (1 - Math::SmoothStep01(u)));
        Tilt(-_inertiaAngleCurve.Evaluate(u));
        co_await NextFrame();
    }
    if (IntEvent* lock = _cameraLock.Get()) lock->Raise(0);
    // At full speed for 2.5 seconds, so with speed 10 the car is some 25 units further on when it
    // is hidden.
    for (float left = 2.5f; left > 0; left -= Time::DeltaTime()) {
        MoveForward(_initialSpeed);
        Upright(1 - Math::SmoothStep01(left / 2.5f));
        co_await NextFrame();
    }
    SetClouds(false);
    if (Node* c = _car.Get()) c->SetActive(false);
    _phase = Phase::Done;
}

void RedCar::OnFieldCompleted(int level) {
    // Level 17 gives digit 7, and 7 + 1 matches the default 8; so do 7 and 27. A level ending in 9
    // gives 10, not 0. The rounding in LevelDigit absorbs the error of multiplying by 0.1.
    if (_level == LevelDigit(level) + 1) StopAllRoutines();
}

// --- lady -------------------------------------------------------------------------------------

void LadyMovement::Update() {
    if (canMove) node().SetPosition(node().Position() + node().Forward() * (speed * Time::DeltaTime()));
}

void ViewField::Start() {
    // Turns the half-width of the view into the smallest angle from +z that counts as seen: 30
    // becomes 150. Later changes to viewAngle have no effect, since InView uses this stored value
    // from here on.
    _viewAngle = 180.0f - viewAngle;
    _prepared = true;
}

bool ViewField::InView(const Vector3& direction, float distance) const {
    const float limit = _prepared ? _viewAngle : 180.0f - viewAngle;
    const Vector3 d = Math::SafeNormalize(direction);
    // The angle is measured from world +z, whatever way the watcher is turned. With the limit at
    // 150, a target straight toward -z (180) is in view and one to the side (90) is not.
    const float a = std::atan2(d.x, d.z) * Math::kRad2Deg;
    if (std::fabs(a) < limit) return false;
    return !checkByDistance || distance <= viewDistance;
}

void ViewField::StartCheckTarget(Node* target) {
    StopRoutine(_check);
    if (node().ActiveInHierarchy()) _check = StartRoutine(Check(Ref<Node>(target)));
}

void ViewField::StopCheckTarget() { StopAllRoutines(); }

Routine ViewField::Check(Ref<Node> target) {
    for (;;) {
        // The wait comes first, so nothing is seen in the moment the check starts. A missing
        // target does not end the loop.
        co_await Seconds(updateTime);
        ++_checks;
        Node* t = target.Get();
        if (!t) continue;
        const Vector3 d = t->Position() - node().Position();
        // The direction is flattened but the distance keeps the height. The event is raised on
        // every check while the target stays in view, so a listener that should act once needs a
        // guard such as the one in BlowKiss.
        if (InView(Vector3(d.x, 0, d.z), Math::Magnitude(d)))
            if (VoidEvent* e = onTargetInRange.Get()) e->Raise();
    }
}

void EndBlowKissTrigger::EndBlowKiss() { Raise(onEndBlowKiss); }

Node* Lady::Player() const { return player ? player.Get() : PlayerNode(); }

void Lady::Awake() {
    if (Node* v = ladyView.Get()) {
        anim = Ref<Animator>(v->GetComponentInChildren<Animator>(true));
        ikSetup = Ref<IKSetup>(v->GetComponentInChildren<IKSetup>(true));
    }
    viewField = Ref<ViewField>(GetComponent<ViewField>());
    ladyMovement = Ref<LadyMovement>(GetComponent<LadyMovement>());
}

void Lady::Start() {
    if (Node* v = ladyView.Get()) v->SetActive(false);
    if (IKSetup* ik = ikSetup.Get()) ik->SetLookGoal(Player());
    if (ViewField* f = viewField.Get()) f->StartCheckTarget(Player());
}

void Lady::ReInit(const Vector3& position) {
    if (Node* v = ladyView.Get()) v->SetActive(true);
    // Cleared for each visit; otherwise BlowKiss would return early from the second visit on.
    _hasKiss = false;
    Replace(position);
    // One view check and one hide watch: those of an earlier visit stop first.
    if (ViewField* f = viewField.Get()) f->StartCheckTarget(Player());
    StopRoutine(_hide);
    _hide = StartRoutine(HideWhenGone());
}

Routine Lady::HideWhenGone() {
    for (float waited = 0;; waited += Time::DeltaTime()) {
        Camera* cam = Camera::Main();
        if (!cam) break;
        const Vector3 c = cam->node().Position(), p = node().Position();
        // The camera is read anew each frame, so the box travels with it. With the camera at x 0
        // and z 0 she is hidden at x -20 or less, x 75 or more, or z -15 or less; there is no
        // bound toward greater z. Starting outside the box hides her without any wait.
        if (!(p.x > c.x - 20 && p.x < c.x + 75 && p.z > c.z - 15)) break;
        if (waited > hideTimeLimit) {
            Log::Error("Lady: '{}' did not leave the view in {} s (does she face the way she should walk?); hidden", node().Name(), hideTimeLimit);
            break;
        }
        co_await NextFrame();
    }
    // Reached from all three ways out of the loop: no camera, out of the box, or out of time. She
    // stops walking as well as being hidden.
    if (LadyMovement* m = ladyMovement.Get()) m->DisableMove();
    if (Node* v = ladyView.Get()) v->SetActive(false);
}

void Lady::StartMovement() {
    if (Node* v = ladyView.Get()) v->SetActive(true);
    if (Animator* a = anim.Get()) a->SetBool("Walk", true);
    if (LadyMovement* m = ladyMovement.Get()) m->EnableMove();
}

void Lady::BlowKiss() {
    if (_hasKiss) return;
    _hasKiss = true;
    if (Animator* a = anim.Get()) a->SetTrigger("BlowKiss");
}

// --- hay truck driver -------------------------------------------------------------------------

void Driver::Awake() { anim = Ref<Animator>(GetComponentInChildren<Animator>(true)); }

void Driver::OnTriggerEnter(Collider& other) {
    if (isActivated || !other.GetComponentInParent<CharacterControll>()) return;
    // Only a driver with multiActive off remembers the visit and then stays silent until ResetNPC.
    // Otherwise each entry of the player raises the event again.
    if (!multiActive) isActivated = true;
    Raise(onPlayerCloseToDriver);
}

void Driver::GetInAnim() {
    if (Animator* a = anim.Get()) a->SetTrigger("GetIn");
}
void Driver::GetOutAnim() {
    if (Animator* a = anim.Get()) a->SetTrigger("GetOut");
}

void DriverAnim::Awake() {
    if (Animator* a = GetComponent<Animator>()) {
        // The listeners hold a Ref instead of the bare pointer, so an animation event that arrives
        // after this component is gone does nothing.
        const Ref<DriverAnim> self(this);
        a->AddEventListener("GetOut", [self](const AnimationEvent&) { if (auto* d = self.Get()) d->GetOut(); });
        a->AddEventListener("GotIn", [self](const AnimationEvent&) { if (auto* d = self.Get()) d->GotIn(); });
    }
}
void DriverAnim::GetOut() { Raise(onDriverGetOut); }
void DriverAnim::GotIn() { Raise(onDriverGotIn); }

void DriverWindowHandler::Start() {
    if (Text* t = requiredAmountView.Get()) t->text = std::to_string(static_cast<int>(requiredAmount));
}

void DriverWindowHandler::OnEnable() {
    if (UIDialogueHandler* d = dialogueHandler.Get()) d->Enable();
    LevelManager* lm = LevelManager::Instance();
    // Counted once each time the window opens; a change while it is open does not switch the
    // buttons. An exact match is enough: 10 held for 10 required shows the available button.
    const int have = lm ? lm->VegetableCount() : 0;
    if (Text* t = curentAmountView.Get()) t->text = std::to_string(have);
    const bool affordable = requiredAmount <= static_cast<float>(have);
    if (Node* b = availableButton.Get()) b->SetActive(affordable);
    if (Node* b = unavailableButton.Get()) b->SetActive(!affordable);
}

void DriverWindowHandler::Accept() {
    // The dialogue is dismissed before listeners hear of the choice. The vegetable count is not
    // changed here.
    if (UIDialogueHandler* d = dialogueHandler.Get()) d->Diasable();
    Raise(onRideAccept);
}
void DriverWindowHandler::Refuse() {
    if (UIDialogueHandler* d = dialogueHandler.Get()) d->Diasable();
    Raise(onRideRefuse);
}

}  // namespace gr
