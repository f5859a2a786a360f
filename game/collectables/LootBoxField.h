#pragma once
// The loot field in front of a loot garage and its shards.
//   LootBoxField  the marked field: stepping on it opens the chest offer; once the chest is
//                 paid the garage door opens and the drop list flies out, plus one shard of
//                 the first shard outfit the player does not own yet. Only the field that
//                 opened the offer answers the payment, and each field opens at most once.
//   Shard         the 2x2 puzzle picture of that outfit, shown in front of the camera; pieces
//                 collected earlier are coloured, the new one when its shard arrives.
//   FlyingShard   the dropped shard, which flies into its place in the puzzle.
//   UIChestHandler the chest offer: pays 30 stars, or a rewarded advertisement watched to the
//                 end, and only when paid raises the chest-paid channel.
// Shard progress is the outfit's owned count in the outfit holder; the outfit is owned once
// the count reaches its shard count.
#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"
#include "game/core/GameEvent.h"

#include <vector>

namespace gr {

class BoxCollider;
class Camera;
class Collider;
class GarageLootHandler;
class ItemInventory;
class Rigidbody;
class Shard;
class VoidListener;

class LootBoxField : public Component {
public:
    static constexpr float kDropDelay = 1.0f;

    Ref<Template> _mainShard2x2Prefab;
    std::vector<Ref<Template>> _puzzleElementsPrefab;
    std::vector<Ref<Template>> _itemDropList;
    Ref<VoidEvent> OnCharacterTriggedLootBoxField;
    Ref<BoxCollider> boxCol;
    Ref<Node> _sprite;  // the field's marking, hidden once it opened
    Ref<VoidListener> _listener;  // on the field's own node, answers the chest-paid channel
    int shardId = 0;
    TexturePtr shardTexture;
    Vector4 shardTextureRect{1, 1, 0, 0};  // scale and offset of the icon inside its texture
    MaterialPtr normalShardMaterial;
    Ref<GarageLootHandler> garageHandler;

    // The field whose offer is open now (nullptr when none is).
    static LootBoxField* OfferingField();
    static void ResetStatics();

    bool IsOpened() const { return _opened; }
    Shard* Puzzle() const;

    // Bound to the chest-paid channel through the field's listener. Does nothing unless this
    // field opened the offer now showing, or when it already opened.
    void CreateItems();
    // The shard outfit step on its own (for the holder `outfits`): -1 when every shard outfit is
    // owned. Saves the holder.
    int ChooseShard(ItemInventory& outfits);

    void Start() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider& other) override;

private:
    Routine ThrowItems(std::vector<Ref<Template>> drops);
    static Node* MainCameraNode();
    void ApplyShardTexture(Material& m) const;

    Ref<Node> _mainShard2x2Obj;
    bool _opened = false;
};

class Shard : public Component {
public:
    Ref<LootBoxField> lootBoxField;
    Ref<Template> beamsBackgroundPrefab;
    Ref<Node> beamsBackgroundObj;

    Node* Piece(int i) const;
    int PieceCount() const;
    void OnShardCompleted(std::int32_t piece);
    void FillCollectedShards(int count);
    void ScaleAnimation(float startScale, float endScale, float enableScale, float delay, bool destroy, bool activate);

    void OnEnable() override;

private:
    Routine Scale(float startScale, float endScale, float enableScale, float delay, bool destroy, bool activate);
    void SetPiecesActive(bool active);
    void SetPieceMaterial(int i);
};

// Turns its node about its own forward axis (the beams behind a completed piece).
class BeamsSpin : public Component {
public:
    float degreesPerSecond = -120;
    void Update() override;
};

class FlyingShard : public Component {
public:
    static constexpr float kFlightTime = 2.0f;
    Curve sizeCurve;
    Ref<IntEvent> _OnShardComplete;
    float _size = 0.05f;
    Ref<Node> shardPictureObj;
    int shardId = 0;
    Ref<Collider> _trigger, _collider;

    bool IsCollected() const { return _isCollect; }

    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    void BeginFlight();  // the physics part: colliders off, body kinematic
    Routine Flight();

    float _timerScale = 0;
    bool _isCollect = false;
    Ref<Rigidbody> _rigidbody;
    Ref<Camera> _mainCamera;
};

class UIChestHandler : public Component {
public:
    static constexpr int kChestPrice = 30;
    Ref<VoidEvent> OnRewardReceivedLootBox;

    // Bound to the offer's pay button: takes 30 stars and raises the chest-paid channel only
    // when they were taken. Returns whether it was paid.
    bool PayToChest();
    // Bound to the offer's advertisement button: shows a rewarded advertisement (placement
    // "chest") when one is ready; the chest-paid channel is raised only at its reward, so an ad
    // closed early leaves the chest shut. Returns whether an ad was shown.
    bool WatchAdToChest();
    // The reward of the advertisement watched for the chest.
    void OnRewardedReceived();
};

}  // namespace gr
