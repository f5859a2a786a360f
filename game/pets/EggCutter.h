#pragma once
// EggCutter: an egg lying in a field. It grows in when placed; the saw cuts it open in a few
// seconds of cutting (the health lost stays lost when the saw leaves); then the shell pieces fly
// apart, the broke channel is raised, and after a while the egg shrinks away. Breaking happens
// once: a second break (the saw, or a field completed while the shell still lies there) does
// nothing.
#include "engine/core/Curve.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "game/core/GameEvent.h"

#include <vector>

namespace gr {

class Collider;
class ParticleSystem;
class Rigidbody;

class EggCutter : public Component {
public:
    static constexpr float kSparksRate = 200.0f;
    static constexpr float kShellWeight = 30.0f;
    static constexpr float kRemoveAfter = 6.0f;

    Ref<VoidEvent> _eggBroke;
    float _healthPoints = 3;
    Ref<Node> _audioSource;
    Ref<ParticleSystem> _sparks;
    Ref<Collider> _stoppingAreaCollider;
    Curve _scaleCurve = Curve::Linear(0, 0, 1, 1);
    float _duration = 0.5f;
    float _force = 10;

    bool IsCutting() const { return _isCutting; }
    bool IsBroken() const { return _isBroken; }
    float HealthPoints() const { return _healthPoints; }

    void BrokeEgg();

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void LateUpdate() override;

private:
    void SetCutting(bool on);
    void PlaceSparks();
    Routine Grow();
    Routine ShrinkAway();

    Ref<Collider> _collider;
    bool _isCutting = false;
    bool _isBroken = false;
    std::vector<Ref<Rigidbody>> _parts;
    Ref<Node> _saw;
};

}  // namespace gr
