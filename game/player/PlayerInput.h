#pragma once
// PlayerInput: on the main camera's rig. Every frame tick it first moves the rig after the
// character (so the camera uses the character's state of the previous frame), then turns one
// finger, or the left mouse button while no finger is down, into the character's walking
// direction through the on-screen joystick. The arrow keys and WASD steer the same way, without
// the joystick. Every camera on the rig is driven together.
#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"

#include <vector>

namespace gr {

class Camera;
class CharacterControll;
class UIJoyStick;

class PlayerInput : public Component {
public:
    // After the level manager (whose start-up finds the character), before the character moves.
    static constexpr int kExecutionOrder = -50;
    static constexpr float kDeadZone = 0.1f;
    static constexpr float kTurnDegrees = 45.0f;
    static constexpr float kWalkFieldOfView = 65.0f;
    static constexpr float kMountFieldOfView = 75.0f;
    static constexpr float kFieldOfViewTime = 0.7f;
    // Share of the half-width seen beside the character that the camera may lead it by sideways.
    static constexpr float kSideLeadShare = 0.55f;

    int ExecutionOrder() const override { return kExecutionOrder; }

    UIJoyStick* JoyStick() const;
    // Designer values.
    void SetJoyStick(UIJoyStick* joyStick);
    void SetCameraHeight(Curve curve) { _cameraHeight = std::move(curve); }
    float CameraSpeed() const { return _cameraSpeed; }
    int LockCode() const { return _lockeCode; }
    const Vector3& LockedPosition() const { return _lockedPosition; }

    // The first touch's screen position, unless its finger is over a UI element.
    bool CheckTouchInput(Vector2& position) const;
    // The mouse's screen position while no finger is down, the left button is held and the
    // pointer is not over a UI element.
    bool CheckMouseInput(Vector2& position) const;
    // The keyboard's stick: x from left/right (A/D), y from down/up (S/W), each -1, 0 or 1.
    static Vector2 KeyboardDeflection();
    // A joystick deflection as a world walking direction: turned 45 degrees about the vertical
    // axis and of length 1; nothing inside the dead zone.
    static bool ToWorldDirection(Vector2 deflection, Vector3& direction);

    // 0 releases a lock; 1 holds the camera's z where it is; 2 also eases its x to where it is.
    void OnCameraLock(int value);
    void OnMountGrassCutter(bool value);

    void Start() override;
    void Update() override;

private:
    void FollowCharacter();
    Vector3 SideClampedLead(Vector3 lead, float pullBack) const;
    Routine ChangeFieldOfView(float target);

    float _cameraSpeed = 2;
    Curve _cameraHeight;
    Ref<UIJoyStick> _joyStick;
    Ref<CharacterControll> _character;
    Vector3 _cameraOffSet{0};
    std::vector<Ref<Camera>> _cameras;
    bool _isBegunTouch = true;
    int _lockeCode = 0;
    Vector3 _lockedPosition{0};
};

}  // namespace gr
