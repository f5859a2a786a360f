#pragma once
// UICurrenciesHandler: a floating number over the character when currency is won.
// UICurrencyPopup: that number (icon and label on a world-space canvas); it faces the camera and
// fades along its curve, then goes away. It stays inside the picture while it shows.
#include "engine/core/Color.h"
#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"

#include <cstdint>

namespace gr {

class Camera;
class Image;
class Text;

class UICurrencyPopup : public Component {
public:
    Ref<Text> _valueLbl;
    Ref<Image> _sprite;
    float _popUpDuration = 2.4f;
    // How far inside the screen's edges it is held, as a share of the screen's width.
    static constexpr float kScreenMargin = 0.03f;
    Curve _alphaCurve = Curve::Linear(0, 1, 1, 0);

    void SetValue(std::int32_t value);
    void Show();

    void Start() override;
    void Update() override;

private:
    Routine ShowSequence();
    void KeepOnScreen(const Camera& camera);

    Color _transparentWhite{1, 1, 1, 0};
    Ref<Camera> _mainCamera;
};

class UICurrenciesHandler : public Component {
public:
    Ref<Template> _popup;
    Vector3 _offset{0, 1, 0};

    void SpawnPopup(std::int32_t value);
};

}  // namespace gr
