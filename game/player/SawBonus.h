#pragma once
// SawBonus throws three spinning saws outward (FlyingSaw), 120 degrees apart.
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"

namespace gr {

class SawBonus : public Component {
public:
    Ref<Template> _sawPrefab;
    void Activate();
};

class FlyingSaw : public Component {
public:
    void Update() override;

private:
    float _speed = 10;
    float _angularSpeed = 1;  // degrees per second: the path curves slowly
    float _lifeTime = 10;
    float _time = 0;
};

}  // namespace gr
