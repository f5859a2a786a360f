#pragma once
// UIJoyStick: the on-screen joystick, a base ring (this element's rectangle) and a knob (its
// first child), shown from the first input sample of a touch to the first frame without input.
// Positions are screen pixels, origin bottom-left.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <vector>

namespace gr {

class Image;
class RectTransform;

class UIJoyStick : public Component {
public:
    // Shows every joystick image and puts the base at `position`.
    void SwithcOn(Vector2 position);
    // Moves the knob toward `position`, never past the ring, and returns the deflection: the
    // screen direction with a length of 0 (centre) to 1 (rim or beyond).
    Vector3 UpdatePosition(Vector2 position);
    void SwithcOff();

    bool IsShown() const { return _shown; }
    // Ring radius in screen pixels: half the base's width times its world scale.
    float Radius() const;
    Vector2 BasePosition() const;
    Vector2 KnobPosition() const;

    void Start() override;

private:
    void Collect();
    void SetShown(bool shown);

    std::vector<Ref<RectTransform>> _rectTransforms;
    std::vector<Ref<Image>> _joystickElements;
    bool _shown = false;
};

}  // namespace gr
