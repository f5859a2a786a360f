// The rodents: a small grey mouse of primitives on a path agent, a grid over the current field
// that keeps cut grass blocked, and spawners that take mice from the pool into each new field.
#include "content/anim/AnimationLibrary.h"
#include "content/game/GameChannels.h"
#include "content/grass/GrassContent.h"
#include "content/player/PlayerParts.h"
#include "content/world/RoadLayout.h"
#include "content/world/WorldContent.h"
#include "engine/anim/Animator.h"
#include "engine/nav/GridPathfinder.h"
#include "engine/nav/PathAgent.h"
#include "engine/physics/Collider.h"
#include "engine/render/Primitives.h"
#include "engine/scene/World.h"
#include "game/core/GameEventListener.h"
#include "game/core/ObjectPooler.h"
#include "game/world/PathfinderGridController.h"
#include "game/world/Rodent.h"
#include "game/world/WorldCommon.h"
#include "game/world/WorldLifeMonitor.h"

namespace gr::content::world {

using player::Visual;

namespace {

const Color kFur = Colors::FromHex(0x8d8379);
const Color kBelly = Colors::FromHex(0xcfc3b4);
const Color kPink = Colors::FromHex(0xf0a0a8);
const Color kEye = Colors::FromHex(0x1d1d22);

// Every part is a child of `body` and is placed around its origin, with +z as the front: the nose
// sits at z 0.43 and the tail's centre at -0.42. Heights are set so that the mouse rests on y = 0.
// The torso's half height is 0.2 * 0.75 = 0.15 around y 0.16, which leaves its underside at 0.01,
// and the belly ends at the same height.
void BuildMouse(Node& body) {
    World& w = body.GetWorld();
    Node* torso = Visual(w, body, "Torso", Primitives::Sphere(0.2f, 14, 10), kFur);
    torso->SetLocalPosition(Vector3(0, 0.16f, 0));
    torso->SetLocalScale(Vector3(0.85f, 0.75f, 1.35f));
    Node* belly = Visual(w, body, "Belly", Primitives::Sphere(0.15f, 12, 8), kBelly);
    belly->SetLocalPosition(Vector3(0, 0.1f, 0.05f));
    belly->SetLocalScale(Vector3(0.9f, 0.6f, 1.3f));
    Node* head = Visual(w, body, "Head", Primitives::Sphere(0.13f, 12, 8), kFur);
    head->SetLocalPosition(Vector3(0, 0.2f, 0.28f));
    head->SetLocalScale(Vector3(0.9f, 0.85f, 1.2f));
    Node* nose = Visual(w, body, "Nose", Primitives::Sphere(0.035f, 8, 6), kPink);
    nose->SetLocalPosition(Vector3(0, 0.19f, 0.43f));
    for (int side : {-1, 1}) {
        Node* ear = Visual(w, body, "Ear", Primitives::Cylinder(0.075f, 0.02f, 12), kPink);
        ear->SetLocalPosition(Vector3(0.09f * side, 0.31f, 0.24f));
        // The pitch of 80 degrees stands the flat disc up so that it faces forward. The roll takes
        // its sign from `side`, so the two ears mirror each other.
        ear->SetLocalRotation(Math::AngleAxis(80, Math::kRight) * Math::AngleAxis(20.0f * side, Math::kForward));
        Node* eye = Visual(w, body, "Eye", Primitives::Sphere(0.022f, 8, 6), kEye);
        eye->SetLocalPosition(Vector3(0.06f * side, 0.24f, 0.38f));
    }
    Node* tail = Visual(w, body, "Tail", Primitives::Cylinder(0.015f, 0.4f, 6), kPink);
    tail->SetLocalPosition(Vector3(0, 0.12f, -0.42f));
    // Tilted by 70 degrees, the 0.4 long tail reaches from about z -0.23 to -0.61. Its front end
    // is therefore buried in the torso, which ends at z -0.27, and no gap shows.
    tail->SetLocalRotation(Math::AngleAxis(70, Math::kRight));
}

// The rodent and its target are siblings under the root. Were the target a child of the rodent, it
// would move along with the mouse that is trying to reach it. The target is made first because the
// components below keep references to it.
void BuildRodentStruct(Node& root) {
    World& w = root.GetWorld();
    Node* rodent = w.CreateNode("Rodent", &root);
    rodent->SetLayer(WorldLayers::kRodent);
    Node* target = w.CreateNode("Target", &root);
    target->SetLayer(WorldLayers::kRodentTarget);
    auto* targetCollider = target->AddComponent<SphereCollider>();
    targetCollider->SetTrigger(true);
    targetCollider->SetRadius(0.2f);

    auto* own = rodent->AddComponent<SphereCollider>();
    own->SetTrigger(true);
    own->SetRadius(0.2f);
    // Raised so that the sphere surrounds the torso, whose centre is at 0.16, and not the node's
    // origin on the ground.
    own->SetCenter(Vector3(0, 0.15f, 0));
    auto* trigger = rodent->AddComponent<RodentTrigger>();
    trigger->_sawTriggerSize = Vector3(5, 3, 5);
    auto* pathfinder = rodent->AddComponent<RodentPathfinder>();
    pathfinder->_target = Ref<Node>(target);
    pathfinder->_serchingAreaSize = Vector3(7, 2, 7);
    auto* movement = rodent->AddComponent<RodentMovement>();
    movement->_usualSpeed = 1.6f;
    movement->_increasedSpeed = 4.0f;
    rodent->AddComponent<RodentAnimatorController>();
    auto* agent = rodent->AddComponent<PathAgent>();
    // This is the same node that the RodentPathfinder holds, so the two components share one goal.
    // Replace it in both or in neither.
    agent->target = Ref<Node>(target);
    agent->endReachedDistance = 0.25f;
    agent->rotationSpeed = 540;
    Node* body = w.CreateNode("Body", rodent);
    BuildMouse(*body);
    auto* animator = rodent->AddComponent<Animator>();
    animator->controller = Ref<AnimatorController>(AnimationLibrary::Controller(w.Assets(), "rodent"));
}

}  // namespace

// The template is registered once under kRodentTag, and later calls return that same asset. It
// stores only the build function, so no mouse nodes are created here.
Ref<Template> RodentTemplate(World& world) {
    if (auto* t = world.Assets().Find<Template>(kRodentTag)) return Ref<Template>(t);
    auto* t = world.Assets().Create<Template>(kRodentTag);
    t->build = BuildRodentStruct;
    return Ref<Template>(t);
}

void AddSawSense(World& world, Node* character) {
    // The child's name marks the work as done, so a second call for the same character adds
    // nothing. A null character is accepted and ignored.
    if (!character || character->FindChild("SawSense")) return;
    Node* sense = world.CreateNode("SawSense", character);
    sense->SetLayer(WorldLayers::kSaw);
    // With its radius of 1 the sphere covers z 0 to 2 in the character's own space, so it starts
    // at the character and reaches forward.
    sense->SetLocalPosition(Vector3(0, 0.5f, 1.0f));
    auto* sphere = sense->AddComponent<SphereCollider>();
    sphere->SetTrigger(true);
    sphere->SetRadius(1.0f);
}

void AddRodents(World& world) {
    WorldLayers::IsolateLayers();
    const Ref<Template> rodent = RodentTemplate(world);
    // A pooler that already exists is left as it is, with its own pools. The rodent pool is set up
    // only together with a pooler made here.
    if (!ObjectPooler::Instance()) {
        world.Construct("ObjectPooler", [&](Node& n) {
            // The pool's count is the same constant that sets the number of spawners, one
            // structure for each.
            n.AddComponent<ObjectPooler>()->SetPools({Pool(kRodentTag, rodent, kRodentCount)});
        });
    }
    // The channels are looked up and not created. If one is absent its pointer is null, and the
    // listeners that depend on it are left out below.
    auto* fieldCompleted = world.Assets().Find<IntEvent>(channels::kFieldCompleted);
    auto* movedOn = world.Assets().Find<VoidEvent>(channels::kMovingToNextLevel);
    world.Construct("Pathfinding", [&](Node& n) {
        n.AddComponent<GridPathfinder>()->AddGraph();
        auto* grid = n.AddComponent<PathfinderGridController>();
        const Ref<PathfinderGridController> self(grid);
        if (fieldCompleted) {
            auto* l = n.AddComponent<IntListener>();
            l->SetGameEvent(fieldCompleted);
            // The listener keeps a Ref and checks it on each call, so an event that arrives after
            // the controller is gone does nothing. The field number in the event is not needed.
            l->Response().AddListener([self](const std::int32_t&) { if (auto* g = self.Get()) g->UpdateGrid(); });
        }
    });
    world.Construct("RodentSpawners", [&](Node& n) {
        // The list has to match kRodentCount. With a smaller count it no longer compiles, and a
        // larger one fills the rest with default offsets.
        const Vector3 offsets[kRodentCount] = {{13, 0, 20}, {21, 0, 27}, {27, 0, 13}};
        for (const Vector3& offset : offsets) {
            auto* spawner = n.AddComponent<RodentSpawnerTemp>();
            spawner->_rodentStructPrefab = rodent;
            spawner->_spawnOffset = offset;
            const Ref<RodentSpawnerTemp> self(spawner);
            // A new field gets its mice once the player walks in (the last field's have left).
            if (movedOn) {
                auto* l = n.AddComponent<VoidListener>();
                l->SetGameEvent(movedOn);
                // `self` is captured by value because the response outlives this loop. Each
                // spawner has its own listener, so one event sets off all of them.
                l->Response().AddListener([self]() { if (auto* s = self.Get()) s->DelayedSpawn(); });
            }
        }
    });
}

// `alive` is checked here for the parts that are wholly life, while AddCrossroad receives it and
// decides for itself. The mower's looks, the main road and the shop garage are added either way.
void AddWorldLife(World& world, Node* character, bool alive) {
    if (alive) AddSawSense(world, character);
    AddMowerLooks(world, character);
    if (alive) AddRodents(world);
    AddMainRoad(world);
    if (alive) AddRoadTraffic(world);
    AddCrossroad(world, alive);
    AddShopGarage(world);
    if (alive) AddBystanders(world, grass::SectorTemplates(world));
    // The monitor does not depend on `alive`, only on the channel being registered. It is given
    // the number of each completed field.
    if (auto* fieldCompleted = world.Assets().Find<IntEvent>(channels::kFieldCompleted)) {
        world.Construct("WorldLifeMonitor", [&](Node& n) {
            const Ref<WorldLifeMonitor> self(n.AddComponent<WorldLifeMonitor>());
            auto* l = n.AddComponent<IntListener>();
            l->SetGameEvent(fieldCompleted);
            l->Response().AddListener([self](const std::int32_t& level) { if (auto* m = self.Get()) m->OnFieldCompleted(level); });
        });
    }
}

}  // namespace gr::content::world
