#pragma once
// UICollectableCounter: a currency counter's label. A positive value is a new total after a
// gain and pulses the counter; zero or a negative value is a silent update showing its absolute
// value.
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <cstdint>
#include <string>

namespace gr {

class RectTransform;
class Text;

class UICollectableCounter : public Component {
public:
    static constexpr float kPulseScale = 1.2f;
    static constexpr float kPulseTime = 0.4f;

    void OnCollected(std::int32_t value);
    bool IsPulsing() const { return _pulse.IsRunning(); }
    Text* Label() const { return _label.Get(); }

private:
    void FindParts();
    Routine Pulse();

    Ref<Text> _label;
    Ref<RectTransform> _rectTransform;
    std::string _baseText;
    Vector3 _defaultScale{1};
    bool _found = false;
    RoutineHandle _pulse;
};

}  // namespace gr
