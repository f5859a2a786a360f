/*
 * Sets up the scene that the pet tests share and steps it at a fixed frame time. A test builds a
 * PetWorld, sets the energy on its manager, calls MakePet and then alternates Run with checks on
 * State. Energy has to be set before the first frames, since the pet's first state depends on it.
 * The world owns the nodes, components and assets, so the raw pointers kept here last only as long
 * as the PetWorld.
 */
#pragma once
// A small pet world: a level manager (energy pool only), a player, a truck with its two seats,
// an optional field, and a pet of one kind built by hand.
#include "game/core/CoreTestSupport.h"
#include "game/mowing/MowingFixture.h"
#include "support/TestWorld.h"

#include "engine/physics/CharacterController.h"
#include "engine/particles/ParticleSystem.h"

#include <functional>
#include "engine/scene/World.h"
#include "game/core/LevelManager.h"
#include "game/inventory/InventoryCollection.h"
#include "game/pets/FSM.h"
#include "game/pets/Pet.h"
#include "game/pets/PetHandler.h"
#include "game/pets/PetInventory.h"
#include "game/player/CharacterControll.h"
#include "game/vehicles/TruckFollowCharacter.h"

namespace gr::test {

inline constexpr float kDt = 1.0f / 60.0f;

class PetsTest : public CoreTest {
protected:
    // The test's own world is gone by now, since locals of the test body end before TearDown.
    // Clearing the static field pointer keeps the next test from reading a destroyed field.
    void TearDown() override {
        PetGrass::SetFieldForTesting(nullptr);
        CoreTest::TearDown();
    }
};

struct PetWorld {
    World world;
    LevelManager* manager = nullptr;
    Node* player = nullptr;
    Node* truck = nullptr;
    PetSettings* settings = nullptr;

    // With false, truck stays null and there are no seats. Player and truck stand over 56 units
    // apart, well beyond the follow radius of 10, so being near one is never being near the other.
    explicit PetWorld(bool withTruck = true) {
        manager = AddLevelManager(world);
        player = world.CreateNode("Player");
        player->AddComponent<CharacterControll>();
        player->SetPosition({20, 0, 20});
        if (withTruck) {
            truck = world.CreateNode("Truck");
            truck->SetPosition({-20, 0, -20});
            truck->AddComponent<TruckFollowCharacter>();
            world.CreateNode(TruckFollowCharacter::kClimbSocket, truck)->SetLocalPosition({-2.7f, 0.5f, 0});
            world.CreateNode(TruckFollowCharacter::kIdleSocket, truck)->SetLocalPosition({-0.9f, 1.1f, 0});
        }
        settings = world.Assets().Create<PetSettings>("settings");
        settings->_moveSpeed = 4;
        settings->_followRadius = 10;
        settings->_stoppingRadius = 4;
        settings->_stoppingDistance = 0.5f;
        settings->_clearModePercentage = 0.1f;
    }
    // A pet at `at` whose machine starts in the given state (FSMInit when none).
    Pet* MakePet(const Vector3& at, AttackType type = AttackType::Single, std::function<void(Pet&)> configure = {}) {
        // The node stays inactive until the settings, attack type and the caller's configure step
        // are in place, so the pet does not start up half configured.
        Node* n = world.CreateNode("Pet");
        n->SetActive(false);
        n->SetPosition(at);
        auto* c = n->AddComponent<CharacterController>();
        c->SetRadius(0.3f);
        c->SetHeight(0.9f);
        auto* pet = n->AddComponent<Pet>();
        pet->_settings = Ref<PetSettings>(settings);
        pet->_attackType = type;
        if (configure) configure(*pet);
        n->SetActive(true);
        return pet;
    }
    void Run(float seconds) { StepSeconds(world, seconds, kDt); }
    // The "-" for a pet without a current state keeps string comparisons valid where a null name
    // would not be.
    const char* State(const Pet* pet) const { return pet->CurrentState() ? pet->CurrentState()->Name() : "-"; }
};

}  // namespace gr::test
