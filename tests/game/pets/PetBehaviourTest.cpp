// The pet's state machine: its transitions, the grass it picks, the stuck check and the truck
// states with and without a truck.
#include "game/pets/PetsFixture.h"

#include <gtest/gtest.h>

namespace gr::test {
namespace {

TEST_F(PetsTest, FirstStateDependsOnTheLoadedEnergyAndTheTruck) {
    struct Case {
        float energy;
        bool truck;
        const char* state;
        bool tired;
        bool seated;
    };
    for (const Case c : {Case{100, true, "ChasePlayer", false, false}, Case{99, true, "SitOnTruck", true, true},
                         // Without a truck there is no seat: the pet waits, tired, where it is.
                         Case{99, false, "ChaseTruck", true, false}}) {
        ResetProcessState();
        PetWorld w(c.truck);
        w.manager->SetCurrentPetEnergy(c.energy);
        Pet* pet = w.MakePet({0, 0.5f, 0});
        w.Run(2 * kDt);
        EXPECT_STREQ(w.State(pet), c.state) << c.energy << (c.truck ? " with" : " without") << " a truck";
        EXPECT_EQ(pet->IsTired, c.tired);
        EXPECT_TRUE(pet->IsActive());
        EXPECT_EQ(pet->node().Parent() != nullptr, c.seated);
        if (!c.truck) {
            const Vector3 before = pet->node().Position();
            w.Run(1.0f);
            EXPECT_STREQ(w.State(pet), "ChaseTruck");
            EXPECT_LT(Math::Distance(before, pet->node().Position()), 1e-3f);  // stands still
        }
    }
}

TEST_F(PetsTest, IdleChoosesByEnergyGrassLeftAndDistanceToThePlayer) {
    struct Case {
        float energy;
        float grassLeft;
        Vector3 pet;
        AttackType type;
        const char* next;
    };
    const Vector3 near(18, 0.5f, 18), far(-5, 0.5f, 0);
    for (const Case c : {Case{0, 1, near, AttackType::Single, "ChaseTruck"},
                         // Clear mode wins even when the player is far away.
                         Case{50, 0.05f, far, AttackType::Single, "Clear Mode"},
                         Case{50, 0.05f, far, AttackType::Droideka, "Clear Mode Droideka"}, Case{50, 1, far, AttackType::Single, "ChasePlayer"},
                         Case{50, 1, near, AttackType::Single, "Chase Grass"}, Case{50, 1, near, AttackType::Droideka, "Chase Grass Droideka"}}) {
        ResetProcessState();
        PetWorld w;
        FieldData* field = MakeField(w.world);
        field->GrassLeft = c.grassLeft;
        PetGrass::SetFieldForTesting(field);
        w.manager->SetCurrentPetEnergy(c.energy);
        Pet* pet = w.MakePet(c.pet, c.type);
        pet->StartMachine(std::make_unique<FSMIdle>(*pet, *w.settings, w.player->GetComponent<CharacterControll>()));
        w.Run(kDt);
        EXPECT_STREQ(w.State(pet), c.next) << c.energy << " " << c.grassLeft;
    }
}

TEST_F(PetsTest, GrassChoiceInTheBoxAroundThePlayer) {
    World world;
    FieldData* f = MakeField(world);
    const float d = f->Params.GrassDensity();
    // The box reaches followRadius - 6 either side of the player: 10 gives 4.
    const Vector3 player = f->Params.GetPosition(Cell(64, 64));
    for (int i = 0; i < FieldParams::kCellCount; ++i) f->Params.grassColors[i].w = 0;
    auto uncut = [&](int c, int r) { f->Params.grassColors[Cell(c, r)].w = 1; };
    // A lone blade and a blade with one uncut neighbour never count.
    uncut(64, 64);
    uncut(70, 64);
    uncut(71, 64);
    EXPECT_EQ(PetGrass::ChooseInBox(*f, player, 10, player, false), -1);
    // Two equal candidates: the earlier in scan order (lower row) wins for the nearest choice.
    for (int c : {60, 61, 62}) uncut(c, 60);
    for (int c : {60, 61, 62}) uncut(c, 68);
    const Vector3 between = f->Params.GetPosition(Cell(61, 64));
    EXPECT_EQ(PetGrass::ChooseInBox(*f, player, 10, between, false), Cell(61, 60));
    // The farthest from the pet for a Droideka pet (the ends of a row of three have one uncut
    // neighbour each: only the middles are candidates).
    EXPECT_EQ(PetGrass::ChooseInBox(*f, player, 10, f->Params.GetPosition(Cell(62, 60)), true), Cell(61, 68));
    // 21 cells (6.6 units) from the player is outside the box, however near the pet stands.
    for (int c : {84, 85, 86}) uncut(c, 64);
    EXPECT_NE(PetGrass::ChooseInBox(*f, player, 10, f->Params.GetPosition(Cell(85, 64)), false), Cell(85, 64));
    (void)d;
    // Clear mode looks over the whole field, the first and last rows excepted.
    EXPECT_EQ(PetGrass::ChooseInField(*f, f->Params.GetPosition(Cell(85, 64))), Cell(85, 64));
}

TEST_F(PetsTest, StuckForTheTeleportIntervalPutsThePetAtTheClimbingSeat) {
    PetWorld w;
    Pet* pet = w.MakePet({0, 0.5f, 0});
    pet->StartMachine(std::make_unique<FSMChasePlayer>(*pet, *w.settings, w.player->GetComponent<CharacterControll>()));
    w.Run(kDt);
    // Held in place (its mover off) while it chases the player.
    pet->ToggleController(false);
    w.Run(2.5f);
    EXPECT_STREQ(w.State(pet), "ChasePlayer");
    EXPECT_STREQ(w.State(pet), "ChasePlayer");
    const int frames = StepUntil(w.world, [&] { return std::string(w.State(pet)) != "ChasePlayer"; }, 1);
    // Three seconds after the chase began: teleported (one tick), then Idle decides afresh.
    EXPECT_LT(frames, 45);
    const Vector3 seat = w.truck->FindChild(TruckFollowCharacter::kClimbSocket)->Position();
    w.Run(kDt);
    EXPECT_NEAR(pet->node().Position().x, seat.x, 0.3f);
    EXPECT_NEAR(pet->node().Position().z, seat.z, 0.3f);
}

TEST_F(PetsTest, TeleportWithoutATruckGoesBackToIdleWhereThePetStands) {
    PetWorld w(false);
    Pet* pet = w.MakePet({3, 0.5f, 4});
    pet->StartMachine(std::make_unique<FSMTeleportToSocket>(*pet, *w.settings, w.player->GetComponent<CharacterControll>()));
    LogRecorder log;
    w.Run(kDt);
    EXPECT_STREQ(w.State(pet), "Idle");
    EXPECT_NEAR(pet->node().Position().x, 3, 0.2f);
    EXPECT_NEAR(pet->node().Position().z, 4, 0.2f);
    std::vector<std::string> info = log.Of(LogLevel::Info);
    EXPECT_NE(std::find(info.begin(), info.end(), "Exit Teleport to Socket state"), info.end());
}

TEST_F(PetsTest, TruckStatesReadOnlyTheirMessagesAndClimbOn) {
    PetWorld w;
    w.manager->SetCurrentPetEnergy(0);
    Node* climb = w.truck->FindChild(TruckFollowCharacter::kClimbSocket);
    Pet* pet = w.MakePet(climb->Position() + Vector3(-3, 0, 0));
    pet->StartMachine(std::make_unique<FSMChaseTruck>(*pet, *w.settings, w.player->GetComponent<CharacterControll>()));
    w.Run(kDt);
    // A message the state does not read is consumed without effect.
    pet->OnDismounted();
    w.Run(kDt);
    EXPECT_STREQ(w.State(pet), "ChaseTruck");
    EXPECT_FALSE(pet->CurrentState()->HasMessage());
    // It walks to the climbing seat, jumps up in a quarter second and sits.
    w.Run(3.0f);
    EXPECT_STREQ(w.State(pet), "SitOnTruck");
    EXPECT_EQ(pet->node().Parent(), w.truck->FindChild(TruckFollowCharacter::kIdleSocket));
    EXPECT_NEAR(pet->node().Position().y, Pet::kHeight, 1e-4f);
    // "TruckMoved" is for the walk; on the truck only "DismountTruck" ends the rest.
    pet->OnTruckMoved();
    w.Run(kDt);
    EXPECT_STREQ(w.State(pet), "SitOnTruck");
    pet->OnDismounted();
    w.Run(kDt);
    EXPECT_STRNE(w.State(pet), "SitOnTruck");
}

TEST_F(PetsTest, DirectionsOnTheTargetStayFinite) {
    World world;
    Node* n = world.CreateNode("Pet");
    n->SetPosition({1, 0.5f, 1});
    float error = 5;
    const float turn = PetMovement::Rotate(Vector3(1, 3, 1), *n, 10, kDt, error);
    EXPECT_EQ(turn, 0.0f);
    EXPECT_EQ(error, 0.0f);
    const Quaternion q = n->Rotation();
    EXPECT_TRUE(std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
}

}  // namespace
}  // namespace gr::test
