#pragma once
// LightSplash: a flash of the light on this node that follows a designer curve of intensity
// over seconds. An intensity up to 1 shows white, 2 or more shows _color, in between a blend.
#include "engine/core/Curve.h"
#include "engine/render/Color.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace gr {

class Light;

class LightSplash : public Component {
public:
    Curve _curve;
    Color _color = Colors::kWhite;
    Ref<Light> _light;  // found on this node before the first frame tick when empty

    // Starts a flash (a flash under way starts again).
    void Run();

    void Start() override;

private:
    Routine Flash();
    void Show(float intensity);

    RoutineHandle _flash;
};

}  // namespace gr
