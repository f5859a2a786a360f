// The road beyond the far fence of the fields: an asphalt road with cars, a pavement with
// pedestrians (a skater, a shopper with a trolley, a courier with a box, a stroller), both kept
// under the camera by followers, and their schedulers.
#include "content/player/PlayerParts.h"
#include "content/sounds/SoundSets.h"
#include "engine/audio/AudioSource.h"
#include "game/ui/AudioClipsData.h"
#include "game/ui/LevelSoundsHandler.h"
#include "content/world/RoadLayout.h"
#include "content/world/WorldAnimations.h"
#include "content/world/WorldContent.h"
#include "content/world/WorldModels.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Primitives.h"
#include "engine/scene/World.h"
#include "game/grass/FrustumCulling.h"
#include "game/world/Passer.h"
#include "game/world/Roadside.h"
#include "game/world/Traffic.h"
#include "game/world/WorldCommon.h"

namespace gr::content::world {

using player::Visual;

namespace {

// The size is the full extent and `at` the centre of the box relative to the parent, so a slab
// 0.05 high at y 0 has its top at 0.025.
void Strip(World& w, Node& parent, const char* name, Vector3 size, const Color& c, Vector3 at) {
    Node* n = Visual(w, parent, name, Primitives::Box(size), c);
    n->SetLocalPosition(at);
}

// Stopped at start; the passer gets it as its running dust. World space leaves the puffs where
// they rose while the runner moves on. At 25 a second and at most 0.8 s of life about 20 are
// alive, well under the cap of 60.
ParticleSystem* AddDust(World& w, Node& parent) {
    Node* n = w.CreateNode("RunningDust", &parent);
    n->SetLocalPosition(Vector3(0, 0.1f, -0.3f));
    auto* dust = n->AddComponent<ParticleSystem>();
    dust->main.startLifetime = MinMax(0.4f, 0.8f);
    dust->main.startSpeed = MinMax(0.5f, 1.5f);
    dust->main.startSize = MinMax(0.25f, 0.5f);
    dust->main.startColor = MinMaxColor(Color(0.85f, 0.78f, 0.62f, 0.8f));
    dust->main.simulationSpace = ParticleSimulationSpace::World;
    dust->main.maxParticles = 60;
    dust->main.playOnAwake = false;
    dust->emission.rateOverTime = 25;
    dust->colorOverLifetime.enabled = true;
    dust->colorOverLifetime.color = Gradient::FadeOut(0.3f);
    return dust;
}

// One asset shared by the pedestrians: the first call creates and fills it, later calls return it
// as it is, so a change made through one passer reaches the others.
PasserSettings* Settings(World& w) {
    if (auto* s = w.Assets().Find<PasserSettings>("PasserSettings")) return s;
    auto* s = w.Assets().Create<PasserSettings>("PasserSettings");
    s->_usualSpeed = 1.5f;
    s->_increasedSpeed = 5.0f;
    s->_rotationSpeed = 4.0f;
    // World axes; the field lies toward -z of the pavement.
    s->_frightTriggerSize = Vector3(3.5f, 3, 4);
    // For a passer on the pavement at z 22.6 the fright box covers z 19.1 to 23.1 (centre -1.5, 2
    // each way), reaching just over the far fence at 20.5.
    s->_frightTriggerCenter = Vector3(0, 1, -1.5f);
    s->_idleTriggerSize = Vector3(10, 3, 9);
    // The idle box reaches deeper into the field, z 14.1 to 23.1, so a player coming up from the
    // field meets it before the fright box.
    s->_idleTriggerCenter = Vector3(0, 1, -4);
    return s;
}

enum class Carry { None, Skate, Trolley, Box };

// The root holds the Passer, the dust and the carried thing, with +z as the way ahead. The person
// is on a Figure child, so it can be lifted onto the skateboard without moving the rest.
Node* Pedestrian(World& w, Node& parent, const char* name, const PersonLook& look, Carry carry) {
    Node* root = w.CreateNode(name, &parent);
    Node* figure = w.CreateNode("Figure", root);
    BuildPerson(*figure, look, WorldController(w.Assets(), "passer"));
    auto* passer = root->AddComponent<Passer>();
    passer->_passerSettings = Ref<PasserSettings>(Settings(w));
    passer->_runningDustFx = Ref<ParticleSystem>(AddDust(w, *root));
    const Color dark = Colors::FromHex(0x2b2f33);
    switch (carry) {
        case Carry::Skate: {
            // Lifts the feet onto the board: its centre is at 0.1 and the deck is 0.05 thick, so
            // the top is at 0.125.
            figure->SetLocalPosition(Vector3(0, 0.14f, 0));
            Node* board = w.CreateNode("Skateboard", root);
            board->SetLocalPosition(Vector3(0, 0.1f, 0));
            Visual(w, *board, "Deck", Primitives::Box(Vector3(0.32f, 0.05f, 1.0f)), Colors::FromHex(0xe0533d));
            for (float z : {-0.32f, 0.32f})
                for (int side : {-1, 1}) {
                    Node* wheel = Visual(w, *board, "Wheel", Primitives::Cylinder(0.06f, 0.06f, 10), dark);
                    wheel->SetLocalPosition(Vector3(0.13f * side, -0.06f, z));
                    // The cylinder stands along y; the quarter turn lays its axis across the board
                    // like an axle.
                    wheel->SetLocalRotation(Math::AngleAxis(90, Math::kForward));
                }
            board->AddComponent<Skate>();
            break;
        }
        case Carry::Trolley: {
            Node* trolley = w.CreateNode("Trolley", root);
            trolley->SetLocalPosition(Vector3(0, 0, 0.85f));
            const Color wire = Colors::FromHex(0xb8c2cc);
            Node* basket = Visual(w, *trolley, "Basket", Primitives::Box(Vector3(0.6f, 0.45f, 0.8f)), wire);
            basket->SetLocalPosition(Vector3(0, 0.75f, 0.1f));
            Node* goods = Visual(w, *trolley, "Goods", Primitives::Box(Vector3(0.45f, 0.3f, 0.5f)), Colors::FromHex(0xf2a93b));
            goods->SetLocalPosition(Vector3(0, 0.95f, 0.1f));
            Node* handle = Visual(w, *trolley, "Handle", Primitives::Cylinder(0.03f, 0.65f, 8), dark);
            handle->SetLocalPosition(Vector3(0, 1.05f, -0.33f));
            handle->SetLocalRotation(Math::AngleAxis(90, Math::kForward));
            for (float z : {-0.2f, 0.4f})
                for (int side : {-1, 1}) {
                    Node* wheel = Visual(w, *trolley, "Wheel", Primitives::Sphere(0.07f, 8, 6), dark);
                    wheel->SetLocalPosition(Vector3(0.25f * side, 0.07f, z));
                }
            trolley->AddComponent<Trolley>();
            break;
        }
        case Carry::Box: {
            Node* box = w.CreateNode("PizzaBox", root);
            box->SetLocalPosition(Vector3(0, 1.15f, 0.45f));
            // The same layer as the unseen ground under the pavement in AddMainRoad, which a
            // thrown box lands on.
            box->SetLayer(WorldLayers::kProp);
            Visual(w, *box, "Box", Primitives::Box(Vector3(0.55f, 0.12f, 0.55f)), Colors::FromHex(0xe9d3a8));
            Node* label = Visual(w, *box, "Label", Primitives::Cylinder(0.15f, 0.01f, 14), Colors::FromHex(0xd8343a));
            // Half the box (0.06) plus half the label (0.005) rests the label on the lid instead
            // of sinking it in.
            label->SetLocalPosition(Vector3(0, 0.065f, 0));
            auto* collider = box->AddComponent<BoxCollider>();
            collider->SetSize(Vector3(0.55f, 0.12f, 0.55f));
            auto* body = box->AddComponent<Rigidbody>();
            // Kinematic keeps gravity from pulling the box out of the courier's hands; until it is
            // thrown it moves with the root.
            body->SetKinematic(true);
            auto* jumper = box->AddComponent<JumperHandler>();
            jumper->initialAngle = 50;
            auto* pizza = box->AddComponent<PizzaJumpHandling>();
            pizza->jumperHandler = Ref<JumperHandler>(jumper);
            // Thrown forward and away from the fields, onto the pavement's far edge.
            pizza->jumpDestination = Vector3(-2.0f, -1.1f, 1.2f);
            pizza->fallingHeight = 0.6f;
            pizza->fallingUnderGroundSpeed = 0.8f;
            break;
        }
        case Carry::None: break;
    }
    return root;
}

Node* Car(World& w, Node& parent, const char* name, const CarLook& look, bool bob) {
    Node* root = w.CreateNode(name, &parent);
    root->SetLayer(WorldLayers::kTraffic);
    BuildCar(*root, look);
    auto* solid = root->AddComponent<BoxCollider>();
    solid->SetSize(Vector3(2, 1.6f, look.length));
    solid->SetCenter(Vector3(0, 0.9f, 0));
    // The engine hums from the car itself, fading with distance.
    auto* engine = root->AddComponent<AudioSource>();
    engine->PlayOnAwake = false;
    engine->Spatial = true;
    engine->MinDistance = 6;
    engine->MaxDistance = 60;
    auto* hum = root->AddComponent<LoopedSoundVolumeHandler>();
    // Has to come before FindSoundSet, which looks the set up by name. It runs again for each car
    // built.
    LoadSoundSets(w);
    hum->clipsData = Ref<AudioClipsData>(FindSoundSet(w, "engine"));
    auto* car = root->AddComponent<TrafficCar>();
    car->soundHandler = Ref<LoopedSoundVolumeHandler>(hum);
    car->_isSinAnimation = bob;
    car->_speed = 9;
    car->_maxSpeed = 11;
    // The look-ahead box, in world axes: the cars drive toward -x.
    car->_triggerSize = Vector3(3, 2, 2.4f);
    // Measured from the middle of the car: for the 4.0 sedan the centre is -4.2 and the box covers
    // x -5.7 to -2.7, starting 0.7 ahead of the bumper at -2. Longer cars keep the same gap.
    car->_triggerCenter = Vector3(-(look.length * 0.5f + 2.2f), 1, 0);
    return root;
}

// Gives null when there is neither a main camera nor a node of that name, so callers have to allow
// for it.
Node* MainCameraNode(World& world) {
    if (Camera* c = Camera::Main()) return c->GetNode();
    return world.FindNode("Main Camera");
}

}  // namespace

// The strips' z values are world ones only because their node stays at z 0. The callback captures
// cameraNode by reference, so Construct has to run it before this function returns.
void AddMainRoad(World& world) {
    Node* cameraNode = MainCameraNode(world);

    // The road and the pavement follow the camera along the road (they look the same anywhere).
    world.Construct("MainRoad", [&](Node& n) {
        // A hair above the crossroad's side road, which runs on under it: the main road is drawn
        // over the junction instead of flickering with it.
        n.SetPosition(Vector3(0, 0.012f, 0));
        Strip(world, n, "Asphalt", Vector3(260, 0.05f, kRoadWidth), Colors::FromHex(0x5d6168), Vector3(0, 0.0f, kRoadZ));
        // The kerbs are centred on the edges of the asphalt, z 28.5 and 35.5, and rise to 0.09
        // against its 0.025.
        Strip(world, n, "KerbNear", Vector3(260, 0.12f, 0.35f), Colors::FromHex(0xe9e6dc), Vector3(0, 0.03f, kRoadZ - kRoadWidth * 0.5f));
        Strip(world, n, "KerbFar", Vector3(260, 0.12f, 0.35f), Colors::FromHex(0xe9e6dc), Vector3(0, 0.03f, kRoadZ + kRoadWidth * 0.5f));
        Strip(world, n, "Line", Vector3(260, 0.06f, 0.15f), Colors::FromHex(0xf2d046), Vector3(0, 0.01f, kRoadZ));
        Strip(world, n, "Pavement", Vector3(260, 0.05f, kPavementWidth), Colors::FromHex(0xd6d0c4), Vector3(0, 0.0f, kPavementZ));
        // What a thrown box lands on.
        Node* ground = world.CreateNode("PavementGround", &n);
        ground->SetLayer(WorldLayers::kProp);
        // Half a unit thick and centred 0.25 down, so its top is at the node's own height. Being 4
        // wider than the pavement, it spans z 19.2 to 26 and catches boxes that land past the
        // edge.
        ground->SetLocalPosition(Vector3(0, -0.25f, kPavementZ));
        ground->AddComponent<BoxCollider>()->SetSize(Vector3(260, 0.5f, kPavementWidth + 4));
        auto* follow = n.AddComponent<FollowTargetPosition>();
        follow->_target = Ref<Node>(cameraNode);
        // Only x is followed; following z as well would pull the road away from the fields.
        follow->_x = true;
        // Shifts the 260 long strips toward +x: they reach 90 behind the camera and 170 ahead.
        follow->_offset = Vector3(40, 0, 0);
    });
}

// Call it after the camera has its FrustumPlanes: the component is fetched once, here, and without
// it both schedulers get a null frustum.
void AddRoadTraffic(World& world) {
    Node* cameraNode = MainCameraNode(world);
    FrustumPlanes* frustum = cameraNode ? cameraNode->GetComponent<FrustumPlanes>() : nullptr;

    world.Construct("Traffic", [&](Node& n) {
        // Far behind the start: the ray along +x meets the view's right edge wherever it is.
        n.SetPosition(Vector3(-60, 0, kRoadZ - 1.6f));
        // Turns the children's +z toward world -x, the direction Car's look-ahead box assumes. At
        // z 30.4 a car 2 wide stays between the near kerb and the centre line.
        n.SetRotation(Math::AngleAxis(-90, Math::kUp));
        auto* traffic = n.AddComponent<Traffic>();
        // Must be set before the looks below, which take it: sedan and hatchback share this paint,
        // while the van has a white one of its own.
        traffic->_material = Paint(Colors::FromHex(0xd84a3a));
        traffic->_colors = {Colors::FromHex(0xd84a3a), Colors::FromHex(0x3b7dd8), Colors::FromHex(0xf2c12e), Colors::FromHex(0x4cae5b),
                            Colors::FromHex(0xf2f2ea)};
        traffic->_minCooldown = 6;
        traffic->_maxCooldown = 20;
        traffic->_cameraFrustum = Ref<FrustumPlanes>(frustum);
        // Our camera sees the road only from the upper half of a field: cars come wherever the
        // player is.
        traffic->_playerMaxZ = 100;
        CarLook sedan{traffic->_material, 4.0f, 1.0f, false};
        CarLook hatch{traffic->_material, 3.3f, 1.1f, false};
        CarLook van{Paint(Colors::FromHex(0xf2f2ea)), 4.6f, 1.0f, true};
        Car(world, n, "Sedan", sedan, false);
        Car(world, n, "Hatchback", hatch, false);
        Car(world, n, "Van", van, true);
    });

    world.Construct("TrafficPassers", [&](Node& n) {
        // Same start and direction as the cars, but along the middle of the pavement.
        n.SetPosition(Vector3(-60, 0, kPavementZ));
        n.SetRotation(Math::AngleAxis(-90, Math::kUp));
        auto* passers = n.AddComponent<TrafficPassers>();
        passers->_minCooldown = 4;
        passers->_maxCooldown = 14;
        passers->_cameraFrustum = Ref<FrustumPlanes>(frustum);
        PersonLook skater;
        skater.shirt = Colors::FromHex(0x57b85a);
        skater.cap = true;
        PersonLook shopper;
        shopper.shirt = Colors::FromHex(0xc95b9a);
        shopper.hair = Colors::FromHex(0xb9893f);
        shopper.skirt = true;
        PersonLook courier;
        courier.shirt = Colors::FromHex(0xe0533d);
        courier.cap = true;
        PersonLook stroller;
        stroller.shirt = Colors::FromHex(0xf2c12e);
        stroller.pants = Colors::FromHex(0x6b4f3a);
        Pedestrian(world, n, "Skater", skater, Carry::Skate);
        Pedestrian(world, n, "Shopper", shopper, Carry::Trolley);
        Pedestrian(world, n, "Courier", courier, Carry::Box);
        Pedestrian(world, n, "Stroller", stroller, Carry::None);
    });
}

}  // namespace gr::content::world
