#pragma once
// CharacterControll: the player character. It turns toward the walking direction that input
// sets, walks with the capsule mover, slows down by itself when input stops, drives the
// animation controller's "Speed", and switches between walking with the saw and riding the
// grass-cutter mount. At start it attaches the outfit holder and the saw holder.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "game/core/GameEvent.h"

namespace gr {

class Animator;
class AudioSource;
class CharacterController;
class CharacterInventory;
class InventoryItem;
class SawInventory;

struct MovmentParams {
    float NormalRotationSpeed = 10;
    float MowingRotationSpeed = 6;
    float NormalSpeedFactor = 7;
    float MowingSpeedFactor = 5;
    friend bool operator==(const MovmentParams&, const MovmentParams&) = default;
};

class CharacterControll : public Component {
public:
    static constexpr float kMountRotationSpeed = 4;
    static constexpr float kMountSpeed = 15;
    // Below this height the character has fallen out of the world and is put back on the road.
    static constexpr float kFallLimit = -10.0f;
    // Where it is put back: this far into the current field from its sector's start.
    static constexpr float kRoadEntryOffset = 2.0f;

    // The one player character: the level manager's Character when a level manager runs,
    // otherwise the first character in the world (nullptr when there is none).
    static CharacterControll* Player();

    // Wanted walking direction; its length is the wanted speed fraction (0 to 1).
    Vector3 TargetDirection{0};
    // True while riding the grass-cutter mount.
    bool IsMount = false;
    Ref<CharacterInventory> Inventory;
    Ref<gr::AudioSource> AudioSource;
    // Set by the grass trigger while the character stands in grass.
    bool OnGrass = false;
    // Set by the mowing particles while the character moves and the saw throws grass.
    bool IsMowing = false;
    // The equipped saw's instance (set by the saw holder).
    Ref<Node> GrassCutter;
    // The saw every player owns.
    Ref<InventoryItem> DefaultGrassCuter;

    gr::SawInventory* SawInventory() const;
    float Speed() const { return _speed; }
    Node* GrassCutterMount() const { return _grassCuterMount.Get(); }
    VoidEvent* OnSawChangedEvent() const { return _onSawChangedEvent.Get(); }
    const MovmentParams& MovementParams() const { return _movementParams; }

    // Designer values, set before the character wakes.
    void SetMovementParams(const MovmentParams& p) { _movementParams = p; }
    void SetGrassCutterMount(Node* mount) { _grassCuterMount = Ref<Node>(mount); }
    void SetOnSawChangedEvent(VoidEvent* e) { _onSawChangedEvent = Ref<VoidEvent>(e); }
    void SetStopAcceleration(float rate) { _stopAcceleration = rate; }

    // Bound to the booster channel: true when a booster starts, false when it ends.
    void OnMountGrassCutter(bool value);
    // Bound to the saw-shrink channel that cuttable props raise.
    void OnSawShrink();

    void Start() override;
    void Update() override;

private:
    void PutBackOnTheRoad();

    MovmentParams _movementParams;
    MovmentParams _defaultMovementParams;
    float _stopAcceleration = 1;
    float _speed = 0;
    Ref<Node> _grassCuterMount;
    Ref<VoidEvent> _onSawChangedEvent;
    Ref<Animator> _animator;
    Ref<CharacterController> _controller;
    Ref<gr::SawInventory> _sawInventory;
    int _speedID;
    Vector3 _startPosition{0};

public:
    CharacterControll();
};

}  // namespace gr
