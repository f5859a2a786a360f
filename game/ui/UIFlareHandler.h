#pragma once
// UIFlareHandler: a shine that slides along +x across its element for _coolDown seconds of real
// time, jumps back to the start and slides again, for as long as it is enabled.
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace gr {

class RectTransform;

class UIFlareHandler : public Component {
public:
    float _speed = 10.0f;
    float _coolDown = 0.7f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Routine Slide();

    Ref<RectTransform> _rect;
    RoutineHandle _slide;
};

}  // namespace gr
