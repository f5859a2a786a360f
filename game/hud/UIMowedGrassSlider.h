#pragma once
// The mowing progress bars: UIMowedGrassSlider shows the share of the current field mowed (held
// full after a completion, then easing down to the new field's 0); UIGrassLeft shows the share
// of grass left.
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <cstdint>

namespace gr {

class FieldData;
class Slider;

class UIMowedGrassSlider : public Component {
public:
    float _delayDuration = 1;

    void OnFieldCompleted(std::int32_t level);
    bool IsTransition() const { return _isTransition; }

    void Start() override;
    void Update() override;

private:
    Routine Transition();

    Ref<Slider> _slider;
    bool _isTransition = false;
};

class UIGrassLeft : public Component {
public:
    void Start() override;
    void Update() override;

private:
    Ref<FieldData> _fieldData;
    Ref<Slider> _slider;
};

}  // namespace gr
