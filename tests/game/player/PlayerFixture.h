/*
 * Builds a fresh world for a test, fills its assets with two saws and two outfits, and tears it
 * down again. SetUp creates the world before the catalogue, because the items, their templates and
 * the collection live in that world's assets. MakeCharacter then equips the catalogue's default
 * saw, so it needs the catalogue to exist. The raw pointers in the fixture refer into the current
 * world and are of no use once it is reset.
 */
#pragma once
// A small world for the player's tests: a catalogue of a few saws and outfits with simple
// templates, and a character with the real animation controller. Every class-wide state is
// cleared around each test.
#include "content/anim/AnimationLibrary.h"
#include "engine/core/RunReport.h"
#include "engine/scene/World.h"
#include "engine/storage/StoredSettings.h"
#include "game/core/Singleton.h"
#include "game/inventory/CharacterInventory.h"
#include "game/inventory/InventoryCollection.h"
#include "game/player/CharacterControll.h"
#include "game/player/IKSetup.h"
#include "game/player/Saw.h"
#include "game/player/SawInventory.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/support/Fixture.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>

namespace gr::test {

class PlayerTest : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        world = std::make_unique<World>();
        MakeCatalogue();
    }
    // The fixture's catalogue, in the assets of the current world.
    void MakeCatalogue() {
        // Overwrites the pointers of the previous catalogue. A test that replaces the world has to
        // call this again before it touches an item.
        catalogue = world->Assets().Create<InventoryCollection>("InventoryCollection");
        // The second argument is the name, and saved levels are keyed by it: this saw's level is
        // stored under "Garden:level:". The id has no part in that key.
        defaultSaw = AddSaw("saw_default", "Garden", ItemRarity::Common, 0);
        sawA = AddSaw("saw_a", "Blade", ItemRarity::Rare, 1);
        outfitA = AddOutfit("outfit_a", 1);
        outfitB = AddOutfit("outfit_b", 1);
    }
    void TearDown() override {
        // The reverse of SetUp: the world and its components go while the base fixture is still
        // set up.
        world.reset();
        Fixture::TearDown();
    }

    // A saw: the root holds a shaft and the cutter head (with the Saw) 1.5 ahead of the root.
    Template* SawTemplate(const std::string& id) {
        auto* t = world->Assets().Create<Template>("Saw:" + id);
        // The lambda captures nothing and takes the world from the root, so it can run long after
        // SawTemplate has returned.
        t->build = [](Node& root) {
            World& w = root.GetWorld();
            Node* shaft = w.CreateNode("Shaft", &root);
            shaft->SetLocalPosition(Vector3(0, 0.6f, 0.75f));
            Node* left = w.CreateNode("LeftGrip", shaft);
            Node* right = w.CreateNode("RightGrip", shaft);
            Node* head = w.CreateNode("Head", &root);
            head->SetLocalPosition(Vector3(0, 0, 1.5f));
            // Three different factors let a test tell the axes apart: at scale value 2 the head
            // becomes 4 by 1 by 6, with the height untouched.
            head->SetLocalScale(Vector3(2, 1, 3));
            auto* saw = head->AddComponent<Saw>();
            saw->SetHandGoals(left, right);
            saw->SetCutterShaft(shaft);
        };
        return t;
    }
    InventoryUpgradedItem* AddSaw(const std::string& id, const std::string& name, ItemRarity rarity, int shards) {
        auto* s = world->Assets().Create<InventoryUpgradedItem>(id);
        s->ItemID = id;
        s->Name = name;
        s->RarityLevel = rarity;
        s->ShardsCount = shards;
        s->Prefab = Ref<Template>(SawTemplate(id));
        // Appended at the end, so the order of the AddSaw calls is the order in which a search of
        // the list meets the saws.
        catalogue->AllSawsList.emplace_back(s);
        return s;
    }
    InventoryOutfit* AddOutfit(const std::string& id, int shards) {
        auto* o = world->Assets().Create<InventoryOutfit>(id);
        o->ItemID = id;
        o->Name = id;
        o->ShardsCount = shards;
        auto* t = world->Assets().Create<Template>("Outfit:" + id);
        t->build = [](Node& root) { root.GetWorld().CreateNode("Hat", &root); };
        o->Prefab = Ref<Template>(t);
        catalogue->AllOutfitsList.emplace_back(o);
        return o;
    }

    // The character at the origin facing +z, with the walking animation controller.
    CharacterControll* MakeCharacter(MovmentParams params = {10, 6, 7, 5}) {
        Node* n = world->Construct("Character", [&](Node& root) {
            auto* animator = root.AddComponent<Animator>();
            animator->controller = Ref<AnimatorController>(content::AnimationLibrary::Controller(world->Assets(), "character"));
            root.AddComponent<IKSetup>();
            auto* c = root.AddComponent<CharacterControll>();
            c->SetMovementParams(params);
            // The saw component is not there at once; tests step the world before they read it
            // from the character's SawInventory.
            c->DefaultGrassCuter = Ref<InventoryItem>(defaultSaw);
        });
        return n->GetComponent<CharacterControll>();
    }

    // The qualification is needed in these three: inside the class a plain Step would find the
    // member and not the free function.
    void Step(int frames = 1, float dt = 1.0f / 60.0f) { test::Step(*world, frames, dt); }
    void StepSeconds(float seconds) { test::StepSeconds(*world, seconds); }
    int StepUntil(const std::function<bool()>& done, float maxSeconds) { return test::StepUntil(*world, done, maxSeconds); }

    std::unique_ptr<World> world;
    InventoryCollection* catalogue = nullptr;
    InventoryUpgradedItem* defaultSaw = nullptr;
    InventoryUpgradedItem* sawA = nullptr;
    InventoryOutfit* outfitA = nullptr;
    InventoryOutfit* outfitB = nullptr;
};

}  // namespace gr::test
