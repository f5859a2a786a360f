/*
 * Steps small worlds by hand and checks what the built-in animation controllers do to the nodes
 * under an Animator. Each test builds a root with the child names its clips move, gives it a
 * controller, sets parameters and steps the world. The result is then read from node poses, state
 * names, animation events or the captured log. The showcase test builds a whole scene instead and
 * follows its pet across it.
 */
#include "content/anim/AnimShowcase.h"
#include "content/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace gr;
using content::AnimationLibrary;

namespace {
// A sixteenth of a second is exact in binary, so 16 steps add up to exactly 1 s and 32 steps to 2
// s.
constexpr float kDt = 1.0f / 16.0f;

// Counts warnings and errors while alive.
struct Complaints {
    std::vector<std::string> lines;
    // The observer holds this object's address, so the destructor has to clear it before the lines
    // go away.
    Complaints() {
        Log::SetObserver([this](LogLevel level, std::string_view line) {
            if (level != LogLevel::Info) lines.emplace_back(line);
        });
    }
    ~Complaints() { Log::SetObserver({}); }
};

// The children exist before the controller is assigned, so the names that its clips move can
// already be found under the root.
Animator* Animated(World& w, const char* controller, std::initializer_list<const char*> children) {
    Node* root = w.CreateNode(controller);
    for (const char* c : children) w.CreateNode(c, root);
    auto* a = root->AddComponent<Animator>();
    a->controller = AnimationLibrary::Controller(w.Assets(), controller);
    return a;
}
}  // namespace

TEST(AnimationLibraryTest, EveryControllerAndClipBindsCleanly) {
    World w;
    Complaints complaints;
    AnimationLibrary::Load(w.Assets());
    const std::size_t count = w.Assets().Count();
    AnimationLibrary::Load(w.Assets());
    EXPECT_EQ(w.Assets().Count(), count);  // made once

    Node* person = w.CreateNode("Person");
    auto* a = person->AddComponent<Animator>();
    a->rig = content::BuildHumanoidSkeleton(*person);
    a->controller = AnimationLibrary::Controller(w.Assets(), "character");
    a->defaultClip = AnimationLibrary::Clip(w.Assets(), "character_ride");
    Animated(w, "door", {"Hinge"});
    Animated(w, "pet", {"Body"});
    Animated(w, "rodent", {"Body"});
    Node* truck = w.CreateNode("Truck");
    w.CreateNode("Body", truck);
    truck->AddComponent<Animator>()->defaultClip = AnimationLibrary::Clip(w.Assets(), "truck_wobble");
    test::Step(w, 30, kDt);
    // The message is evaluated only when the check fails, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(complaints.lines.empty()) << complaints.lines.front();
    EXPECT_EQ(AnimationLibrary::Clip(w.Assets(), "no such clip"), nullptr);
}

TEST(AnimationLibraryTest, WalkStepsTwicePerStrideAndIdleNever) {
    World w;
    Node* person = w.CreateNode("Person");
    auto* a = person->AddComponent<Animator>();
    a->rig = content::BuildHumanoidSkeleton(*person);
    a->controller = AnimationLibrary::Controller(w.Assets(), "character");
    int steps = 0;
    a->AddEventListener("FootStepEvent", [&](const AnimationEvent&) { ++steps; });
    test::Step(w, 32, kDt);
    EXPECT_EQ(steps, 0);
    a->SetFloat("Speed", 1);
    // The counter is not reset after idling, which is sound because it was just checked to be
    // zero.
    test::Step(w, 32, kDt);  // 2 s of walking: 2.5 strides
    EXPECT_EQ(steps, 5);
    // The stride moves the legs, and the feet stay near the ground.
    Node* foot = person->Find(a->rig.leftFoot);
    EXPECT_LT(foot->Position().y, 0.2f);
}

TEST(AnimationLibraryTest, DoorOpensAndCloses) {
    World w;
    Animator* a = Animated(w, "door", {"Hinge"});
    Node* hinge = a->GetNode()->Find("Hinge");
    a->SetBool("Open", true);
    test::Step(w, 16, kDt);
    // The dot product of two unit vectors is 1 only when they point the same way; a tolerance of
    // 1e-4 allows about 0.8 degrees.
    EXPECT_NEAR(glm::dot(hinge->Forward(), Math::Euler(0, -100, 0) * Math::kForward), 1, 1e-4);
    a->SetBool("Open", false);
    test::Step(w, 16, kDt);
    EXPECT_NEAR(glm::dot(hinge->Forward(), Math::kForward), 1, 1e-4);
}

TEST(AnimationLibraryTest, PetAttacksByIndexAndReturnsToMoving) {
    World w;
    Animator* a = Animated(w, "pet", {"Body"});
    test::Step(w, 1, kDt);
    // The index is set before the trigger, so the attack that the trigger starts already sees 2.
    a->SetInteger("attackIndex", 2);
    a->SetTrigger("attack");
    test::Step(w, 2, kDt);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo().IsName("Attack2"));
    test::Step(w, 16, kDt);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo().IsName("Move"));
    a->SetTrigger("tired");
    test::Step(w, 4, kDt);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo().IsName("TiredIdle"));
}

TEST(AnimationLibraryTest, ShowcaseRunsCleanAndItsCrittersCrossTheWall) {
    World w;
    Complaints complaints;
    w.BuildScene("anim-showcase", content::BuildAnimShowcase);
    Node* pet = w.FindNode("Pet");
    ASSERT_NE(pet, nullptr);
    // The largest x over 400 frames of 0.05 s (20 s) is kept, so where the pet stands at the end
    // does not matter.
    float farthest = -100;
    for (int i = 0; i < 400; ++i) {
        w.Frame(1.0f / 20.0f);
        farthest = std::max(farthest, pet->Position().x);
    }
    EXPECT_GT(farthest, 4.5f);  // it got round the wall to the far spot
    EXPECT_TRUE(complaints.lines.empty()) << complaints.lines.front();
}
