// Preview holders (the models on the inventory and shop screens) show items and nothing else:
// they gain no pieces, save nothing, leave the player's equipment alone, and their models
// neither cut, bend nor spray grass.
#include "engine/physics/Collider.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventListener.h"
#include "game/grass/GrassMower.h"
#include "game/grass/GrassMowingParticles.h"
#include "game/grass/ShadowBlit.h"
#include "game/pets/Pet.h"
#include "game/pets/PetInventory.h"
#include "tests/game/player/PlayerFixture.h"

namespace gr::test {
namespace {

// Shows items whose models carry grass-cutting parts on preview holders for saws, outfits and
// pets, then checks the resulting instance and any side effects. Each test puts its holder in
// preview mode before stepping the world, calls ChangeItem, passes ItemInstance to ExpectDisarmed,
// and then tries to gain and save. ArmedTemplate and ExpectDisarmed depend on the same three child
// names and the same onRoot flag, so a test must give both the same value.
class PreviewHolderTest : public PlayerTest {
protected:
    // A model carrying every part that mows: a cutting volume, mowing particles and a grass
    // pusher on nodes of their own, and (when `onRoot`) a pet mower with its collider on the root.
    Template* ArmedTemplate(const std::string& name, bool onRoot) {
        auto* t = world->Assets().Create<Template>(name);
        // The flag is captured by value because the callback is stored in the template and runs
        // after this function has returned.
        t->build = [onRoot](Node& root) {
            World& w = root.GetWorld();
            Node* cutter = w.CreateNode("Cutter", &root);
            cutter->AddComponent<SphereCollider>()->SetTrigger(true);
            cutter->AddComponent<GrassMower>();
            w.CreateNode("GrassParticles", &root)->AddComponent<GrassMowingParticles>();
            w.CreateNode("Push", &root)->AddComponent<GrassPusher>();
            if (onRoot) {
                root.AddComponent<SphereCollider>()->SetTrigger(true);
                root.AddComponent<PetMower>();
            }
        };
        return t;
    }
    static void ExpectDisarmed(Node* instance, bool onRoot) {
        // A failed ASSERT returns from this helper only; the calling test carries on with its
        // later checks.
        ASSERT_NE(instance, nullptr);
        EXPECT_TRUE(instance->ActiveSelf());
        for (const char* part : {"Cutter", "GrassParticles", "Push"}) {
            ASSERT_NE(instance->FindChild(part), nullptr) << part;
            EXPECT_FALSE(instance->FindChild(part)->ActiveSelf()) << part;
        }
        // Parts on child nodes are put away by deactivating the node. Those on the root must be
        // disabled one by one, since deactivating the root would hide the model being shown.
        if (onRoot) {
            EXPECT_FALSE(instance->GetComponent<PetMower>()->Enabled());
            EXPECT_FALSE(instance->GetComponent<SphereCollider>()->Enabled());
        }
    }
    // Looks for the key, not its value, so even a stored count of zero would count as saved.
    static bool Stored(const InventoryItem* item) { return StoredSettings::HasKey(item->ItemID); }
};

TEST_F(PreviewHolderTest, SawPreviewGainsAndSavesNothingAndLeavesThePlayersSaw) {
    CharacterControll* player = MakeCharacter();
    Step(2);
    // Wiped after the character's setup, so a key found later was written by the steps below.
    StoredSettings::DeleteAll();
    Node* carried = player->GrassCutter.Get();
    Node* model = world->Construct("SawPreviewModel", [&](Node& n) { n.AddComponent<SawInventory>()->SetPreviewType(SawInventory::PreviewType::Inventory); });
    auto* preview = model->GetComponent<SawInventory>();
    Step(2);
    EXPECT_TRUE(preview->GetOwnedItems().empty());

    sawA->Prefab = Ref<Template>(ArmedTemplate("Saw:armed", false));
    preview->ChangeItem(sawA);
    EXPECT_EQ(preview->CurrentItem(), sawA);
    ExpectDisarmed(preview->ItemInstance(), false);
    EXPECT_FALSE(preview->GainItem(sawA, 5));
    // No result is read from this call, so the owned list has to show that nothing was added.
    preview->AddNewItem(defaultSaw);
    EXPECT_TRUE(preview->GetOwnedItems().empty());
    preview->Save();
    EXPECT_FALSE(Stored(sawA));
    EXPECT_FALSE(Stored(defaultSaw));
    EXPECT_EQ(player->GrassCutter.Get(), carried);
    EXPECT_EQ(player->SawInventory()->CurrentItem(), defaultSaw);
}

TEST_F(PreviewHolderTest, OutfitPreviewShowsOutfitsItDoesNotOwn) {
    CharacterControll* player = MakeCharacter();
    Step(2);
    Node* model = world->CreateNode("OutfitPreviewModel");
    auto* preview = model->AddComponent<CharacterInventory>();
    preview->_isPreviewInventory = true;
    Step();
    outfitA->Prefab = Ref<Template>(ArmedTemplate("Outfit:armed", false));
    preview->ChangeItem(outfitA);
    EXPECT_EQ(preview->CurrentItem(), outfitA);
    ExpectDisarmed(preview->ItemInstance(), false);
    // outfitB is never put on show, so the checks below concern gaining alone, not the display of
    // outfitA.
    EXPECT_FALSE(preview->GainItem(outfitB, 1));
    EXPECT_FALSE(preview->IsItemOwned(outfitB));
    preview->Save();
    EXPECT_FALSE(Stored(outfitB));
    EXPECT_EQ(player->Inventory->CurrentItem(), nullptr);
}

TEST_F(PreviewHolderTest, PetPreviewRaisesNoChannelAndGainsNothing) {
    auto* pet = world->Assets().Create<InventoryUpgradedItem>("pet_cat");
    pet->ItemID = "pet_cat";
    pet->ShardsCount = 1;
    // Pets are shown from PreviewPrefab, where the saw and outfit tests fill Prefab; true also
    // puts the pet mower on the root.
    pet->PreviewPrefab = Ref<Template>(ArmedTemplate("PetPreview:armed", true));
    catalogue->AllPetsList.emplace_back(pet);
    auto* changed = world->Assets().Create<VoidEvent>("PetChanged");
    int raised = 0;
    auto* listener = world->CreateNode("Listener")->AddComponent<VoidListener>();
    listener->SetGameEvent(changed);
    listener->Response().AddListener([&] { ++raised; });

    Node* stage = world->CreateNode("PetPreview");
    auto* preview = stage->AddComponent<PetInventory>();
    preview->_isPreviewInventory = true;
    // The pet handler answers this channel by taking the pet for the player's own.
    preview->_onPetChangedEvent = Ref<VoidEvent>(changed);
    Step();
    preview->ChangeItem(pet);
    EXPECT_EQ(preview->CurrentItem(), pet);
    ExpectDisarmed(preview->ItemInstance(), true);
    // Clearing the holder is a change too: the count is read after both calls, so neither showing
    // the pet nor removing it may raise the event.
    preview->ChangeItem(nullptr);
    EXPECT_EQ(raised, 0);
    EXPECT_FALSE(preview->GainPet(pet, 1, true));
    EXPECT_FALSE(preview->GainItem(pet, 1));
    EXPECT_FALSE(preview->IsItemOwned(pet));
    // Saving comes after both ways of gaining, so a pet let in by either could still show up as a
    // stored key.
    preview->Save();
    EXPECT_FALSE(Stored(pet));
}

}  // namespace
}  // namespace gr::test
