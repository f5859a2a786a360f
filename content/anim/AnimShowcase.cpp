/*
 * Sets up a small scene that exercises the animation library, inverse kinematics and grid
 * path-finding side by side. BuildAnimShowcase loads the library, then builds the camera, light
 * and ground, and then one exhibit after another. Most exhibits carry a small component whose
 * Update moves a node or sets animator parameters; the parameter names used there must match those
 * the library's controllers declare. Clips address child nodes by name, so names such as "Hinge"
 * and "Body" are part of the wiring and not just labels.
 */
#include "content/anim/AnimShowcase.h"

#include "content/anim/AnimationLibrary.h"
#include "engine/nav/GridPathfinder.h"
#include "engine/nav/PathAgent.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"

#include <cmath>

namespace gr::content {

namespace {

// Makes a new material on each call, so two colours never share one. Callers that want several
// meshes to share a material keep the returned pointer, as AddPerson does.
MaterialPtr Lit(const Color& c) {
    auto m = Material::Create("lit");
    m->SetMainColor(c);
    return m;
}

// Position and angles are local to the parent. With a null parent they are world values, as for
// the meadow and the ball.
Node* AddMesh(World& w, const char* name, MeshPtr mesh, MaterialPtr material, Node* parent, const Vector3& pos,
              const Vector3& euler = Vector3(0)) {
    Node* n = w.CreateNode(name, parent);
    n->SetLocalPosition(pos);
    n->SetLocalEulerAngles(euler);
    n->AddComponent<MeshFilter>()->mesh = std::move(mesh);
    n->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(material));
    return n;
}

// A person of primitives on the humanoid skeleton: meshes hang under the bones.
Animator* AddPerson(World& w, const Vector3& at, const Color& shirt) {
    Node* root = w.CreateNode("Person");
    root->SetPosition(at);
    auto* a = root->AddComponent<Animator>();
    // The skeleton has to exist before any mesh is added, because the meshes are attached to bones
    // found by the paths in this rig.
    a->rig = BuildHumanoidSkeleton(*root);
    a->controller = AnimationLibrary::Controller(w.Assets(), "character");
    const auto skin = Lit(Colors::FromHex(0xf2c29b)), cloth = Lit(shirt), trousers = Lit(Colors::FromHex(0x3b4a6b));
    // One capsule mesh serves all four arm parts. It hangs 0.17 below its joint, about half the
    // 0.35 and 0.33 between the arm's joints, so it fills the space from one joint to the next.
    auto limb = Primitives::Capsule(0.09f, 0.42f, 10, 3);
    AddMesh(w, "Torso", Primitives::Capsule(0.24f, 0.75f, 14, 4), cloth, root->Find(a->rig.spine), {0, 0.3f, 0});
    AddMesh(w, "Face", Primitives::Sphere(0.2f, 16, 12), skin, root->Find(a->rig.head), {0, 0.1f, 0});
    for (const std::string* bone : {&a->rig.leftUpperArm, &a->rig.rightUpperArm, &a->rig.leftLowerArm, &a->rig.rightLowerArm})
        AddMesh(w, "Arm", limb, cloth, root->Find(*bone), {0, -0.17f, 0});
    for (const std::string* bone : {&a->rig.leftUpperLeg, &a->rig.rightUpperLeg, &a->rig.leftLowerLeg, &a->rig.rightLowerLeg})
        AddMesh(w, "Leg", Primitives::Capsule(0.11f, 0.5f, 10, 3), trousers, root->Find(*bone), {0, -0.22f, 0});
    // The ankles are at height 0 in the rest pose (0.95 - 0.05 - 0.45 - 0.45). Lifting a box 0.1
    // high by 0.05 sets its sole on the ground, and 0.06 forward makes the toes stick out.
    for (const std::string* bone : {&a->rig.leftFoot, &a->rig.rightFoot})
        AddMesh(w, "Shoe", Primitives::Box({0.16f, 0.1f, 0.28f}), trousers, root->Find(*bone), {0, 0.05f, 0.06f});
    return a;
}

// Walks its node around a circle at walking speed, driving "Speed".
class CircleWalker final : public Component {
public:
    Vector3 center{0};
    // Must not be zero, since Update divides by it.
    float radius = 3;
    float angle = 0;
    void Update() override {
        // Dividing the walking speed by the radius gives the turn rate, so the feet cover 1.4
        // units a second on a circle of any size. With radius 2.5 that is 0.56 radians a second,
        // or about 11.2 seconds a lap.
        angle += 1.4f / radius * Time::DeltaTime();
        const Vector3 p = center + Vector3(std::sin(angle), 0, std::cos(angle)) * radius;
        GetNode()->SetPosition(p);
        // This is the derivative of the position, so the walker faces along its path. At angle 0
        // it stands on the +z side of the centre and looks along +x.
        GetNode()->SetForward(Vector3(std::cos(angle), 0, -std::sin(angle)));
        // 1 is the walk end of the "Move" blend tree; 0 would leave the figure breathing on the
        // spot while it slides along.
        GetComponent<Animator>()->SetFloat("Speed", 1);
    }
};

// Reaches with the right hand for a ball and keeps looking at it.
class BallReacher final : public Component, public AnimatorIKReceiver {
public:
    Ref<Node> ball;
    void OnAnimatorIK(int) override {
        Node* b = ball.Get();
        // Without a ball no goal or weight is set on this pass.
        if (!b) return;
        auto* a = GetComponent<Animator>();
        // Set again on each pass because the ball keeps moving. A weight of 1 asks for the hand to
        // be at the target in full, not partway from the animated pose.
        a->SetIKPosition(AvatarIKGoal::RightHand, b->Position());
        a->SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
        a->SetLookAtPosition(b->Position());
        a->SetLookAtWeight(1, 0.3f, 1, 0.4f);
    }
};

class BallOrbit final : public Component {
public:
    Vector3 center{0};
    void Update() override {
        const float t = float(Time::TimeSinceStart());
        // The position is computed from the time alone, so nothing drifts. The sideways and depth
        // terms share one rate and trace an ellipse in about 4.8 seconds; the height has a faster
        // one, so the whole path repeats after about 63 seconds.
        GetNode()->SetPosition(center + Vector3(0.35f * std::sin(t * 1.3f), 0.25f * std::sin(t * 2.1f), 0.3f * std::cos(t * 1.3f)));
    }
};

// Flips the door's "Open" every few seconds.
class DoorCycler final : public Component {
public:
    float timer = 0;
    void Update() override {
        timer += Time::DeltaTime();
        // The wait is longer than the 0.6 second door clips, so a movement can finish before the
        // next flip.
        if (timer < 2.5f) return;
        timer = 0;
        auto* a = GetComponent<Animator>();
        a->SetBool("Open", !a->GetBool("Open"));
    }
};

// Sends its agent between two spots and feeds the pet's blend parameters from its motion.
class Shuttle final : public Component {
public:
    Vector3 a{0}, b{0};
    // Must agree with the destination the builder sets first, which is b. On the first arrival it
    // turns false and the agent is sent to a.
    bool toB = true;
    bool pet = true;
    void Update() override {
        auto* agent = GetComponent<PathAgent>();
        // Assumes that a new destination clears the arrival state; otherwise the agent would turn
        // round on every frame.
        if (agent->ReachedDestination()) {
            toB = !toB;
            agent->SetDestination(toB ? b : a);
            if (pet) GetComponent<Animator>()->SetTrigger("attack");
        }
        auto* anim = GetComponent<Animator>();
        // Speed as a share of the agent's maximum: a pet moving at 1 with a maximum of 2 gives
        // 0.5, halfway between idle and hop. The lower bound keeps a maximum of zero from dividing
        // by zero.
        const float speed = Math::Magnitude(agent->Velocity()) / std::max(agent->maxSpeed, 1e-3f);
        // The two controllers declare different parameters: the pet has the float "speed" and the
        // trigger "attack", the rodent just the bool "Moving". The pet flag must therefore match
        // the controller on the node.
        if (pet) anim->SetFloat("speed", speed);
        else anim->SetBool("Moving", speed > 0.1f);
    }
};

}  // namespace

// Places everything once; after that the components and animators added here do the moving.
void BuildAnimShowcase(Scene& scene) {
    World& w = scene.GetWorld();
    AnimationLibrary::Load(w.Assets());
    const Color sky = Colors::FromHex(0x9fd3f0);
    RenderSettings& rs = w.System<RenderSystem>().settings;
    rs.ambientLight = Color(0.45f, 0.5f, 0.55f, 1);

    Node* camNode = w.CreateNode("Main Camera");
    camNode->tag = "MainCamera";
    camNode->SetPosition({0, 10, -17});
    camNode->LookAt({0, 0.5f, -2});
    auto* cam = camNode->AddComponent<Camera>();
    cam->fieldOfView = 50;
    cam->backgroundColor = sky;
    Node* sun = w.CreateNode("Sun");
    sun->SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>()->intensity = 0.8f;
    AddMesh(w, "Meadow", Primitives::Plane(Vector2(60), 4), Lit(Colors::FromHex(0x7cc150)), nullptr, {0, 0, 0});

    // A person walking a circle, another reaching for a ball.
    Animator* walker = AddPerson(w, {-4, 0, 2}, Colors::FromHex(0xe4572e));
    walker->AddEventListener("FootStepEvent", [](const AnimationEvent&) {});  // steps are silent here
    auto* circle = walker->GetNode()->AddComponent<CircleWalker>();
    circle->center = {-4, 0, 2};
    circle->radius = 2.5f;
    // The reacher faces the camera; its right hand is on the -x side.
    Animator* reacher = AddPerson(w, {0.5f, 0, -2}, Colors::FromHex(0x2e86de));
    reacher->GetNode()->SetEulerAngles({0, 180, 0});
    Node* ball = AddMesh(w, "Ball", Primitives::Sphere(0.12f, 14, 10), Lit(Colors::FromHex(0xffd23f)), nullptr, {0, 0, 0});
    // The reacher's right shoulder is near (0.2, 1.6, -2), so the orbit's centre is about 0.58
    // away and within the arm's length of 0.68. At the far side of the orbit the ball is beyond
    // that reach.
    ball->AddComponent<BallOrbit>()->center = Vector3(0.1f, 1.45f, -2.55f);
    reacher->GetNode()->AddComponent<BallReacher>()->ball = ball;

    // A door in its frame.
    Node* door = w.CreateNode("Door");
    door->SetPosition({4, 0, 4});
    const auto wood = Lit(Colors::FromHex(0x9c6b3f)), frame = Lit(Colors::FromHex(0xeeeeee));
    AddMesh(w, "Post", Primitives::Box({0.15f, 2.3f, 0.15f}), frame, door, {-0.65f, 1.15f, 0});
    AddMesh(w, "Post", Primitives::Box({0.15f, 2.3f, 0.15f}), frame, door, {0.65f, 1.15f, 0});
    AddMesh(w, "Lintel", Primitives::Box({1.45f, 0.15f, 0.15f}), frame, door, {0, 2.3f, 0});
    Node* hinge = w.CreateNode("Hinge", door);
    // The hinge stands at the panel's edge and the panel is set 0.55 to its side. Closed, the
    // panel covers -0.55 to 0.55 between posts whose inner faces are at 0.575, and turning the
    // hinge swings it about its edge, not its middle.
    hinge->SetLocalPosition({-0.55f, 0, 0});
    AddMesh(w, "Panel", Primitives::Box({1.1f, 2.15f, 0.08f}), wood, hinge, {0.55f, 1.08f, 0});
    auto* doorAnim = door->AddComponent<Animator>();
    doorAnim->controller = AnimationLibrary::Controller(w.Assets(), "door");
    // Starting at 1.5 makes the first opening come after one second instead of 2.5.
    door->AddComponent<DoorCycler>()->timer = 1.5f;

    // A truck on its wheels.
    Node* truck = w.CreateNode("Truck");
    truck->SetPosition({5, 0, -2});
    truck->SetEulerAngles({0, -30, 0});
    // The wobble clip moves the child called "Body". Cab and bed hang under it, while the wheels
    // hang under the truck itself and stay still on the ground.
    Node* body = w.CreateNode("Body", truck);
    body->SetLocalPosition({0, 0.55f, 0});
    AddMesh(w, "Cab", Primitives::Box({1.6f, 1.1f, 1.3f}), Lit(Colors::FromHex(0xd7263d)), body, {0, 0.55f, 1.1f});
    AddMesh(w, "Bed", Primitives::Box({1.7f, 0.5f, 2.2f}), Lit(Colors::FromHex(0xf4a259)), body, {0, 0.25f, -0.7f});
    for (float x : {-0.85f, 0.85f})
        for (float z : {1.1f, -1.1f})
            AddMesh(w, "Wheel", Primitives::Cylinder(0.35f, 0.25f, 16), Lit(Colors::FromHex(0x222222)), truck, {x, 0.35f, z}, {0, 0, 90});
    truck->AddComponent<Animator>()->defaultClip = AnimationLibrary::Clip(w.Assets(), "truck_wobble");

    // A pet and a rodent going round a wall on a grid (a 24 x 10 graph of 0.5-unit nodes).
    Node* holder = w.CreateNode("Pathfinder");
    auto* pf = holder->AddComponent<GridPathfinder>();
    GridGraph& g = pf->AddGraph();
    // 24 by 10 nodes of 0.5 cover 12 by 5 units. Size and centre are set before Scan builds the
    // nodes, and the wall is marked after it.
    g.SetDimensions(24, 10, 0.5f);
    g.center = {0, 0, -7};
    g.Scan();
    const auto stone = Lit(Colors::FromHex(0x9aa0a6));
    // Blocks rows 2 to 9 of column 12 and leaves rows 0 and 1 as the way round. Nodes are indexed
    // row by row, so the block in row 2 is node 2 * 24 + 12 = 60.
    for (int z = 2; z < 10; ++z) {
        g.SetWalkable(12, z, false);
        AddMesh(w, "Wall", Primitives::Box({0.5f, 0.6f, 0.5f}), stone, nullptr, g.NodePosition(z * 24 + 12) + Vector3(0, 0.3f, 0));
    }
    struct Critter { const char* controller; Color color; float size, speed, z; bool pet; };
    for (const Critter& c : {Critter{"pet", Colors::FromHex(0xffb4a2), 0.35f, 2.0f, -6.0f, true},
                             Critter{"rodent", Colors::FromHex(0x8d6e63), 0.16f, 2.6f, -8.0f, false}}) {
        Node* n = w.CreateNode(c.pet ? "Pet" : "Rodent");
        n->SetPosition({-5, 0, c.z});
        // The clips animate "Body" while the agent moves the node above it, so hops and travel add
        // up instead of overwriting each other.
        Node* cbody = w.CreateNode("Body", n);
        AddMesh(w, "Fur", Primitives::Sphere(c.size, 16, 12), Lit(c.color), cbody, {0, c.size, 0});
        AddMesh(w, "Nose", Primitives::Sphere(c.size * 0.5f, 10, 8), Lit(Colors::FromHex(0x333333)), cbody, {0, c.size, c.size});
        auto* anim = n->AddComponent<Animator>();
        anim->controller = AnimationLibrary::Controller(w.Assets(), c.controller);
        auto* agent = n->AddComponent<PathAgent>();
        agent->maxSpeed = c.speed;
        // The same point as the shuttle's b, to fit its toB, which starts true. The wall is
        // already in the graph when this first trip is requested.
        agent->SetDestination({5, 0, c.z});
        auto* s = n->AddComponent<Shuttle>();
        s->a = {-5, 0, c.z};
        s->b = {5, 0, c.z};
        s->pet = c.pet;
    }
}

}  // namespace gr::content
