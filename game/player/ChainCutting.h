#pragma once
// ChainCutting: a chain that the saw must cut through for a few seconds (the chains that hold the
// chained truck). While the saw's cutting volume is inside the chain's trigger volume, sparks fly
// and the health runs down; once it is gone the chain bursts: its links fall away, the
// chain-broke channel is raised and the chain is removed a second later. A burst ordered from
// outside (the truck's main chain) raises nothing while health is left. A chain bursts once.
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "game/core/GameEvent.h"

#include <vector>

namespace gr {

class Collider;
class ParticleSystem;
class Rigidbody;

class ChainCutting : public Component {
public:
    static constexpr float kSparksRate = 200.0f;
    static constexpr float kLinkWeight = 30.0f;

    Ref<VoidEvent> _chainBroke;
    float _healthPoints = 3.0f;
    Ref<Node> _audioSource;
    Ref<ParticleSystem> _sparks;
    float _force = 10.0f;

    // Only the player's saw cuts: a collider counts when it carries a grass mower and belongs
    // to the player character.
    static bool IsSaw(const Collider& other);

    bool IsCutting() const { return _isCutting; }
    bool IsBroken() const { return _isBroken; }
    float HealthPoints() const { return _healthPoints; }

    // Bursts the chain (once; later calls do nothing).
    void BrokeChain();

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void LateUpdate() override;

private:
    void SetCutting(bool on);

    Ref<Collider> _collider;
    std::vector<Ref<Rigidbody>> _parts;
    Ref<Node> _saw;
    bool _isCutting = false;
    bool _isBroken = false;
};

}  // namespace gr
