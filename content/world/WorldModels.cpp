/*
 * Builds the people, cars and hay truck of the roadside from primitive meshes, as trees of nodes
 * under a root supplied by the caller. Everything is placed in local space with the ground at y =
 * 0 and the front toward +z. A person's parts hang on the bones of a humanoid skeleton, which an
 * Animator on the root then moves. Vehicles are rigid parts grouped under a node that is returned,
 * so callers can move the body or open the truck's door. The fixed meshes of people are kept in
 * one shared asset, while vehicles make theirs anew each time.
 */
#include "content/world/WorldModels.h"

#include "content/anim/AnimationLibrary.h"
#include "content/player/PlayerParts.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "engine/scene/DataAsset.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

#include <utility>
#include <vector>

namespace gr::content::world {

using player::Lit;
using player::Shade;
using player::Visual;

// Gives callers a material of the kind CarLook::body takes, so that one paint can be made once and
// used for several cars.
MaterialPtr Paint(const Color& c) { return Lit(c); }

namespace {
Node* Part(World& w, Node& parent, const char* name, MeshPtr mesh, const Color& c, Vector3 at, Vector3 scale = Vector3(1)) {
    Node* n = Visual(w, parent, name, std::move(mesh), c);
    n->SetLocalPosition(at);
    n->SetLocalScale(scale);
    return n;
}
// Like Part, but it takes a finished material in place of a colour, so that several parts can
// share the same one.
Node* Painted(World& w, Node& parent, const char* name, MeshPtr mesh, const MaterialPtr& m, Vector3 at) {
    Node* n = w.CreateNode(name, &parent);
    n->AddComponent<MeshFilter>()->mesh = std::move(mesh);
    n->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
    n->SetLocalPosition(at);
    return n;
}
}  // namespace

namespace {
// The meshes people are made of, made once for the world: every person shows the same ones but
// for the torso and trousers, which follow the person's girth. Nobody changes a part's mesh, so
// sharing them only saves the copies (and their uploads).
class PersonMeshes final : public DataAsset {
public:
    // The asset is found by its type, so there is one set per registry, made when the first person
    // is built.
    static PersonMeshes& Of(World& w) {
        if (auto* m = w.Assets().FindFirst<PersonMeshes>()) return *m;
        return *w.Assets().Create<PersonMeshes>("person meshes");
    }
    // The torso and the trousers of a girth.
    const std::pair<MeshPtr, MeshPtr>& Body(float girth) {
        // The girth is compared exactly, so values that differ by a rounding error get separate
        // meshes. The search is linear, which suits a handful of fixed girths but not a random one
        // for each person.
        for (auto& [g, body] : _bodies)
            if (g == girth) return body;
        // Girth widens only the radii: 1.2 gives a torso radius of 0.36 and trousers of 0.324 at
        // unchanged height. Adding an entry may move the vector's storage, so a returned reference
        // holds only until the next new girth.
        return _bodies.emplace_back(girth, std::pair(Primitives::Capsule(0.3f * girth, 0.8f, 16, 4), Primitives::Capsule(0.27f * girth, 0.42f, 16, 4)))
            .second;
    }

    const MeshPtr skirt = Primitives::Cone(0.42f, 0.75f, 18);
    // Face, hair and cap grow by 0.01 in radius from one to the next, so that each layer lies over
    // the one beneath.
    const MeshPtr face = Primitives::Sphere(0.26f, 18, 12);
    const MeshPtr hair = Primitives::Sphere(0.27f, 18, 10);
    const MeshPtr cap = Primitives::Sphere(0.28f, 16, 8);
    const MeshPtr brim = Primitives::Cylinder(0.2f, 0.03f, 16);
    const MeshPtr eye = Primitives::Sphere(0.04f, 8, 6);
    const MeshPtr sleeve = Primitives::Capsule(0.09f, 0.38f, 10, 3);
    const MeshPtr forearm = Primitives::Capsule(0.075f, 0.34f, 10, 3);
    const MeshPtr hand = Primitives::Sphere(0.09f, 10, 6);
    const MeshPtr thigh = Primitives::Capsule(0.12f, 0.48f, 10, 3);
    const MeshPtr shin = Primitives::Capsule(0.1f, 0.46f, 10, 3);
    const MeshPtr shoe = Primitives::Box(Vector3(0.18f, 0.11f, 0.3f));

private:
    std::vector<std::pair<float, std::pair<MeshPtr, MeshPtr>>> _bodies;
};
}  // namespace

// The skeleton has to exist before the parts, since each part is hung on a bone found through the
// rig's paths. The Animator comes last and gets that same rig. It sits on the root because the
// bone paths start there.
Animator* BuildPerson(Node& root, const PersonLook& look, AnimatorController* controller) {
    World& w = root.GetWorld();
    PersonMeshes& meshes = PersonMeshes::Of(w);
    const AnimatorRig rig = BuildHumanoidSkeleton(root);
    // The results are used without a check, so every path in the rig must lead to a node under
    // `root`.
    auto bone = [&](const std::string& path) { return root.Find(path); };
    Node* hips = bone(rig.hips);
    Node* spine = bone(rig.spine);
    const auto& [torso, pants] = meshes.Body(look.girth);
    Part(w, *spine, "Torso", torso, look.shirt, Vector3(0, 0.32f, 0), Vector3(1, 1, 0.8f));
    // A skirt takes the shirt's colour and replaces the trousers. The legs below then show skin,
    // as chosen in the loop.
    if (look.skirt) Part(w, *hips, "Skirt", meshes.skirt, look.shirt, Vector3(0, -0.42f, 0));
    else Part(w, *hips, "Pants", pants, look.pants, Vector3(0, 0, 0));
    Node* head = bone(rig.head);
    Part(w, *head, "Face", meshes.face, look.skin, Vector3(0, 0.18f, 0));
    // Set back by 0.04, the hair ends at z 0.23 in front, short of the face's 0.26, which leaves
    // the face uncovered.
    Part(w, *head, "Hair", meshes.hair, look.hair, Vector3(0, 0.26f, -0.04f), Vector3(1, 0.75f, 1));
    if (look.cap) {
        Part(w, *head, "Cap", meshes.cap, Shade(look.shirt, 0.8f), Vector3(0, 0.32f, 0), Vector3(1, 0.55f, 1));
        Part(w, *head, "Brim", meshes.brim, Shade(look.shirt, 0.8f), Vector3(0, 0.3f, 0.22f), Vector3(1, 1, 0.8f));
    }
    for (int side : {-1, 1}) {
        Part(w, *head, "Eye", meshes.eye, Colors::FromHex(0x1d1d22), Vector3(0.09f * side, 0.22f, 0.23f));
        // The person faces +z with the left side at negative x, so -1 picks the left bones.
        const bool left = side < 0;
        Node* upper = bone(left ? rig.leftUpperArm : rig.rightUpperArm);
        Part(w, *upper, "Sleeve", meshes.sleeve, look.shirt, Vector3(0, -0.16f, 0));
        Node* lower = bone(left ? rig.leftLowerArm : rig.rightLowerArm);
        Part(w, *lower, "Forearm", meshes.forearm, look.skin, Vector3(0, -0.15f, 0));
        Part(w, *bone(left ? rig.leftHand : rig.rightHand), "Hand", meshes.hand, look.skin, Vector3(0));
        const Color leg = look.skirt ? look.skin : look.pants;
        Part(w, *bone(left ? rig.leftUpperLeg : rig.rightUpperLeg), "Thigh", meshes.thigh, leg, Vector3(0, -0.22f, 0));
        Part(w, *bone(left ? rig.leftLowerLeg : rig.rightLowerLeg), "Shin", meshes.shin, leg, Vector3(0, -0.22f, 0));
        Part(w, *bone(left ? rig.leftFoot : rig.rightFoot), "Shoe", meshes.shoe, look.shoes, Vector3(0, 0.05f, 0.06f));
    }
    auto* animator = root.AddComponent<Animator>();
    animator->controller = Ref<AnimatorController>(controller);
    animator->rig = rig;
    // The walk's footstep cue is for the player's step sounds; people on the road walk quietly.
    animator->AddEventListener("FootStepEvent", [](const AnimationEvent&) {});
    return animator;
}

// Lengthwise positions are fractions of the car's length, while widths and wheel size stay fixed.
// With a length of 4 the chassis ends at z 2 and -2 and the axles are at 1.28 and -1.28.
Node* BuildCar(Node& root, const CarLook& look) {
    World& w = root.GetWorld();
    const float L = look.length;
    Node* body = w.CreateNode("Body", &root);
    // Chassis and upper body share this one material. The red is used only when the look brings no
    // paint.
    const MaterialPtr paint = look.body ? look.body : Lit(Colors::FromHex(0xd84a3a));
    const Color glass = Colors::FromHex(0x9fd3ea), dark = Colors::FromHex(0x2b2f33), chrome = Colors::FromHex(0xe8e8e0);
    Painted(w, *body, "Chassis", Primitives::Box(Vector3(1.9f, 0.7f, L)), paint, Vector3(0, 0.65f, 0));
    if (look.van) {
        // The box reaches from -0.48 to 0.24 of the length, so the windscreen at 0.25 lies just in
        // front of it.
        Painted(w, *body, "Box", Primitives::Box(Vector3(1.85f, 1.2f, L * 0.72f)), paint, Vector3(0, 1.55f, -L * 0.12f));
        Part(w, *body, "Windscreen", Primitives::Box(Vector3(1.6f, 0.55f, 0.06f)), glass, Vector3(0, 1.45f, L * 0.25f));
    } else {
        // The cabin grows around a fixed centre at 1.3. At height 1 its underside meets the
        // chassis top at y 1.0, and a smaller value would open a gap there. The windows do not
        // follow the height.
        Painted(w, *body, "Cabin", Primitives::Box(Vector3(1.7f, 0.6f * look.height, L * 0.5f)), paint, Vector3(0, 1.3f, -L * 0.05f));
        Part(w, *body, "Windscreen", Primitives::Box(Vector3(1.55f, 0.45f, 0.06f)), glass, Vector3(0, 1.3f, L * 0.2f + 0.02f));
        Part(w, *body, "RearWindow", Primitives::Box(Vector3(1.55f, 0.42f, 0.06f)), glass, Vector3(0, 1.3f, -L * 0.3f - 0.02f));
        for (int side : {-1, 1})
            Part(w, *body, "SideWindow", Primitives::Box(Vector3(0.05f, 0.4f, L * 0.42f)), glass, Vector3(0.86f * side, 1.3f, -L * 0.05f));
    }
    for (int side : {-1, 1}) {
        Part(w, *body, "Lamp", Primitives::Sphere(0.13f, 10, 6), Colors::FromHex(0xfff3b0), Vector3(0.65f * side, 0.7f, L * 0.5f));
        Part(w, *body, "Tail", Primitives::Box(Vector3(0.3f, 0.15f, 0.05f)), Colors::FromHex(0xc62828), Vector3(0.7f * side, 0.75f, -L * 0.5f));
    }
    Part(w, *body, "Bumper", Primitives::Box(Vector3(1.95f, 0.18f, 0.15f)), chrome, Vector3(0, 0.4f, L * 0.5f + 0.05f));
    for (int side : {-1, 1})
        for (float z : {L * 0.32f, -L * 0.32f}) {
            // Wheels hang on the root and not on the body, so moving the returned body leaves them
            // on the ground. Their centre height equals their radius of 0.38.
            Node* wheel = Part(w, root, "Wheel", Primitives::Cylinder(0.38f, 0.3f, 16), dark, Vector3(0.92f * side, 0.38f, z));
            // The quarter turn lays the cylinder's axis across the car.
            wheel->SetLocalRotation(Math::AngleAxis(90, Math::kForward));
        }
    return body;
}

Node* BuildHayTruckModel(Node& root, Node** doorHinge) {
    World& w = root.GetWorld();
    const Color cab = Colors::FromHex(0x2f7fc1), bed = Colors::FromHex(0x8a5a34), hay = Colors::FromHex(0xe6c35c),
                dark = Colors::FromHex(0x2b2f33), glass = Colors::FromHex(0x9fd3ea);
    // Here the wheels belong to the view too, so the truck moves as one piece through the returned
    // node.
    Node* view = w.CreateNode("TruckView", &root);
    Part(w, *view, "Frame", Primitives::Box(Vector3(2.2f, 0.4f, 7.0f)), dark, Vector3(0, 0.7f, 0));
    Part(w, *view, "Cab", Primitives::Box(Vector3(2.2f, 1.7f, 1.9f)), cab, Vector3(0, 1.75f, 2.4f));
    Part(w, *view, "Windscreen", Primitives::Box(Vector3(1.9f, 0.7f, 0.06f)), glass, Vector3(0, 2.1f, 3.36f));
    Part(w, *view, "Bed", Primitives::Box(Vector3(2.3f, 0.25f, 4.6f)), bed, Vector3(0, 1.0f, -1.0f));
    for (int i = 0; i < 3; ++i)
        for (int side : {-1, 1}) {
            // Turned on its side, each 1.0 long bale covers x 0.05 to 1.05, which leaves a gap of
            // 0.1 between the pair. Its underside at 1.15 clears the bed's top at 1.125.
            Node* bale = Part(w, *view, "Bale", Primitives::Cylinder(0.55f, 1.0f, 16), hay, Vector3(0.55f * side, 1.7f, -2.6f + i * 1.3f));
            bale->SetLocalRotation(Math::AngleAxis(90, Math::kForward));
        }
    // Centred over the middle row and sunk 0.15 into the tops below, so it appears to rest in the
    // hollow between the two bales.
    Node* top = Part(w, *view, "TopBale", Primitives::Cylinder(0.55f, 1.0f, 16), hay, Vector3(0, 2.65f, -1.3f));
    top->SetLocalRotation(Math::AngleAxis(90, Math::kForward));
    for (int side : {-1, 1})
        for (float z : {2.3f, -0.6f, -2.4f}) {
            Node* wheel = Part(w, *view, "Wheel", Primitives::Cylinder(0.5f, 0.35f, 16), dark, Vector3(1.1f * side, 0.5f, z));
            wheel->SetLocalRotation(Math::AngleAxis(90, Math::kForward));
        }
    // The driver's door on the cab's right (+x) side, hinged at its front edge.
    Node* hinge = w.CreateNode("Door", view);
    // The node lies on the door's front edge, and the panel reaches back from it, from z 3.2 to
    // 2.0. Turning this node about the vertical axis therefore swings the door open instead of
    // spinning it around its middle.
    hinge->SetLocalPosition(Vector3(1.12f, 1.6f, 3.2f));
    Part(w, *hinge, "Panel", Primitives::Box(Vector3(0.08f, 1.3f, 1.2f)), Shade(cab, 0.9f), Vector3(0, 0, -0.6f));
    // Slightly thicker than the panel, 0.09 against 0.08, so the glass shows on both faces.
    Part(w, *hinge, "Window", Primitives::Box(Vector3(0.09f, 0.5f, 0.8f)), glass, Vector3(0, 0.3f, -0.6f));
    // The hinge is an optional result: a caller that never opens the door passes null.
    if (doorHinge) *doorHinge = hinge;
    return view;
}

}  // namespace gr::content::world
