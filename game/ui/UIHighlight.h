#pragma once
// UIHighlight: a shine image that sweeps across its parent element every _delay seconds of game
// time, each sweep taking _duration seconds.
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace gr {

class RectTransform;

class UIHighlight : public Component {
public:
    float _duration = 0.5f;
    float _delay = 3.0f;

    bool IsBusy() const { return _isBusy; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    Routine Sweep();

    float _currentDelay = 0;
    double _lastTime = 0;
    bool _isBusy = false;
    Ref<RectTransform> _rectTransform;
    RoutineHandle _sweep;
};

}  // namespace gr
