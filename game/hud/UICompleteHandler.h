#pragma once
// UICompleteHandler: the field-complete pop-up. It waits off screen to the right, slides in
// stretched and settles, holds, then slides out to the left stretching again.
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <cstdint>

namespace gr {

class RectTransform;

class UICompleteHandler : public Component {
public:
    float _duration = 0.75f;
    Vector3 _zeroScale{3, 0.33f, 1};
    // Shown with the pop-up (sparkles); active only while it plays.
    Ref<Node> _sparkle;

    void OnFieldComplete(std::int32_t value);
    bool IsPlaying() const { return _sequence.IsRunning(); }
    Vector2 TargetPosition() const { return _targetPosition; }
    Vector2 ZeroPosition() const { return _zeroPosition; }
    Vector2 OnePosition() const { return _onePosition; }

    void Start() override;

private:
    Routine Sequence();
    void Place(const Vector2& position, const Vector3& scale);

    Ref<RectTransform> _rect;
    Vector2 _zeroPosition{0}, _targetPosition{0}, _onePosition{0};
    RoutineHandle _sequence;
};

}  // namespace gr
