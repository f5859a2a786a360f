/*
 * Steers the character from touch, mouse or keyboard and moves this node, the camera rig, after
 * it. Each Update first moves the rig, then takes the first touch, else the mouse button, else the
 * keys, and writes the result to the character's TargetDirection. Start stores the character and
 * the rig's offset from it; without a character there is neither following nor steering.
 * OnCameraLock and OnMountGrassCutter change how the rig follows and how wide its cameras see.
 */
#include "game/player/PlayerInput.h"

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/EventSystem.h"
#include "game/player/CharacterControll.h"
#include "game/player/Saw.h"
#include "game/player/SawInventory.h"
#include "game/player/UIJoyStick.h"

#include <cmath>

namespace gr {
namespace {
bool OverUI(int pointerId) {
    const EventSystem* events = EventSystem::Current();
    return events && events->IsPointerOverGameObject(pointerId);
}
}  // namespace

UIJoyStick* PlayerInput::JoyStick() const { return _joyStick.Get(); }
void PlayerInput::SetJoyStick(UIJoyStick* joyStick) { _joyStick = Ref<UIJoyStick>(joyStick); }

bool PlayerInput::CheckTouchInput(Vector2& position) const {
    position = Vector2(0);
    if (Input::TouchCount() < 1) return false;
    const Touch t = Input::GetTouch(0);
    if (OverUI(t.fingerId)) return false;
    position = t.position;
    return true;
}

bool PlayerInput::CheckMouseInput(Vector2& position) const {
    position = Vector2(0);
    // Any touch rules the mouse out, so a finger resting on the UI is not picked up again as a
    // mouse press.
    if (Input::TouchCount() > 0 || !Input::GetMouseButton(0) || OverUI(kMousePointerId)) return false;
    position = Input::MousePosition();
    return true;
}

Vector2 PlayerInput::KeyboardDeflection() {
    auto held = [](Key a, Key b) { return Input::GetKey(a) || Input::GetKey(b); };
    Vector2 d(0);
    if (held(Key::Right, Key::D)) d.x += 1;
    if (held(Key::Left, Key::A)) d.x -= 1;
    if (held(Key::Up, Key::W)) d.y += 1;
    if (held(Key::Down, Key::S)) d.y -= 1;
    return d;
}

bool PlayerInput::ToWorldDirection(Vector2 deflection, Vector3& direction) {
    const Vector3 d(deflection.x, 0, deflection.y);
    // On false the direction is left untouched, so the character keeps its last TargetDirection.
    // The negated test also turns away a NaN length.
    if (!(Math::Magnitude(d) > kDeadZone)) return false;
    // Normalizing drops the strength of the push: keys giving (1, 1), length 1.41, steer with
    // length 1 like a single key.
    direction = Math::SafeNormalize(Math::AngleAxis(kTurnDegrees, Math::kUp) * d);
    return true;
}

void PlayerInput::Start() {
    _cameras.clear();
    for (Camera* c : GetComponentsInChildren<Camera>(true)) _cameras.emplace_back(c);
    _character = Ref<CharacterControll>(CharacterControll::Player());
    // The offset is measured once, so the placement of rig and character at this moment sets the
    // view kept from then on.
    if (CharacterControll* c = _character.Get()) _cameraOffSet = node().Position() - c->node().Position();
}

void PlayerInput::Update() {
    FollowCharacter();

    Vector2 p;
    const bool pointer = CheckTouchInput(p) || CheckMouseInput(p);
    UIJoyStick* joy = _joyStick.Get();
    CharacterControll* character = _character.Get();
    if (!pointer) {
        // True means no press is running, so the joystick is switched off once per release and on
        // once per press.
        if (!_isBegunTouch) {
            _isBegunTouch = true;
            if (joy) joy->SwithcOff();
        }
        // The keyboard steers while no finger or button does.
        Vector3 direction;
        if (character && ToWorldDirection(KeyboardDeflection(), direction)) character->TargetDirection = direction;
        return;
    }
    if (_isBegunTouch) {
        _isBegunTouch = false;
        if (joy) joy->SwithcOn(p);
    }
    const Vector3 j = joy ? joy->UpdatePosition(p) : Vector3(0);
    Vector3 direction;
    if (character && ToWorldDirection(Vector2(j.x, j.y), direction)) character->TargetDirection = direction;
}

void PlayerInput::FollowCharacter() {
    const CharacterControll* character = _character.Get();
    if (!character) return;
    const float dt = Time::DeltaTime();
    float h = 1.0f;
    if (!character->IsMount) {
        const SawInventory* saws = character->SawInventory();
        const Saw* saw = saws ? saws->SawComponent() : nullptr;
        // The result is how far the rig is pulled back along its view, chosen by the saw's scale;
        // 1 stands in for a missing saw, and the mount uses a fixed 1.
        h = _cameraHeight.Evaluate(saw ? saw->GetScaleValue() : 1.0f);
    }
    // The lead ahead of the character grows with speed: 4.2 units at speed 0, 8.4 at speed 1.
    const float k = 3.5f * (1.2f + 1.2f * character->Speed());
    const Vector3 target = character->node().Position() + SideClampedLead(k * character->node().Forward(), h) + _cameraOffSet - h * node().Forward();
    // The share of the remaining gap closed this frame: speed 2 and a 0.02 s frame give 0.04. The
    // clamp keeps a long frame from overshooting the target.
    const float a = Math::Clamp01(_cameraSpeed * dt);
    Vector3 p = node().Position();
    const float followedX = p.x + (target.x - p.x) * a;
    const float y = p.y + (target.y - p.y) * a;
    float x = followedX, z;
    if (_lockeCode <= 0) {
        z = p.z + (target.z - p.z) * a;
    } else if (_lockeCode == 1) {
        z = _lockedPosition.z;
    } else {
        z = _lockedPosition.z;
        // In this mode _lockedPosition.y is no height but the progress of the blend from the
        // followed x to the locked x. At 0.5 per second it takes two seconds to reach 1.
        const float s = Math::SmoothStep01(_lockedPosition.y);
        x = followedX * (1 - s) + _lockedPosition.x * s;
        _lockedPosition.y = Math::Clamp01(_lockedPosition.y + 0.5f * dt);
    }
    node().SetPosition(Vector3(x, y, z));
}

Vector3 PlayerInput::SideClampedLead(Vector3 lead, float pullBack) const {
    // Walking across a portrait screen, the full lead (up to 8.4 units) is wider than the half of
    // the ground the camera sees beside the character (about 6 units at 540 x 960), so the
    // character walked out of the picture, and stayed out while pressing against a hedge. The
    // sideways part of the lead is kept to a share of that half-width; the lead up and down the
    // screen, where there is room, stays as it is.
    const Camera* camera = _cameras.empty() ? nullptr : _cameras[0].Get();
    if (!camera || camera->orthographic) return lead;
    Vector3 right = node().Right();
    // Flattened so that the clamp below acts along the ground only.
    right.y = 0;
    right = Math::SafeNormalize(right);
    const float distance = Math::Magnitude(_cameraOffSet - pullBack * node().Forward());
    // Half the visible width at the rig's distance: 20 units away with a 60 degree field of view
    // and aspect 0.5 gives about 5.8.
    const float halfWidth = distance * std::tan(0.5f * camera->fieldOfView * Math::kDeg2Rad) * camera->Aspect();
    const float limit = kSideLeadShare * halfWidth;
    const float side = glm::dot(lead, right);
    // Only the excess sideways part is taken off: a side of 8 with a limit of 5 adds -3 along
    // right.
    return lead + (Math::Clamp(side, -limit, limit) - side) * right;
}

void PlayerInput::OnCameraLock(int value) {
    _lockeCode = value;
    const Vector3 p = node().Position();
    if (value == 1) _lockedPosition = p;
    else if (value == 2) {
        // Here z is not written, so the rig holds the z stored by an earlier lock with code 1.
        _lockedPosition.x = p.x;
        _lockedPosition.y = 0;
    }
}

void PlayerInput::OnMountGrassCutter(bool value) {
    _cameraSpeed = value ? 3.0f : 2.0f;
    // A change still running goes on; the one started last finishes last.
    StartRoutine(ChangeFieldOfView(value ? kMountFieldOfView : kWalkFieldOfView));
}

Routine PlayerInput::ChangeFieldOfView(float target) {
    // The first camera's value is the start for all of them; without a camera there is nothing to
    // blend.
    const float start = !_cameras.empty() && _cameras[0] ? _cameras[0]->fieldOfView : target;
    float remaining = kFieldOfViewTime;
    while (remaining > 0) {
        const float s = 1.0f - Math::SmoothStep01(remaining / kFieldOfViewTime);
        for (auto& c : _cameras)
            if (Camera* cam = c.Get()) cam->fieldOfView = start + (target - start) * s;
        remaining -= Time::DeltaTime();
        co_await NextFrame();
    }
    // The loop ends before it writes a full step, so the exact target is set here.
    for (auto& c : _cameras)
        if (Camera* cam = c.Get()) cam->fieldOfView = target;
}

}  // namespace gr
