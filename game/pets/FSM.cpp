/*
 * Decides what a pet does next: follow the player, walk to grass and cut it, or ride the truck to
 * rest. FSM owns one state at a time and swaps it when its Update returns another. Idle is the
 * hub: walks, attacks and teleports end there, and it picks the next job from the energy pool, the
 * grass left and the distance to the player. States share nothing but the Pet they steer, so
 * whatever must outlive a transition is kept on the Pet. Grass targets come from the PetGrass
 * functions, which scan the current field's cells.
 */
#include "game/pets/FSM.h"

#include "engine/core/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Time.h"
#include "game/core/Extensions.h"
#include "game/core/LevelManager.h"
#include "game/grass/FieldData.h"
#include "game/pets/Pet.h"
#include "game/player/CharacterControll.h"

#include <limits>

namespace gr {

// --- helpers ---------------------------------------------------------------------------------

bool TeleportTimer::Tick(float dt, const Vector3& position) {
    _currentTimer += dt;
    // Until the interval is over the answer is false, whatever the pet's movement.
    if (_currentTimer < _petSettings->TeleportTimer()) return false;
    _currentTimer = 0;
    // With the threshold of 0.1, a pet 0.05 from the last stored point is stuck, while one 2 units
    // away stores its new point and gets another full interval. The count restarts at zero in both
    // cases.
    if (Math::Distance(position, _cachedPos) <= _posThreshold) return true;
    _cachedPos = position;
    return false;
}

namespace PetGrass {

namespace {
Ref<FieldData>& TestField() {
    static Ref<FieldData> f;
    return f;
}
}  // namespace

void SetFieldForTesting(FieldData* field) { TestField() = Ref<FieldData>(field); }

FieldData* Field() {
    // A test field wins over the level manager. The shutdown check comes before Instance, so the
    // manager is not asked for while it is being torn down.
    if (FieldData* f = TestField().Get()) return f;
    LevelManager* m = LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance();
    return m ? m->CurrentField() : nullptr;
}

bool IsCandidate(const FieldData& field, int index) {
    const auto& cells = field.Params.grassColors;
    const int n = static_cast<int>(cells.size());
    auto uncut = [&](int i) { return i >= 0 && i < n && cells[i].w > 0.0f; };
    if (!uncut(index)) return false;
    // The bools add up as 0 or 1. Cell 0 has no neighbour at -1 or -128, so it qualifies only when
    // cells 1 and 128 are both uncut. This passes over lone leftover cells.
    const int around = uncut(index - 1) + uncut(index + 1) + uncut(index - FieldParams::TEXTURE_SIZE) + uncut(index + FieldParams::TEXTURE_SIZE);
    return around >= 2;
}

namespace {
// Height is ignored, and the square root is left out because squared distances sort in the same
// order.
float Score(const FieldData& field, int index, const Vector3& from) {
    const Vector3 p = field.Params.GetPosition(index);
    const float dx = p.x - from.x, dz = p.z - from.z;
    return dx * dx + dz * dz;
}
}  // namespace

int ChooseInBox(FieldData& field, const Vector3& center, float followRadius, const Vector3& from, bool farthest) {
    // The box is pulled in from the follow radius on each side, so with the offset of 6 a radius
    // of 20 gives a half-size of 14. It is centred on the player in the callers here, while
    // distances are scored from the pet.
    const float half = followRadius - PetMovement::SelectionOffset;
    const Vector3 lo(center.x - half, center.y, center.z - half), hi(center.x + half, center.y, center.z + half);
    int best = -1;
    float bestScore = 0;
    for (int index : field.Params.GetIndicesBetwen(lo, hi)) {
        if (!IsCandidate(field, index)) continue;
        const float s = Score(field, index, from);
        // The first candidate is taken through best < 0, so the starting score of 0 never
        // competes. The strict comparisons then leave an equal later cell out.
        if (best < 0 || (farthest ? s > bestScore : s < bestScore)) {
            best = index;
            bestScore = s;
        }
    }
    return best;
}

int ChooseInField(const FieldData& field, const Vector3& from) {
    const int count = static_cast<int>(field.Params.grassColors.size());
    // With two rows or fewer there is no inner row to search.
    if (count <= 2 * FieldParams::TEXTURE_SIZE) return -1;
    int best = -1;
    float bestScore = 0;
    // For 128 by 128 cells, 16384 in all, this scans 128 to 16255, so each scanned index has a
    // cell one row above and one row below.
    for (int index = FieldParams::TEXTURE_SIZE; index <= count - FieldParams::TEXTURE_SIZE - 1; ++index) {
        if (!IsCandidate(field, index)) continue;
        const float s = Score(field, index, from);
        if (best < 0 || s < bestScore) {
            best = index;
            bestScore = s;
        }
    }
    return best;
}

}  // namespace PetGrass

namespace {
LevelManager* Manager() { return LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance(); }
// Without a manager both the pool and its maximum read 0. FSMInit then sees no shortage and goes
// to the player, while FSMIdle sees an empty pool and sends the pet to the truck.
float Pool() {
    LevelManager* m = Manager();
    return m ? m->CurrentPetEnergy() : 0.0f;
}
float MaxPool() {
    LevelManager* m = Manager();
    return m ? m->MaxEnergy() : 0.0f;
}
FieldData* CurrentField() { return PetGrass::Field(); }
}  // namespace

// The three pointers are borrowed, so the pet and its settings must outlive the state. The player
// may be null.
FSMBase::FSMBase(Pet& pet, const PetSettings& settings, CharacterControll* player) : _pet(&pet), _settings(&settings), _player(player) {}

// There is one message slot: Notify overwrites an unread message, and taking one empties the slot
// whether or not the caller acts on it.
bool FSMBase::TakeMessage(std::string& out) {
    if (!_isHaveMessage) return false;
    _isHaveMessage = false;
    out = std::move(_lastMessage);
    _lastMessage.clear();
    return true;
}

void FSMBase::LogEnter() const { Log::Info("Enter {} state", Name()); }
void FSMBase::LogExit() const { Log::Info("Exit {} state", Name()); }
Vector3 FSMBase::PetPosition() const { return _pet->node().Position(); }
// Without a player the pet's own position stands in, so the distance to the player is zero:
// FSMChasePlayer ends at once and FSMIdle never starts it.
Vector3 FSMBase::PlayerPosition() const { return _player ? _player->node().Position() : PetPosition(); }

void FSMBase::TurnToward(const Vector3& target) {
    // The pet receives the error as a fraction of a half turn for its animation, while _lookAngle
    // keeps it in degrees.
    _pet->SetRotationSpeed(PetMovement::Rotate(target, _pet->node(), _settings->RotationSpeed() * _pet->SpeedMultiplier, _lookAngle));
}

FSM::FSM(std::unique_ptr<FSMBase> initial) : _currentState(std::move(initial)) {
    if (_currentState) _currentState->Enter();
}

void FSM::Update(float dt) {
    if (!_currentState) return;
    // The next state is constructed while the old one is still current, then the old Exit runs,
    // then the new Enter. The new state's first Update comes on the next tick. A message the old
    // state has not taken is lost with it.
    std::unique_ptr<FSMBase> next = _currentState->Update(dt);
    if (!next) return;
    _currentState->Exit();
    _currentState = std::move(next);
    _currentState->Enter();
}

void FSM::NotifyState(const std::string& message) {
    if (_currentState) _currentState->Notify(message);
}

FSMMoving::FSMMoving(Pet& pet, const PetSettings& settings, CharacterControll* player)
    : FSMBase(pet, settings, player), _teleportTimer(settings, pet.node().Position()) {}

template <class T>
std::unique_ptr<FSMBase> Make(Pet& pet, const PetSettings& s, CharacterControll* player) {
    // All states share this constructor shape; data beyond it has to be set before the state is
    // returned, as FSMChaseTruck does for the jump.
    return std::make_unique<T>(pet, s, player);
}

// --- Init ------------------------------------------------------------------------------------

void FSMInit::Enter() {
    LogEnter();
    _pet->TargetPos = PetPosition();
}
void FSMInit::Exit() {
    LogExit();
    // Done on exit so that the pet becomes active whichever state follows.
    _pet->SetActive(true);
}
std::unique_ptr<FSMBase> FSMInit::Update(float) {
    // A pool that is not full at the start means the pet begins the level tired and goes to rest
    // first.
    if (Pool() < MaxPool()) {
        _pet->IsTired = true;
        // Without a truck there is no seat: the pet waits where it is.
        if (!_pet->TruckClimbSocket()) return Make<FSMChaseTruck>(*_pet, *_settings, _player);
        Log::Info("Force move to SitOnTruck state");
        // The pet is moved before the transition because SitOnTruck's Enter stores its current
        // position as the target.
        _pet->ForcePutPetOnTruck();
        return Make<FSMSitOnTruck>(*_pet, *_settings, _player);
    }
    return Make<FSMChasePlayer>(*_pet, *_settings, _player);
}

// --- Idle ------------------------------------------------------------------------------------

void FSMIdle::Enter() {
    LogEnter();
    _pet->SetTargetSpeed(0);
    _pet->TargetPos = PetPosition();
}
void FSMIdle::Exit() { LogExit(); }
std::unique_ptr<FSMBase> FSMIdle::Update(float) {
    // Each path below returns a state, so Idle lasts a single update. The order of the tests is
    // the priority: an empty pool first, then clear mode, then a distant player, then grass.
    const bool droideka = _pet->AttackType() == AttackType::Droideka;
    if (Pool() <= 0) return Make<FSMChaseTruck>(*_pet, *_settings, _player);
    FieldData* field = CurrentField();
    // Tested before the distance to the player, so a nearly finished field takes precedence over
    // following.
    if (field && field->GrassLeft <= _settings->ClearModePercentage())
        return droideka ? Make<FSMClearModeDroideka>(*_pet, *_settings, _player) : Make<FSMClearMode>(*_pet, *_settings, _player);
    if (Math::Distance(PetPosition(), PlayerPosition()) > _settings->FollowRadius()) return Make<FSMChasePlayer>(*_pet, *_settings, _player);
    return droideka ? Make<FSMChaseGrassDroideka>(*_pet, *_settings, _player) : Make<FSMChaseGrass>(*_pet, *_settings, _player);
}

// --- grass -----------------------------------------------------------------------------------

bool FSMChaseGrass::FindTarget() {
    FieldData* field = CurrentField();
    if (!field) return false;
    // Nearest to the pet, but only among cells around the player, which keeps the pet working
    // close to the player.
    const int index = PetGrass::ChooseInBox(*field, PlayerPosition(), _settings->FollowRadius(), PetPosition(), false);
    if (index < 0) return false;
    // The speed is set only once a target exists. On failure Update hands over to Idle, whose
    // Enter stops the pet.
    _pet->SetTargetSpeed(_settings->MoveSpeed());
    _pet->TargetPos = field->Params.GetPosition(index);
    return true;
}

void FSMChaseGrass::Enter() {
    LogEnter();
    _controller = _pet->Controller();
    // The target is chosen once per visit to the state. If something else cuts that cell
    // meanwhile, the pet still walks there and chooses again after passing through Idle.
    _isTargetFinded = FindTarget();
}
void FSMChaseGrass::Exit() { LogExit(); }

// The walk to a grass target of a Single pet (chase and clear mode alike).
static std::unique_ptr<FSMBase> WalkToGrass(Pet& pet, const PetSettings& s, CharacterControll* player, bool found, TeleportTimer& timer,
                                            float dt, float& lookAngle) {
    // The search in Enter cannot change state itself, so its failure is acted on here, at the
    // first Update.
    if (!found) return Make<FSMIdle>(pet, s, player);
    if (timer.Tick(dt, pet.node().Position())) return Make<FSMTeleportToSocket>(pet, s, player);
    pet.SetRotationSpeed(PetMovement::Rotate(pet.TargetPos, pet.node(), s.RotationSpeed() * pet.SpeedMultiplier, lookAngle));
    const float d2 = Math::SqrMagnitude(pet.TargetPos - pet.node().Position());
    if (d2 <= s.StoppingDistance()) {
        // In range but facing away, the pet stops and stays in this state, and the Rotate call
        // above turns it on the spot in later ticks until the error is within the threshold.
        if (std::abs(lookAngle) <= s.LookThreshold()) return Make<FSMAttack>(pet, s, player);
        pet.SetTargetSpeed(0);
    }
    return nullptr;
}

std::unique_ptr<FSMBase> FSMChaseGrass::Update(float dt) {
    return WalkToGrass(*_pet, *_settings, _player, _isTargetFinded, _teleportTimer, dt, _lookAngle);
}

bool FSMChaseGrassDroideka::FindTarget() {
    FieldData* field = CurrentField();
    if (!field) return false;
    // The farthest cell gives the longest run, which suits a pet that cuts while moving.
    const int index = PetGrass::ChooseInBox(*field, PlayerPosition(), _settings->FollowRadius(), PetPosition(), true);
    if (index < 0) return false;
    _pet->SetTargetSpeed(_settings->MoveSpeed());
    _pet->TargetPos = field->Params.GetPosition(index);
    return true;
}

// The sweep of a Droideka pet: it cuts on the way and stops without attacking.
static std::unique_ptr<FSMBase> SweepToGrass(Pet& pet, const PetSettings& s, CharacterControll* player, bool found, TeleportTimer& timer,
                                             float dt, float& lookAngle) {
    if (!found) return Make<FSMIdle>(pet, s, player);
    if (timer.Tick(dt, pet.node().Position())) return Make<FSMTeleportToSocket>(pet, s, player);
    pet.SetRotationSpeed(PetMovement::Rotate(pet.TargetPos, pet.node(), s.RotationSpeed() * pet.SpeedMultiplier, lookAngle));
    if (Math::SqrMagnitude(pet.TargetPos - pet.node().Position()) <= s.StoppingDistance()) {
        pet.SetTargetSpeed(0);
        // Idle then chooses again, so a further sweep starts from the place where this one ended,
        // provided energy and distance still allow it.
        return Make<FSMIdle>(pet, s, player);
    }
    return nullptr;
}

void FSMChaseGrassDroideka::Enter() {
    LogEnter();
    // FSM calls Exit on each transition, so particles turned on here go off even when the walk
    // ends in a teleport.
    _pet->EnableMowingParticle();
    _controller = _pet->Controller();
    _isTargetFinded = FindTarget();
}
void FSMChaseGrassDroideka::Exit() {
    LogExit();
    _pet->DisableMowingParticle();
}
std::unique_ptr<FSMBase> FSMChaseGrassDroideka::Update(float dt) {
    return SweepToGrass(*_pet, *_settings, _player, _isTargetFinded, _teleportTimer, dt, _lookAngle);
}

bool FSMClearMode::FindTarget() {
    FieldData* field = CurrentField();
    if (!field) return false;
    // Searches the field without regard to the player, so the last patches are reached wherever
    // they are.
    const int index = PetGrass::ChooseInField(*field, PetPosition());
    if (index < 0) return false;
    _pet->SetTargetSpeed(_settings->MoveSpeed());
    _pet->TargetPos = field->Params.GetPosition(index);
    return true;
}
void FSMClearMode::Enter() {
    LogEnter();
    _controller = _pet->Controller();
    _isTargetFinded = FindTarget();
}
void FSMClearMode::Exit() { LogExit(); }
std::unique_ptr<FSMBase> FSMClearMode::Update(float dt) {
    return WalkToGrass(*_pet, *_settings, _player, _isTargetFinded, _teleportTimer, dt, _lookAngle);
}

bool FSMClearModeDroideka::FindTarget() {
    FieldData* field = CurrentField();
    if (!field) return false;
    // Unlike FSMClearMode this still searches only the box around the player, the same choice
    // FSMChaseGrassDroideka makes.
    const int index = PetGrass::ChooseInBox(*field, PlayerPosition(), _settings->FollowRadius(), PetPosition(), true);
    if (index < 0) return false;
    _pet->SetTargetSpeed(_settings->MoveSpeed());
    _pet->TargetPos = field->Params.GetPosition(index);
    return true;
}
void FSMClearModeDroideka::Enter() {
    LogEnter();
    _pet->EnableMowingParticle();
    _controller = _pet->Controller();
    _isTargetFinded = FindTarget();
}
void FSMClearModeDroideka::Exit() {
    LogExit();
    _pet->DisableMowingParticle();
}
std::unique_ptr<FSMBase> FSMClearModeDroideka::Update(float dt) {
    return SweepToGrass(*_pet, *_settings, _player, _isTargetFinded, _teleportTimer, dt, _lookAngle);
}

// --- player ----------------------------------------------------------------------------------

void FSMChasePlayer::Enter() {
    LogEnter();
    _controller = _pet->Controller();
    _pet->SetTargetSpeed(_settings->MoveSpeed());
}
void FSMChasePlayer::Exit() { LogExit(); }
std::unique_ptr<FSMBase> FSMChasePlayer::Update(float dt) {
    // Arrival is tested before the stuck check, so a pet that has reached a player standing still
    // is not teleported.
    if (Math::SqrMagnitude(PetPosition() - PlayerPosition()) <= _settings->StoppingRadius()) return Make<FSMIdle>(*_pet, *_settings, _player);
    if (_teleportTimer.Tick(dt, PetPosition())) return Make<FSMTeleportToSocket>(*_pet, *_settings, _player);
    // Refreshed each tick because the player keeps moving.
    _pet->TargetPos = PlayerPosition();
    TurnToward(_pet->TargetPos);
    return nullptr;
}

// --- truck -----------------------------------------------------------------------------------

void FSMChaseTruck::Enter() {
    LogEnter();
    _controller = _pet->Controller();
    Node* seat = _pet->TruckClimbSocket();
    if (!seat) Log::Error("Pet cannot find truck object!");
    // Held as a Ref, so Update can tell when the seat no longer exists and look for another.
    _truckTransform = Ref<Node>(seat);
    // Without a truck the pet stands still and waits.
    _pet->SetTargetSpeed(seat ? _settings->MoveSpeed() : 0.0f);
}
void FSMChaseTruck::Exit() { LogExit(); }
std::unique_ptr<FSMBase> FSMChaseTruck::Update(float dt) {
    std::string message;
    if (TakeMessage(message)) {
        Camera* camera = Camera::Main();
        Renderer* mesh = _pet->Mesh();
        // A missing camera or mesh counts as not visible.
        const bool visible = camera && mesh && Extensions::IsObjectVisible(*camera, *mesh);
        // The pet is put on the truck at once only when the camera cannot see it, so no jump shows
        // on screen. In view, the message is still used up and the pet goes on walking.
        if (message == "TruckMoved" && !visible && _pet->TruckClimbSocket()) {
            Log::Info("Force move to SitOnTruck state");
            _pet->ForcePutPetOnTruck();
            return Make<FSMSitOnTruck>(*_pet, *_settings, _player);
        }
    }
    Node* seat = _truckTransform.Get();
    if (!seat) {
        // The seat may have come since (the truck was won meanwhile).
        seat = _pet->TruckClimbSocket();
        _truckTransform = Ref<Node>(seat);
        if (!seat) {
            _pet->SetTargetSpeed(0);
            _pet->TargetPos = PetPosition();
            return nullptr;
        }
        // Waiting had set the target speed to zero, so it must be restored or the pet would turn
        // to the seat without moving.
        _pet->SetTargetSpeed(_settings->MoveSpeed());
    }
    // Reached only with a seat, so a pet waiting without a truck is never taken for stuck.
    if (_teleportTimer.Tick(dt, PetPosition())) return Make<FSMTeleportToSocket>(*_pet, *_settings, _player);
    _pet->TargetPos = seat->Position();
    if (Math::Distance(PetPosition(), _pet->TargetPos) <= _settings->StoppingDistance()) {
        auto jump = std::make_unique<FSMJumpOnTruck>(*_pet, *_settings, _player);
        // Hands over the seat already being followed; the jump's Enter looks one up only when none
        // was given.
        jump->SetSocket(seat);
        return jump;
    }
    TurnToward(_pet->TargetPos);
    return nullptr;
}

void FSMJumpOnTruck::Enter() {
    LogEnter();
    if (!_socket) _socket = Ref<Node>(_pet->TruckClimbSocket());
    _startTime = Time::TimeSinceStart();
    _cachedPos = PetPosition();
    // PetMovement::Move skips a disabled controller, which leaves the positions written in Update
    // as the only motion during the jump.
    _pet->ToggleController(false);
}
void FSMJumpOnTruck::Exit() { LogExit(); }
std::unique_ptr<FSMBase> FSMJumpOnTruck::Update(float) {
    _pet->SetTargetSpeed(0);
    Node* seat = _socket.Get();
    if (!seat) return Make<FSMIdle>(*_pet, *_settings, _player);
    const float u = static_cast<float>((Time::TimeSinceStart() - _startTime) / _duration);
    // Goes in a straight line from the take-off point to where the seat is now, so a moving truck
    // is still met. With the duration of 0.25 s the pet is halfway after 0.125 s.
    _pet->node().SetPosition(_cachedPos + (seat->Position() - _cachedPos) * Math::Clamp01(u));
    if (u < 1) return nullptr;
    _pet->node().SetPosition(seat->Position());
    _pet->PutPetOnTruck(seat->Position());
    return Make<FSMSitOnTruck>(*_pet, *_settings, _player);
}

void FSMSitOnTruck::Enter() {
    LogEnter();
    _pet->BeginRest();
    _pet->SetTargetSpeed(0);
    _pet->TargetPos = PetPosition();
}
void FSMSitOnTruck::Exit() { LogExit(); }
std::unique_ptr<FSMBase> FSMSitOnTruck::Update(float) {
    std::string message;
    // Other messages, such as TruckMoved, are taken and dropped while the pet sits.
    if (TakeMessage(message) && message == "DismountTruck") return Make<FSMIdle>(*_pet, *_settings, _player);
    return nullptr;
}

void FSMTeleportToSocket::Enter() {
    LogEnter();
    Node* seat = _pet->TruckClimbSocket();
    if (!seat) Log::Error("Pet cannot find truck object!");
    _truckTransform = Ref<Node>(seat);
}
void FSMTeleportToSocket::Exit() { LogExit(); }
std::unique_ptr<FSMBase> FSMTeleportToSocket::Update(float) {
    // Without a truck there is nowhere to go: the pet decides afresh where it stands.
    if (Node* seat = _truckTransform.Get()) {
        _pet->ToggleController(false);
        const Vector3 p = PetPosition();
        // Only x and z come from the seat; the pet keeps its own height. The controller is off
        // while the position is written directly.
        _pet->node().SetPosition(Vector3(seat->Position().x, p.y, seat->Position().z));
        _pet->ToggleController(true);
    }
    return Make<FSMIdle>(*_pet, *_settings, _player);
}

void FSMAttack::Enter() {
    LogEnter();
    _pet->SetTargetSpeed(0);
    // This call starts both the attack animation and the cutting sweep. The state then only polls
    // the flag, so the pet stays here until SetIsAttacking(false) is called.
    _pet->SetIsAttacking(true);
}
void FSMAttack::Exit() { LogExit(); }
std::unique_ptr<FSMBase> FSMAttack::Update(float) {
    if (!_pet->IsAttacking()) return Make<FSMIdle>(*_pet, *_settings, _player);
    return nullptr;
}

}  // namespace gr
