#pragma once
// CarHandler: the ride-on mower's looks, on the grass-cutter mount. Its steered wheels and its
// steering wheel turn toward where the rider wants to go; grass is thrown out behind while it
// mows (in the colours of the grass being cut, from the mowing particles' late tick), and dust
// rises from the wheels as it rolls. The particle systems are moved up beside the mount at
// start, so that what they threw stays in the world when the mower turns.
#include "engine/core/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <vector>

namespace gr {

class CharacterControll;
class Node;
class ParticleSystem;

class CarHandler : public Component {
public:
    static constexpr float kMaxSteering = 45;
    std::vector<Ref<ParticleSystem>> _backwardParticles;
    std::vector<Ref<ParticleSystem>> _wheelParticles;
    std::vector<Ref<Node>> _wheels;
    Ref<Node> _steeringWheel;

    // Called every late tick by the mowing particles: whether the mower cuts, and the colour of
    // each piece of grass being cut.
    void UpdateParticles(bool isMowing, const std::vector<Color>& colors);
    float SteeringAngle() const { return _angle; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    Ref<CharacterControll> _character;
    float _angle = 0;
};

}  // namespace gr
