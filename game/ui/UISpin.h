#pragma once
// UISpin: a steady spin about the node's own forward axis, _speed degrees per second, relative
// to the world: a turn about that axis applied from outside (a parent turning) is undone first.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace gr {

class UISpin : public Component {
public:
    float _speed = 1.0f;

    void Start() override;
    void Update() override;

private:
    Vector3 _previousUp{0, 1, 0};
};

// UIBeamsRotation: a user-interface element turning about its forward axis, _speed degrees per
// second of real time (it keeps turning while the game is paused).
class UIBeamsRotation : public Component {
public:
    float _speed = 10.0f;

    void Update() override;
};

// FxRotation: a world effect turning about its own up axis, dir x 25 degrees per second.
class FxRotation : public Component {
public:
    int dir = 1;

    void Update() override;
};

}  // namespace gr
