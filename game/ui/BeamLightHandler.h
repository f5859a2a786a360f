#pragma once
// BeamLightHandler: the light beam above a garage door. When the door opens the beam's texture
// slides in over _fadeTime seconds of real time, then pulses in scale until the door closes.
// Closing stops only the pulse: a slide-in under way runs to its end and pulses again.
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace gr {

class MeshRenderer;

class BeamLightHandler : public Component {
public:
    Ref<MeshRenderer> _meshRenderer;  // found on this node before the first frame tick when empty
    float _fadeTime = 1.0f;
    Vector2 _initialOffset{0.0f, -0.3f};
    Vector2 _initialScale{0.94f, 1.1f};
    Vector2 _targetScale{1.0f, 1.5f};

    void OnDoorOpening();
    void OnDoorClosing();

    bool IsPulsing() const { return _pulsing; }
    Vector2 Offset() const { return _offset; }
    Vector2 Scale() const { return _scale; }

    void Start() override;

private:
    Routine Unhide();
    Routine Pulse();
    void Apply();

    Vector2 _offset{0};
    Vector2 _scale{1};
    bool _pulsing = false;
    RoutineHandle _unhide;
    RoutineHandle _pulse;
};

}  // namespace gr
