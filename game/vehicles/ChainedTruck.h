#pragma once
// ChainedTruck: the truck that the player wins by sawing through its six chains. It stands beside
// the road at the end of the field after the next one; traffic pauses while it is shown. Once
// the last chain breaks the main chain bursts, the truck is the player's (IsOwnsTruck), and it
// drives onto the road; there its drive component takes over.
//
// Wheel dust: entries 0 and 1 are the front wheels, 6 and 7 the back.
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "game/core/GameEvent.h"

#include <vector>

namespace gr {

class Animator;
class ChainCutting;
class Collider;
class ParticleSystem;
class TruckFollowCharacter;

class ChainedTruck : public Component {
public:
    static constexpr int kChains = 6;
    static constexpr float kDustRate = 5.0f;

    Ref<Node> _inventoryTrigger;
    Ref<TruckFollowCharacter> _followScript;
    Ref<ChainCutting> _chain;
    Ref<VoidEvent> _truckReceived;
    std::vector<Ref<ParticleSystem>> _wheelClouds;
    Ref<Collider> _collider, _fakeCollider;
    Ref<Animator> _animator;
    // The drive to the road: the truck's node moves by this (in its parent's space) over the time.
    Vector3 _toRoad{0, 0, 5};
    float _toRoadSeconds = 2.0f;

    int ChainsCount() const { return _chainsCount; }
    bool IsFreed() const { return _freed; }
    bool IsOnRoad() const { return _onRoad; }

    // Each chain's broke channel calls this once.
    void OnChaineBroken();
    // The end of the drive to the road.
    void OnDriveToRoad();
    void EnableFrontCloud() { SetDust(0, 1, kDustRate); }
    void EnableBackCloud() { SetDust(6, 7, kDustRate); }
    void DisableFrontCloud() { SetDust(0, 1, 0); }
    void DisableBackCloud() { SetDust(6, 7, 0); }

    void OnEnable() override;
    void Start() override;

private:
    void Place();
    void SetDust(int a, int b, float rate);
    Routine DriveToRoad();
    Routine PlaceNextFrame();

    int _chainsCount = kChains;
    bool _freed = false;
    bool _onRoad = false;
};

}  // namespace gr
