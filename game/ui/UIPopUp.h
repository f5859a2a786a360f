#pragma once
// UIPopUp: pops its own rectangle when enabled: 0.8 to 1.2 times its scale, then back.
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"

namespace gr {

class RectTransform;

class UIPopUp : public Component {
public:
    float _duration = 0.2f;  // each half, real time

    void OnEnable() override;
    // The pop of a rectangle, for any component to await.
    static Routine Pop(Ref<RectTransform> rect, float duration);
};

}  // namespace gr
