/*
 * Runs a loot chest from the player stepping up to it to the finished puzzle picture. Entering a
 * field's trigger makes it the one field on offer, held in a file-wide reference, and switches its
 * payment listener on. Stars or a rewarded ad raise the payment event, and CreateItems acts only
 * for the field on offer, once. It picks the next shard of an outfit, shows a puzzle under the
 * main camera and throws the drops after a delay. The thrown shard supplies the material that the
 * puzzle pieces are then painted with, so the puzzle has to exist before the throw.
 */
#include "game/collectables/LootBoxField.h"

#include "engine/core/Random.h"
#include "engine/core/RunReport.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"
#include "game/ads/Rewarded.h"
#include "game/collectables/FlyingCollectables.h"
#include "game/core/GameEventListener.h"
#include "game/core/LevelManager.h"
#include "game/inventory/CharacterInventory.h"
#include "game/inventory/InventoryCollection.h"
#include "game/player/CharacterControll.h"
#include "game/vehicles/Garages.h"

namespace gr {

namespace {
// At most one field is on offer at a time. It is set on trigger entry and cleared when that field
// opens or is disabled.
Ref<LootBoxField> s_offering;

LevelManager* Manager() {
    // During shutdown the lookup is skipped, so callers must cope with null.
    if (LevelManager::IsShuttingDown()) return nullptr;
    World* w = World::Current();
    return w ? w->FindObjectOfType<LevelManager>(true) : nullptr;
}
}  // namespace

LootBoxField* LootBoxField::OfferingField() { return s_offering.Get(); }
// The reference outlives a world because it is static, so this drops it by hand.
void LootBoxField::ResetStatics() { s_offering = Ref<LootBoxField>(); }

// Null until CreateItems has made the puzzle, so callers test the result.
Shard* LootBoxField::Puzzle() const {
    Node* n = _mainShard2x2Obj.Get();
    return n ? n->GetComponent<Shard>() : nullptr;
}

void LootBoxField::Start() {
    if (!boxCol) boxCol = Ref<BoxCollider>(GetComponent<BoxCollider>());
    if (!_listener) _listener = Ref<VoidListener>(GetComponent<VoidListener>());
    // The listener stays off until the player steps in; otherwise a payment made at another field
    // would reach this one too.
    if (VoidListener* l = _listener.Get()) l->SetEnabled(false);
}

void LootBoxField::OnTriggerEnter(Collider& other) {
    // Only a collider whose own node carries the character counts. Stepping in again before the
    // chest is opened makes the offer again.
    if (_opened || !other.GetComponent<CharacterControll>()) return;
    // This field's offer is the one showing now: an earlier field stops answering the payment.
    if (LootBoxField* previous = s_offering.Get(); previous && previous != this)
        if (VoidListener* l = previous->_listener.Get()) l->SetEnabled(false);
    s_offering = Ref<LootBoxField>(this);
    RunReport::Increment("chest_offers");
    if (VoidEvent* e = OnCharacterTriggedLootBoxField.Get()) e->Raise();
    if (VoidListener* l = _listener.Get()) l->SetEnabled(true);
}

void LootBoxField::OnDisable() {
    // Another field may have taken over the offer already, so only its own claim is cleared.
    if (s_offering.Get() == this) s_offering = Ref<LootBoxField>();
    // A moment later: the switch-off may be part of the field's own destruction.
    if (!node().IsDestroyed()) GetWorld().Destroy(&node(), 1e-4f);
}

// Walks the shard outfits in list order and takes the first not owned yet. The number stored for
// it is how many shards were handed out, which is also the index of the next one: a stored 2 gives
// shard 2 and is saved as 3. The icon's picture is remembered for ApplyShardTexture.
int LootBoxField::ChooseShard(ItemInventory& outfits) {
    InventoryCollection* collection = nullptr;
    if (LevelManager* m = Manager()) collection = m->InventoryCollection.Get();
    if (!collection) collection = InventoryCollection::Instance();
    if (!collection) return -1;
    auto& owned = outfits.GetOwnedItems();
    for (auto& ref : collection->AllShardOutfits) {
        InventoryOutfit* outfit = ref.Get();
        if (!outfit || outfits.IsItemOwned(outfit)) continue;
        if (Sprite* icon = outfit->Icon.Get()) {
            shardTexture = icon->texture;
            const Vector2 size = icon->textureSize;
            // Guards the division below, which turns the icon's pixel rectangle into fractions: an
            // icon 256 wide at x 512 in a 1024 texture gives scale 0.25 and offset 0.5.
            if (size.x > 0 && size.y > 0)
                shardTextureRect = Vector4(icon->rect.width / size.x, icon->rect.height / size.y, icon->rect.x / size.x, icon->rect.y / size.y);
        }
        const Ref<InventoryItem> key(outfit);
        auto it = owned.find(key);
        if (it != owned.end()) {
            shardId = it->second;
            it->second += 1;
        } else {
            owned[key] = 1;
        }
        // Saved at once, before the shard is even thrown, so the count does not depend on the
        // animation finishing.
        outfits.Save();
        return shardId;
    }
    // Every shard outfit is owned: -1 means the chest gives its ordinary drops only.
    shardId = -1;
    return shardId;
}

void LootBoxField::ApplyShardTexture(Material& m) const {
    m.SetTexture("_DetailAlbedoMap", shardTexture);
    // Our shaders draw the main texture: the picture goes there too, cut to the icon's place.
    m.SetMainTexture(shardTexture);
    // The rectangle holds the scale in x and y and the offset in z and w.
    m.SetTextureScale("_MainTex", Vector2(shardTextureRect.x, shardTextureRect.y));
    m.SetTextureOffset("_MainTex", Vector2(shardTextureRect.z, shardTextureRect.w));
}

void LootBoxField::CreateItems() {
    // A second payment event, or one meant for another field, ends here.
    if (_opened || s_offering.Get() != this) return;
    _opened = true;
    s_offering = Ref<LootBoxField>();
    RunReport::Increment("chests_opened");
    // A copy, so the shard piece added below does not end up in the field's own drop list.
    std::vector<Ref<Template>> drops = _itemDropList;

    // 1. The shard of the first shard outfit not owned yet.
    LevelManager* manager = Manager();
    CharacterControll* character = manager ? manager->Character.Get() : CharacterControll::Player();
    if (!character) character = CharacterControll::Player();
    CharacterInventory* outfits = character ? character->Inventory.Get() : nullptr;
    if (outfits) ChooseShard(*outfits);
    else shardId = -1;
    if (shardId >= 0) RunReport::Increment("shards");

    // 2. Its piece joins the drop, and the puzzle picture appears in front of the camera.
    if (shardId >= 0 && shardId < static_cast<int>(_puzzleElementsPrefab.size())) {
        drops.push_back(_puzzleElementsPrefab[shardId]);
        if (Template* t = _mainShard2x2Prefab.Get()) {
            // Created inactive, so that the back reference and the piece textures are in place
            // before SetActive below brings the puzzle to life.
            t->defaultActive = false;
            Node* puzzle = GetWorld().Instantiate(*t, MainCameraNode());
            if (puzzle) {
                _mainShard2x2Obj = Ref<Node>(puzzle);
                if (Shard* s = puzzle->GetComponent<Shard>()) {
                    s->lootBoxField = Ref<LootBoxField>(this);
                    for (int i = 0; i < s->PieceCount(); ++i)
                        if (Node* piece = s->Piece(i))
                            if (auto* r = piece->GetComponentInChildren<MeshRenderer>(true)) {
                                MaterialPtr m = r->GetMaterial();
                                if (m) ApplyShardTexture(*m);
                            }
                }
                puzzle->SetActive(true);
            }
        }
    }

    // 3. The field is spent; the garage opens.
    if (VoidListener* l = _listener.Get()) l->SetEnabled(false);
    if (GarageLootHandler* g = garageHandler.Get()) {
        g->HidePlane();
        g->HideLightParticle();
    }
    // With the collider off, the spent field can't be offered again by walking in.
    if (BoxCollider* c = boxCol.Get()) c->SetEnabled(false);
    if (Node* s = _sprite.Get()) s->SetActive(false);
    if (Node* parent = node().Parent())
        if (GarageDoor* door = parent->GetComponentInChildren<GarageDoor>(true)) door->SetTrigger("DoorOpen");

    StartRoutine(ThrowItems(std::move(drops)));
}

// The list is taken by value because the routine goes on after CreateItems has returned; a
// reference would dangle after the first wait.
Routine LootBoxField::ThrowItems(std::vector<Ref<Template>> drops) {
    co_await Seconds(kDropDelay);
    if (GarageLootHandler* g = garageHandler.Get()) g->ConfettiParticle();
    Node* parent = node().Parent();
    const Vector3 origin = parent ? parent->Position() : node().Position();
    Random& random = Random::Global();
    for (auto& ref : drops) {
        Template* t = ref.Get();
        if (!t) continue;
        // Scatters each drop up to 1 unit sideways and 0 to 2 units up, always 2 units back along
        // z.
        const Vector3 at = origin + Vector3(random.Range(-1.0f, 1.0f), random.Range(0.0f, 2.0f), -2.0f);
        Node* item = GetWorld().Instantiate(*t, at, Math::AngleAxis(random.Range(-13.0f, 50.0f), Math::kUp));
        if (!item) continue;
        if (FlyingCollectables* pickup = item->GetComponent<FlyingCollectables>()) pickup->_isLootBoxItem = true;
        if (FlyingShard* shard = item->GetComponent<FlyingShard>()) {
            Shard* puzzle = Puzzle();
            shard->shardId = shardId;
            // Ties the thrown shard to the puzzle piece with the same index.
            if (puzzle) shard->shardPictureObj = Ref<Node>(puzzle->Piece(shardId));
            if (item->ChildCount() > 0)
                if (auto* r = item->Child(0)->GetComponentInChildren<MeshRenderer>(true)) {
                    MaterialPtr m = r->GetMaterial();
                    if (m) {
                        ApplyShardTexture(*m);
                        // Must be stored before FillCollectedShards, since SetPieceMaterial does
                        // nothing without it.
                        normalShardMaterial = m;
                    }
                }
            // Paints the pieces below this index, those won earlier: for shard 2 these are pieces
            // 0 and 1. Piece 2 follows in OnShardCompleted.
            if (puzzle) puzzle->FillCollectedShards(shardId);
        }
    }
}

// --- puzzle ------------------------------------------------------------------------------------

namespace {
// The pieces are the children of a node named "Pieces" (the picture's own child or one level
// deeper), else the picture's own children.
Node* PiecesOf(const Node& puzzle) {
    if (Node* p = puzzle.FindChild("Pieces")) return p;
    for (auto& c : puzzle.Children())
        if (Node* p = c->FindChild("Pieces")) return p;
    // With no holder found the puzzle itself is the holder. The cast is needed because callers
    // change the pieces.
    return const_cast<Node*>(&puzzle);
}
}  // namespace

Node* Shard::Piece(int i) const {
    Node* holder = PiecesOf(node());
    // An index out of range gives null rather than a bad child access.
    return i >= 0 && i < holder->ChildCount() ? holder->Child(i) : nullptr;
}

int Shard::PieceCount() const { return PiecesOf(node())->ChildCount(); }

void Shard::SetPiecesActive(bool active) {
    for (int i = 0; i < PieceCount(); ++i)
        if (Node* p = Piece(i)) p->SetActive(active);
}

void Shard::SetPieceMaterial(int i) {
    LootBoxField* field = lootBoxField.Get();
    Node* piece = Piece(i);
    if (!field || !piece || !field->normalShardMaterial) return;
    if (auto* r = piece->GetComponentInChildren<MeshRenderer>(true)) r->SetSharedMaterial(field->normalShardMaterial);
}

void Shard::FillCollectedShards(int count) {
    for (int i = 0; i < count && i < PieceCount(); ++i) SetPieceMaterial(i);
}

// Puts beams behind the picture, paints the newly won piece and pulses the puzzle. A second
// animation, started now but waiting 3 seconds, shrinks it to nothing and destroys it.
void Shard::OnShardCompleted(std::int32_t piece) {
    if (Template* t = beamsBackgroundPrefab.Get()) {
        Node* parent = node().Parent();
        Node* beams = GetWorld().Instantiate(*t, parent);
        if (beams) {
            beams->SetLocalRotation(Math::AngleAxis(-15, Math::kRight));
            // The tilt is set first because Forward depends on it: the beams sit 10 units along
            // their own tilted direction.
            beams->SetPosition(node().Position() + beams->Forward() * 10.0f);
            if (!beams->GetComponent<BeamsSpin>()) beams->AddComponent<BeamsSpin>();
            beamsBackgroundObj = Ref<Node>(beams);
        }
    }
    SetPieceMaterial(piece);
    ScaleAnimation(1.2f, 1.0f, 1.0f, 0.0f, false, false);
    ScaleAnimation(1.2f, 0.0f, 1.0f, 3.0f, true, false);
}

// Places the puzzle relative to its parent, the camera when made by CreateItems. The pieces are
// hidden because the pop-in waits 1.5 seconds and leaves the scale untouched until then.
void Shard::OnEnable() {
    Node* parent = node().Parent();
    if (parent) node().SetPosition(parent->Position() + 7.55f * parent->Forward() + 2.28f * parent->Up());
    node().SetLocalEulerAngles(Vector3(75, 0, -180));
    SetPiecesActive(false);
    ScaleAnimation(1.2f, 1.0f, 0.0f, 1.5f, false, true);
}

void Shard::ScaleAnimation(float startScale, float endScale, float enableScale, float delay, bool destroy, bool activate) {
    StartRoutine(Scale(startScale, endScale, enableScale, delay, destroy, activate));
}

// Scales in two legs, from enableScale to startScale and then to endScale. Progress grows by 5 per
// second, so each leg takes about 0.2 seconds: the pop-in goes 0 to 1.2 to 1 in about 0.4.
Routine Shard::Scale(float startScale, float endScale, float enableScale, float delay, bool destroy, bool activate) {
    if (delay > 0) co_await Seconds(delay);
    if (activate) SetPiecesActive(true);
    for (float k = 0; k < 1; k += 5 * Time::DeltaTime()) {
        node().SetLocalScale(Vector3(Math::LerpUnclamped(enableScale, startScale, k)));
        co_await NextFrame();
    }
    for (float k = 0; k < 1; k += 5 * Time::DeltaTime()) {
        node().SetLocalScale(Vector3(Math::LerpUnclamped(startScale, endScale, k)));
        co_await NextFrame();
    }
    // The loops stop before progress is applied at 1, so the exact end value is set here.
    node().SetLocalScale(Vector3(endScale));
    if (destroy) {
        // The beams are a sibling of the puzzle, not a child, so they have to be destroyed
        // separately.
        if (Node* beams = beamsBackgroundObj.Get()) GetWorld().Destroy(beams);
        GetWorld().Destroy(&node());
    }
}

void BeamsSpin::Update() { node().Rotate(Math::kForward, degreesPerSecond * Time::DeltaTime(), Space::Self); }

// --- flying shard: the physics side ------------------------------------------------------------

void FlyingShard::BeginFlight() {
    // From here physics must not move or touch the shard, hence both colliders off and the body
    // kinematic.
    _isCollect = true;
    if (Collider* t = _trigger.Get()) t->SetEnabled(false);
    if (Collider* c = _collider.Get()) c->SetEnabled(false);
    if (!_rigidbody) _rigidbody = Ref<Rigidbody>(GetComponent<Rigidbody>());
    if (Rigidbody* b = _rigidbody.Get()) b->SetKinematic(true);
}

void FlyingShard::Update() {
    // A shard that falls below the floor is removed.
    if (node().Position().y < -10.0f) GetWorld().Destroy(&node());
}

// --- chest offer -----------------------------------------------------------------------------

bool UIChestHandler::PayToChest() {
    LevelManager* m = Manager();
    if (!m) return false;
    // The callback writes to this local, so it has to run before PayCollectables returns; the
    // check below reads the result straight away.
    bool paid = false;
    // The chest opens only once the stars were really taken.
    m->PayCollectables(CollectableType::Star, kChestPrice, [&paid] { paid = true; }, "chest_buy");
    if (!paid) return false;
    RunReport::Increment("chests_paid");
    if (VoidEvent* e = OnRewardReceivedLootBox.Get()) e->Raise();
    return true;
}

bool UIChestHandler::WatchAdToChest() {
    // Refuses while another ad is running or none is loaded. A true result means only that the ad
    // was requested; the chest is paid in OnRewardedReceived.
    if (Rewarded::IsInFlight() || !Rewarded::IsReady()) return false;
    // Held as a Ref and tested in the callback, since the handler may be gone by the time the ad
    // ends.
    const Ref<UIChestHandler> self(this);
    // The reward runs once, at the reward notification: an ad closed early or one that failed
    // to show forgets it. The ad's own reward step reports it watched for "chest".
    Rewarded::ShowAd(
        [self] {
            if (UIChestHandler* h = self.Get()) h->OnRewardedReceived();
        },
        "chest");
    return true;
}

void UIChestHandler::OnRewardedReceived() {
    RunReport::Increment("chests_ad");
    if (VoidEvent* e = OnRewardReceivedLootBox.Get()) e->Raise();
}

}  // namespace gr
