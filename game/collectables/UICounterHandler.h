#pragma once
// UICounterHandler: the counter panel that slides in from the side while pickups arrive and
// slides out a while after the last one. A pickup at any moment (sliding in, shown, sliding
// out, or during a slide asked for by OnShowCollectable) keeps or brings the panel in.
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace gr {

class RectTransform;

class UICounterHandler : public Component {
public:
    enum class Phase { Off, SlidingIn, Shown, SlidingOut, Manual };

    float _switchTime = 0.5f;
    float _duration = 5;

    void OnCollectableInteract();
    void OnShowCollectable(bool value);

    Phase CurrentPhase() const { return _phase; }
    bool IsBusy() const { return _isBusy; }
    Vector2 OnPosition() const { return _onPosition; }
    Vector2 OffPosition() const { return _offPosition; }

    void Start() override;

private:
    Routine Show();
    Routine Slide(Vector2 to);
    Routine ManualSlide(bool on);

    bool _isBusy = false;
    Ref<RectTransform> _rect;
    float _timer = 0;
    Vector2 _onPosition{0}, _offPosition{0};
    Phase _phase = Phase::Off;
    RoutineHandle _sequence;
    bool _started = false;
};

}  // namespace gr
