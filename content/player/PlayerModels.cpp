/*
 * Registers templates for carried saws, their preview poses and outfits under prefixed names in
 * the world's assets. The saw and outfit templates store a build function that runs later on a
 * root node, so it captures look and colours by value and takes the world from that root. The
 * preview template holds just a pose, a scale and a layer. A saw is a tree of nodes with the
 * turning blade kept apart from the still head, while an outfit becomes one skinned mesh.
 */
#include "content/player/PlayerModels.h"

#include "content/player/PlayerParts.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "engine/scene/Time.h"
#include "game/core/Layers.h"
#include "game/player/Saw.h"

namespace gr::content::player {

namespace {

// The cutter head spins while the saw exists.
class BladeSpin : public Component {
public:
    // Two and a half turns a second; multiplying by the frame time keeps that speed whatever the
    // frame rate.
    float degreesPerSecond = 900;
    void Update() override { node().Rotate(Math::kUp, degreesPerSecond * Time::DeltaTime()); }
};

// The disc is a child of the blade node, so BladeSpin carries it round. With a non-zero `at` it
// circles the blade's axis instead of turning about its own centre.
void AddDisc(World& w, Node& blade, const Color& color, float radius, Vector3 at) {
    Node* disc = w.CreateNode("Disc", &blade);
    disc->SetLocalPosition(at);
    Visual(w, *disc, "Plate", Primitives::Cylinder(radius, 0.04f, 28), color);
    Visual(w, *disc, "Hub", Primitives::Cylinder(radius * 0.25f, 0.09f, 16), Colors::FromHex(0x3a3f44));
    // Teeth round the rim, a little darker than the plate.
    for (int i = 0; i < 12; ++i) {
        const float a = 360.0f / 12 * i;
        Node* t = Visual(w, *disc, "Tooth", Primitives::Box(Vector3(0.12f, 0.035f, 0.07f)), Shade(color, 0.7f));
        const Quaternion q = Math::AngleAxis(a, Math::kUp);
        // The tooth's centre lies 0.03 outside the rim and is swung round by `q`: tooth 3 has a =
        // 90 and lands on the +x side. The extra 30 degrees below slant it against the rim.
        t->SetLocalPosition(q * Vector3(0, 0, radius + 0.03f));
        t->SetLocalRotation(q * Math::AngleAxis(30, Math::kUp));
    }
}

}  // namespace

Template* SawTemplate(World& world, const std::string& name, SawLook look, const Color& color) {
    auto* t = world.Assets().Create<Template>("Saw:" + name);
    t->build = [look, color](Node& root) {
        World& w = root.GetWorld();
        // From the hands (in front of the belly) down to the head just over the grass.
        const Vector3 grip(0.05f, 1.0f, 0.45f), head(0, 0.14f, 1.55f);
        Node* shaft = w.CreateNode("Shaft", &root);
        // The shaft node sits halfway between the hands and the head, and its local +y points from
        // the head up to the hands. The pole is about 1.4 long, so offsets along +y up to 0.7 stay
        // on it: the grips below use 0.3 to 0.6.
        shaft->SetLocalPosition((grip + head) * 0.5f);
        shaft->SetLocalRotation(Math::FromToRotation(Math::kUp, grip - head));
        Visual(w, *shaft, "Pole", Primitives::Cylinder(0.04f, Math::Distance(grip, head), 10), Colors::FromHex(0x50565c));
        Node* grips = Visual(w, *shaft, "Grip", Primitives::Cylinder(0.06f, 0.45f, 10), Colors::FromHex(0x2f3336));
        grips->SetLocalPosition(Vector3(0, 0.42f, 0));
        Node* left = w.CreateNode("LeftGrip", shaft);
        left->SetLocalPosition(Vector3(-0.02f, 0.6f, 0));
        Node* right = w.CreateNode("RightGrip", shaft);
        right->SetLocalPosition(Vector3(0.02f, 0.3f, 0));

        Node* headNode = w.CreateNode("Head", &root);
        headNode->SetLocalPosition(head);
        Node* motor = Visual(w, *headNode, "Motor", Primitives::Cylinder(0.13f, 0.16f, 14), color * 0.8f + Colors::kBlack * 0.2f);
        motor->SetLocalPosition(Vector3(0, 0.1f, 0));
        // Its own node, so that the motor and the guard, which hang from the head, do not spin
        // with it.
        Node* blade = w.CreateNode("Blade", headNode);
        blade->AddComponent<BladeSpin>();
        switch (look) {
            case SawLook::Disc: AddDisc(w, *blade, color, 0.5f, Vector3(0)); break;
            // Two discs of radius 0.3 set 0.24 off centre overlap by 0.12 in the middle and reach
            // 0.54 out, close to the single disc's 0.5.
            case SawLook::Twin:
                AddDisc(w, *blade, color, 0.3f, Vector3(-0.24f, 0, 0));
                AddDisc(w, *blade, color, 0.3f, Vector3(0.24f, 0, 0));
                break;
            case SawLook::Trimmer: {
                Visual(w, *blade, "Spool", Primitives::Cylinder(0.16f, 0.12f, 16), color);
                for (int i = 0; i < 3; ++i) {
                    Node* line = Visual(w, *blade, "Line", Primitives::Box(Vector3(0.03f, 0.02f, 0.5f)), Colors::FromHex(0xf4f1de));
                    // Each line is 0.5 long and centred 0.3 out, so it runs from 0.05, hidden in
                    // the spool, to 0.55, just within the guard's radius of 0.56.
                    const Quaternion q = Math::AngleAxis(120.0f * i, Math::kUp);
                    line->SetLocalPosition(q * Vector3(0, 0, 0.3f));
                    line->SetLocalRotation(q);
                }
                Node* guard = Visual(w, *headNode, "Guard", Primitives::Cylinder(0.56f, 0.02f, 24), color * 0.5f + Colors::kWhite * 0.5f);
                // Moved back and halved in depth, the guard covers the side toward the character,
                // who stands at -z from the head.
                guard->SetLocalPosition(Vector3(0, 0.07f, -0.25f));
                guard->SetLocalScale(Vector3(1, 1, 0.5f));
                break;
            }
        }
        auto* saw = headNode->AddComponent<Saw>();
        saw->SetHandGoals(left, right);
        saw->SetCutterShaft(shaft);
    };
    return t;
}

Template* SawPreviewTemplate(World& world, const std::string& name, bool trade) {
    // The prefix differs, so one saw can have both previews at once; the trade pose turns the
    // other way and is a tenth smaller.
    auto* t = world.Assets().Create<Template>(std::string(trade ? "SawTradePreview:" : "SawPreview:") + name);
    t->position = Vector3(0, -0.6f, -1.0f);
    t->rotation = Math::Euler(20, trade ? 30.0f : -30.0f, 0);
    t->scale = Vector3(trade ? 0.9f : 1.0f);
    t->layer = Layers::kRenderOnly;
    return t;
}

Template* OutfitTemplate(World& world, const std::string& name, const Color& shirt, HatLook hat, const Color& hatColor) {
    auto* t = world.Assets().Create<Template>("Outfit:" + name);
    t->build = [shirt, hat, hatColor](Node& root) {
        // Shirt and hat go into one list and so into one mesh with one material. The 1.07 keeps
        // the cloth outside the body's own shirt, which uses 1.
        std::vector<BodyPart> parts = ShirtParts(shirt, 1.07f);
        AppendHat(parts, hat, hatColor);
        auto* skinned = root.AddComponent<SkinnedMeshRenderer>();
        skinned->mesh = MergeParts(parts);
        skinned->SetSharedMaterial(VertexColourMaterial());
        // Worn over the plain cap: the cap hides while an outfit with a hat is on.
        if (hat != HatLook::None) root.AddComponent<HidesCap>();
    };
    return t;
}

}  // namespace gr::content::player
