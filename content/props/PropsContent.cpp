/*
 * Builds the road's props from primitives: fence parts, crates, carrots, garages with their
 * contents, the shard puzzle and the shop van. Most builders register a named template holding a
 * build function; nodes and components appear when that function runs, and a second request for
 * the same name returns the same template. Props talk to other code through named event channels
 * that are found or created on demand, so either side may ask first. AddRoadProps ties it together
 * by wrapping the build function of the sector templates, so that a sector gets its fence parts,
 * carrots and garage slot once its own build has run. LoadPropsAssets needs the item catalogue in
 * place before it can draw the puzzle pictures.
 */
#include "content/props/PropsContent.h"

#include "content/sounds/SoundSets.h"
#include "engine/audio/AudioSource.h"
#include "game/ui/AudioClipsData.h"
#include "game/ui/BeamLightHandler.h"

#include "content/collectables/CollectablesContent.h"
#include "content/effects/EffectsContent.h"
#include "content/player/PlayerContent.h"
#include "content/player/PlayerParts.h"
#include "content/vehicles/TruckContent.h"
#include "engine/core/Random.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"
#include "game/collectables/LootBoxField.h"
#include "game/core/GameEventListener.h"
#include "game/core/Layers.h"
#include "game/grass/CutInteruction.h"
#include "game/grass/EntitiesPlacer.h"
#include "game/grass/GrassGenerator.h"
#include "game/inventory/InventoryCollection.h"
#include "game/player/CuttableProps.h"
#include "game/vehicles/BusShop.h"
#include "game/vehicles/Garages.h"

#include <cmath>
#include <numbers>

namespace gr::content::props {

using player::Shade;

namespace {

// One palette serves many models, so changing a value here recolours several props: kGold, for
// instance, is on the bonus crate's band, the coin sign, the loot field's frame and the van's
// star.
const Color kWood = Colors::FromHex(0xc08a52);
const Color kWoodDark = Colors::FromHex(0x8a5a32);
const Color kRed = Colors::FromHex(0xd8473a);
const Color kRoof = Colors::FromHex(0x5b6f8c);
const Color kWall = Colors::FromHex(0xf2e6cf);
const Color kBeam = Colors::FromHex(0x7a4a2a);
const Color kGold = Colors::FromHex(0xffc93a);
const Color kPurple = Colors::FromHex(0x9b6bff);
const Color kOrange = Colors::FromHex(0xf08a24);
const Color kLeaf = Colors::FromHex(0x4caf50);

// A small spinning component for signs and coins.
class Spin : public Component {
public:
    // In degrees, not radians. At 70, the value the coin sign sets, a full turn takes a little
    // over five seconds.
    float degreesPerSecond = 90;
    // Scaling by the frame time keeps the speed the same at any frame rate. The turn is about the
    // world's up axis, so a tilted node still spins round the vertical.
    void Update() override { node().Rotate(Math::kUp, degreesPerSecond * Time::DeltaTime(), Space::World); }
};

// A lit primitive with a pose local to `parent`; angles are in degrees. The mesh comes in by value
// and only this copy is moved on, so a caller that keeps a MeshPtr for many parts still holds it
// afterwards.
Node* Part(World& w, Node& parent, const char* name, MeshPtr mesh, const Color& c, Vector3 at, Vector3 euler = Vector3(0)) {
    Node* n = player::Visual(w, parent, name, std::move(mesh), c);
    n->SetLocalPosition(at);
    n->SetLocalEulerAngles(euler);
    return n;
}

// A fresh material on each call, so a caller can change the one it gets without touching other
// glows; AddDoorLightAndSound relies on that. When Material::Create returns null, null is
// returned.
MaterialPtr Unlit(const Color& c, bool transparent) {
    auto m = Material::Create(transparent ? "unlit_transparent" : "unlit");
    if (m) m->SetMainColor(c);
    return m;
}

// Like Part, but unlit, so the colour doesn't depend on the scene's lights. The alpha picks the
// material: the shard rays at 0.28 get the transparent one, the puzzle pieces at 1 the opaque one.
Node* Glow(World& w, Node& parent, const char* name, MeshPtr mesh, const Color& c, Vector3 at, Vector3 euler = Vector3(0)) {
    Node* n = w.CreateNode(name, &parent);
    n->AddComponent<MeshFilter>()->mesh = std::move(mesh);
    n->AddComponent<MeshRenderer>()->SetSharedMaterial(Unlit(c, c.a < 1));
    n->SetLocalPosition(at);
    n->SetLocalEulerAngles(euler);
    return n;
}

// Adds a trigger or a solid box; `size` is the full extent, not the half. The collider is returned
// because some components, such as the loot field, need a reference to it.
BoxCollider* Box(Node& n, Vector3 size, Vector3 center, bool trigger) {
    auto* b = n.AddComponent<BoxCollider>();
    b->SetSize(size);
    b->SetCenter(center);
    b->SetTrigger(trigger);
    return b;
}

// Finds a channel by name or creates it, so that sender and listener end up on the same asset
// whichever of them is built first. Use the same event type for a name everywhere, as the search
// is by type and name.
template <class E>
E* Channel(World& w, const char* name) {
    if (auto* e = w.Assets().Find<E>(name)) return e;
    return w.Assets().Create<E>(name);
}

// When the name is already taken the existing template comes back and `build` is dropped. The name
// must therefore spell out whatever the build captures: the crate piles put the variant into it,
// and without that variant 1 would come back as variant 0.
Template* MakeTemplate(World& world, const std::string& name, std::function<void(Node&)> build) {
    if (auto* t = world.Assets().Find<Template>(name)) return t;
    auto* t = world.Assets().Create<Template>(name);
    t->build = std::move(build);
    return t;
}

// A quad facing -z that shows the quarter `piece` of a picture (0 top left, 1 top right,
// 2 bottom left, 3 bottom right).
MeshPtr PieceQuad(int piece, float size) {
    // The picture's v axis runs upward, so the top pieces 0 and 1 start at v 0.5. Piece 3, for
    // example, gets u from 0.5 to 1 and v from 0 to 0.5, the bottom right quarter.
    auto m = Mesh::Create("PuzzlePiece" + std::to_string(piece));
    const float h = size * 0.5f;
    m->SetVertices(std::vector<Vector3>{{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}});
    const float u0 = (piece % 2) * 0.5f, v0 = piece < 2 ? 0.5f : 0.0f;
    m->SetUV(std::vector<Vector2>{{u0, v0}, {u0 + 0.5f, v0}, {u0 + 0.5f, v0 + 0.5f}, {u0, v0 + 0.5f}});
    m->SetNormals(std::vector<Vector3>(4, Vector3(0, 0, -1)));
    // Corners run bottom left, bottom right, top right, top left. Taken as 0, 3, 2 the triangle's
    // right-hand normal points to -z and agrees with the normals above; 0, 1, 2 would turn the
    // face the other way.
    m->SetTriangles(std::vector<std::uint32_t>{0, 3, 2, 0, 2, 1}, 0);
    return m;
}

// The side of a puzzle piece, and how far under the puzzle's point the picture hangs (seen
// from the camera, 7.55 units away).
constexpr float kPuzzlePiece = 1.3f;
constexpr float kPuzzleDrop = 1.25f;

// The centre of a piece within the puzzle, numbered as in PieceQuad. With size 1.3, s is 0.65 +
// 0.03 = 0.68, so neighbouring centres lie 1.36 apart and a gap of 0.06 shows between the pieces.
// Piece 2 sits at (-0.68, -0.68).
Vector3 PieceOffset(int piece, float size) {
    const float s = size * 0.5f + 0.03f;
    return Vector3(piece % 2 == 0 ? -s : s, piece < 2 ? s : -s, 0);
}

// --- pictures of the shard outfits ----------------------------------------------------------

// A round animal face in the outfit's colours on a sunny background: what the puzzle shows.
TexturePtr OutfitPicture(const std::string& name, const Color& face, const Color& detail, bool ears) {
    // The picture is computed pixel by pixel, and within a pixel the layers go from back to front:
    // sky, ears or antennae, head, markings, eyes, border. Moving a step changes what covers what.
    constexpr int kSize = 256;
    auto tex = Texture2D::Create(kSize, kSize);
    tex->name = "Puzzle:" + name;
    tex->SetWrap(WrapMode::Clamp);
    std::vector<Color> px(static_cast<std::size_t>(kSize) * kSize);
    // Paints a shape given by its signed distance `d` in pixels, negative inside. Coverage is 1 at
    // d = -0.5, one half on the outline and 0 from d = 0.5, which gives an edge one pixel soft.
    // The shape's alpha scales the coverage, while the blend target has alpha 1, so the picture
    // stays opaque.
    auto over = [](Color& dst, float d, Color c) {
        const float a = Math::Clamp01(0.5f - d) * c.a;
        dst = Color::LerpUnclamped(dst, Color(c.r, c.g, c.b, 1), a);
    };
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Measured from the middle of the picture at pixel centres, so both coordinates run
            // from -127.5 to 127.5. The shapes below are placed in these units.
            const Vector2 p(x + 0.5f - kSize / 2.0f, y + 0.5f - kSize / 2.0f);  // y up
            const float r = std::sqrt(p.x * p.x + p.y * p.y);
            // Rays of light behind.
            const float ray = std::sin(std::atan2(p.y, p.x) * 8.0f) > 0 ? 1.0f : 0.0f;
            // The sine of eight times the angle changes sign sixteen times a turn, which makes
            // eight light and eight plain sectors of 22.5 degrees. The light fades with the
            // distance and would reach nothing at 200 pixels; in the corners, about 180 out, a
            // tenth of it is left.
            Color c = Color::LerpUnclamped(Colors::FromHex(0x8fd3ff), Colors::FromHex(0xbfe8ff), ray * Math::Clamp01(1 - r / 200));
            // The signed distance to a circle's outline, in the form `over` expects.
            const auto circle = [&](Vector2 at, float rad) { return std::sqrt((p.x - at.x) * (p.x - at.x) + (p.y - at.y) * (p.y - at.y)) - rad; };
            if (ears) {
                // Pointed ears: triangles from the top of the head, light inside.
                const auto ear = [&](float side, float grow) {
                    // Half the ear's width shrinks in a straight line from base to tip while its
                    // centre leans inward. With grow 0, at y = 40 the right ear is centred on x =
                    // 70 with 48 to either side; at y = 95, where u is 0.5, it is centred on 65
                    // with 24. The result is a horizontal distance, not the shortest one to the
                    // slanted edge.
                    const float u = (p.y - 40) / 110;  // 0 at the base, 1 at the tip
                    // Outside the ear's height range a distance of 1 makes `over` paint nothing.
                    if (u < 0 || u > 1) return 1.0f;
                    const float half = (1 - u) * (48 + grow), centre = side * (70 - 10 * u);
                    return std::abs(p.x - centre) - half;
                };
                // The smaller of two signed distances is the union of the shapes, so both ears are
                // painted in one step. The dark inside is the same ear with its base half-width
                // cut from 48 to 26, laid on top.
                over(c, std::min(ear(-1, 0), ear(1, 0)), face);
                over(c, std::min(ear(-1, -22), ear(1, -22)), Colors::FromHex(0x3a2a2a));
            } else {
                // Antennae (a pixel outside their box gets nothing from them).
                const bool nearAntennae = p.y > 63 && p.y < 117 && std::abs(p.x) > 24 && std::abs(p.x) < 66;
                // A stroke made of overlapping dots: a step of 0.02 moves the dot by (0.6, 0.8),
                // exactly one pixel. The dots have radius 5 plus the soft edge, so they reach x
                // from 24.5 to 65.5 and y from 64.5 to 115.5, just inside the box tested above. If
                // the strokes move or grow, that box must follow or they get cropped.
                for (float t = 0; nearAntennae && t < 1; t += 0.02f) {
                    over(c, circle(Vector2(-30 - 30 * t, 70 + 40 * t), 5), detail);
                    over(c, circle(Vector2(30 + 30 * t, 70 + 40 * t), 5), detail);
                }
                over(c, circle(Vector2(-60, 110), 12), detail);
                over(c, circle(Vector2(60, 110), 12), detail);
            }
            // Painted after the ears and antennae so that the head hides where they start.
            over(c, circle(Vector2(0, 0), 86), face);
            // Three bands centred on y = -40, 0 and 40, each 18 pixels high, for the face without
            // ears. The test r < 86 repeats the head's radius and keeps the bands on the head;
            // change both together.
            if (!ears)
                for (int s = -1; s <= 1; ++s)
                    if (std::abs(p.y - s * 40.0f) < 9 && r < 86) c = Color::LerpUnclamped(c, detail, 0.9f);
            if (ears) {
                // The white cheeks and muzzle of a fox.
                over(c, circle(Vector2(-40, -36), 40), Colors::FromHex(0xfff4e8));
                over(c, circle(Vector2(40, -36), 40), Colors::FromHex(0xfff4e8));
                over(c, circle(Vector2(0, -46), 34), Colors::FromHex(0xfff4e8));
            }
            // The eyes come before their white glints, which would otherwise be covered. Both
            // glints are shifted by the same (4, 4) from their eye, as if lit from one side.
            over(c, circle(Vector2(-32, 18), 13), Colors::FromHex(0x222222));
            over(c, circle(Vector2(32, 18), 13), Colors::FromHex(0x222222));
            over(c, circle(Vector2(-28, 22), 4), Colors::kWhite);
            over(c, circle(Vector2(36, 22), 4), Colors::kWhite);
            over(c, circle(Vector2(0, -12), 9), Colors::FromHex(0x3a2a2a));
            over(c, circle(Vector2(-52, -14), 11), Colors::FromHex(0xff9a9a, 0.7f));
            over(c, circle(Vector2(52, -14), 11), Colors::FromHex(0xff9a9a, 0.7f));
            // Border.
            const float edge = std::max(std::abs(p.x), std::abs(p.y));
            // The larger of the two coordinates gives a square outline: beyond 120 of the 128
            // pixels from the middle everything turns white, an 8 pixel frame. Being last, it also
            // covers ears that reach into it.
            if (edge > kSize / 2.0f - 8) c = Colors::FromHex(0xffffff);
            px[static_cast<std::size_t>(y) * kSize + x] = c;
        }
    tex->SetPixels(px);
    tex->ReleaseCpuCopyAfterUpload();  // only drawn
    tex->Apply();
    return tex;
}

}  // namespace

// --- assets ----------------------------------------------------------------------------------

void LoadPropsAssets(World& world) {
    // The event channels are created up front, before any prop is built, so that code looking them
    // up by name finds them from the start.
    for (const char* n : {kPropCut, kCrateCrush, kCarrotSlicing, kCarrotAssembly, kChestOffer, kChestPaid, kCarEnabled,
                          kCarBoosterOffer, kShopInRange, kTradeFinished, kPurchaseMade})
        Channel<VoidEvent>(world, n);
    Channel<IntEvent>(world, kShardComplete);
    InventoryCollection* c = world.Assets().Find<InventoryCollection>("InventoryCollection");
    // Without the catalogue there are no outfits to draw, but the channels above exist by now.
    // Load the items first if the pictures are wanted.
    if (!c) return;
    int i = 0;
    for (auto& ref : c->AllShardOutfits) {
        InventoryOutfit* o = ref.Get();
        // An outfit that has an icon keeps it. That also makes a second call harmless, as the
        // pictures made by the first count as icons.
        if (!o || o->Icon) continue;
        // Striped face and fox take turns, the striped one first. The counter moves only for
        // outfits that get a picture here: if the first of three has its own icon, the second is
        // striped and the third a fox.
        const bool fox = i++ % 2 == 1;
        auto* s = world.Assets().Create<Sprite>("PuzzlePicture:" + o->ItemID);
        s->texture = OutfitPicture(o->ItemID, fox ? Colors::FromHex(0xe87a2a) : Colors::FromHex(0xf2c230),
                                   fox ? Colors::FromHex(0x7a3a10) : Colors::FromHex(0x202020), fox);
        // The size and the rectangle cover the whole picture and must match kSize in
        // OutfitPicture.
        s->textureSize = Vector2(256);
        s->rect = Rect(0, 0, 256, 256);
        o->Icon = Ref<Sprite>(s);
    }
}

// --- fences ----------------------------------------------------------------------------------

void FitFenceSegment(Node& segment, World& world, bool withStar) {
    // Does nothing on a node without the cutting component or on one already fitted, recognised by
    // its "Part" child, so a segment isn't given two bodies.
    auto* cut = segment.GetComponent<CutInteruction>();
    if (!cut || segment.FindChild("Part")) return;
    // The rails and the post are the loose part: one kinematic body until the saw comes.
    Node* part = world.CreateNode("Part", &segment);
    part->SetLocalPosition(Vector3(0, 0.5f, 0));
    // The children are gathered first and moved afterwards: re-parenting takes nodes out of the
    // list that the loop walks.
    std::vector<Node*> visuals;
    for (auto& c : segment.Children())
        if (c.get() != part) visuals.push_back(c.get());
    for (Node* v : visuals) v->SetParent(part, true);
    auto* body = part->AddComponent<Rigidbody>();
    body->SetKinematic(true);
    body->SetMass(1);
    // Relative to the part, which sits at 0.5, so the solid box covers heights from 0.2 to 0.8
    // over a length of 4.
    Box(*part, Vector3(4.0f, 0.6f, 0.2f), Vector3(0), false);
    // Done after the visuals and the part are in place, so that the whole segment ends up on the
    // props layer. ConfigurePropLayers makes that layer collide with the cutting layer alone.
    segment.SetLayerRecursively(Layers::kProps);
    // The components here get their channels by reference. A segment built without a star is left
    // with the default value of its star field.
    cut->_sawShrink = Ref<VoidEvent>(Channel<VoidEvent>(world, player::kSawShrinkChannel));
    cut->_cut = Ref<VoidEvent>(Channel<VoidEvent>(world, kPropCut));
    if (withStar) cut->_starPrefab = collectables::PickupTemplate(world, CollectableType::Star);
}

// --- crates ----------------------------------------------------------------------------------

Ref<Template> CrateTemplate(World& world, bool bonus) {
    // Every crate shows the same meshes: they are made once, with the template.
    const MeshPtr body = Primitives::Box(Vector3(1.1f)), edgeX = Primitives::Box(Vector3(1.16f, 0.14f, 0.14f)),
                  edgeZ = Primitives::Box(Vector3(0.14f, 0.14f, 1.16f)), crossX = Primitives::Box(Vector3(1.3f, 0.12f, 0.04f)),
                  crossZ = Primitives::Box(Vector3(0.04f, 0.12f, 1.3f)), band = bonus ? Primitives::Box(Vector3(1.14f, 0.16f, 1.14f)) : nullptr,
                  plankMesh = Primitives::Box(Vector3(0.9f, 0.14f, 0.3f));
    // The build captures by value, which copies the mesh pointers; they outlive this function, and
    // the crates share the meshes. `band` is null for the plain crate and is used only under the
    // same `bonus` test that creates it.
    return Ref<Template>(MakeTemplate(world, bonus ? "BonusCrate" : "Crate", [=](Node& root) {
        World& w = root.GetWorld();
        root.SetLayer(Layers::kProps);
        auto* crate = root.AddComponent<CrateInteruction>();
        // A trigger from the ground up to 1.2, a little wider than the body's 1.1, so the crate
        // reports contact without pushing anything back.
        Box(root, Vector3(1.3f, 1.2f, 1.3f), Vector3(0, 0.6f, 0), true);
        const Color wood = bonus ? Colors::FromHex(0xe0a85a) : kWood;
        Part(w, root, "Body", body, wood, Vector3(0, 0.55f, 0));
        // Dark boards round the edges and a cross on each side.
        for (int s : {-1, 1}) {
            // `s` has two uses in this loop: for the edge boards it picks the bottom or top
            // (heights 0.05 and 1.05), for the diagonal boards the side. Those sit at 0.56, just
            // outside the body's face at 0.55, so they stay visible.
            Part(w, root, "EdgeX", edgeX, kWoodDark, Vector3(0, 0.55f + s * 0.5f, 0.5f));
            Part(w, root, "EdgeX", edgeX, kWoodDark, Vector3(0, 0.55f + s * 0.5f, -0.5f));
            Part(w, root, "EdgeZ", edgeZ, kWoodDark, Vector3(0.5f, 0.55f + s * 0.5f, 0));
            Part(w, root, "EdgeZ", edgeZ, kWoodDark, Vector3(-0.5f, 0.55f + s * 0.5f, 0));
            Part(w, root, "Cross", crossX, kWoodDark, Vector3(0, 0.55f, s * 0.56f), Vector3(0, 0, 45));
            Part(w, root, "Cross", crossZ, kWoodDark, Vector3(s * 0.56f, 0.55f, 0), Vector3(45, 0, 0));
        }
        if (bonus) Part(w, root, "Band", band, kGold, Vector3(0, 0.55f, 0));
        // The planks the crate bursts into, waiting switched off.
        Node* explosion = w.CreateNode("Explosion", &root);
        explosion->SetLocalPosition(Vector3(0, 0.55f, 0));
        explosion->AddComponent<CrateExplosion>();
        // Eight planks in a ring of radius 0.3, 45 degrees apart, their heights stepping through
        // -0.25, 0 and 0.25. Plank 5, for example, stands at 225 degrees and 0.25 up.
        for (int i = 0; i < 8; ++i) {
            const float a = i * 45.0f;
            Node* plank = Part(w, *explosion, "Plank", plankMesh, i % 2 ? wood : kWoodDark,
                               Math::AngleAxis(a, Math::kUp) * Vector3(0.3f, (i % 3) * 0.25f - 0.25f, 0), Vector3(0, a, 0));
            plank->SetLayer(Layers::kProps);
            // Every plank has its own body and solid box, so the planks move apart independently
            // once the parent is switched on.
            plank->AddComponent<Rigidbody>()->SetMass(0.3f);
            Box(*plank, Vector3(0.9f, 0.14f, 0.3f), Vector3(0), false);
        }
        // Switched off after its children are complete. The crate receives the node just below,
        // which is how it can reach the inactive planks.
        explosion->SetActive(false);
        crate->_crateExplosion = Ref<Node>(explosion);
        // The bonus crate is set up with five money pickups, the plain crate with two stars.
        crate->_entityPrefab = collectables::PickupTemplate(w, bonus ? CollectableType::Money : CollectableType::Star);
        crate->_entityCount = bonus ? 5 : 2;
        crate->_crush = Ref<VoidEvent>(Channel<VoidEvent>(w, kCrateCrush));
        crate->_sawShrink = Ref<VoidEvent>(Channel<VoidEvent>(w, player::kSawShrinkChannel));
    }));
}

// --- carrot ----------------------------------------------------------------------------------

Ref<Template> CarrotTemplate(World& world) {
    // Slices are counted from the ground up. The radius grows from 0.42 for slice 0 to 0.70 for
    // slice 4, and five slices of 0.38 make a carrot 1.9 high.
    constexpr int kSlices = 5;
    constexpr float kHeight = 0.38f;
    // Thick at the top where the leaves grow, thinner toward the tip in the ground.
    auto radiusOf = [](int slice) { return 0.42f + 0.07f * slice; };
    // Every carrot shows the same meshes: they are made once, with the template.
    std::vector<MeshPtr> flesh, rings;
    for (int i = 0; i < kSlices; ++i) {
        // The flesh is 0.02 shorter than its slice, leaving a thin seam between neighbours. The
        // ring is 0.015 wider than the flesh, as it would be hidden inside it otherwise.
        flesh.push_back(Primitives::Cylinder(radiusOf(i), kHeight - 0.02f, 20));
        rings.push_back(Primitives::Cylinder(radiusOf(i) + 0.015f, 0.05f, 20));
    }
    const MeshPtr leaf = Primitives::Cone(0.18f, 0.9f, 10);
    return Ref<Template>(MakeTemplate(world, "GiantCarrot", [=](Node& root) {
        World& w = root.GetWorld();
        root.SetLayer(Layers::kProps);
        Box(root, Vector3(1.8f, 1.4f, 1.8f), Vector3(0, 0.7f, 0), true);
        Node* targets = w.CreateNode("Targets", &root);
        for (int i = 0; i < kSlices; ++i) {
            const float radius = radiusOf(i);
            // The middle of slice i: 0.19 for the lowest, 1.71 for the top one.
            const Vector3 at(0, kHeight * i + kHeight * 0.5f, 0);
            Node* slice = w.CreateNode("Slice" + std::to_string(i), &root);
            slice->SetLocalPosition(at);
            slice->SetLayer(Layers::kProps);
            Part(w, *slice, "Flesh", flesh[i], Shade(kOrange, 1.0f - 0.04f * (i % 2)), Vector3(0));
            Part(w, *slice, "Ring", rings[i], Shade(kOrange, 0.8f), Vector3(0, kHeight * 0.3f, 0));
            // The leaves belong to the top slice's node and so travel with it when it moves. The
            // three fan out, tilted by -22, 0 and 22 degrees.
            if (i == kSlices - 1)
                for (int l = 0; l < 3; ++l)
                    Part(w, *slice, "Leaf", leaf, kLeaf, Vector3(0.12f * (l - 1), kHeight * 0.5f + 0.4f, 0.05f * l),
                         Vector3(0, l * 60.0f, (l - 1) * 22.0f));
            // Kinematic, so the stack stands still without support. The two drag values matter
            // once a slice is released, when they slow its flight and its spin.
            auto* body = slice->AddComponent<Rigidbody>();
            body->SetKinematic(true);
            body->SetMass(0.5f);
            body->SetDrag(1.5f);
            body->SetAngularDrag(2.0f);
            // A square of 1.6 radii stands in for the round slice: its sides lie at 0.8 of the
            // radius and its corners at about 1.13. The top slice gets a box 1.12 wide.
            Box(*slice, Vector3(radius * 1.6f, kHeight, radius * 1.6f), Vector3(0), false);
            auto* fly = slice->AddComponent<FlyingCarrotSlice>();
            fly->_distanceToForce = Curve::Linear(0, 6, 6, 14);
            // A marker at the slice's resting place. The markers hang under `Targets`, not under
            // the slices, so they stay put when the slices fly off, and their order matches the
            // slice numbers.
            w.CreateNode("Target" + std::to_string(i), targets)->SetLocalPosition(at);
        }
        // Added once slices and targets exist, so the component arrives on a finished carrot.
        auto* carrot = root.AddComponent<SlicingCarrot>();
        carrot->_slicesTarget = Ref<Node>(targets);
        carrot->_slicing = Ref<VoidEvent>(Channel<VoidEvent>(w, kCarrotSlicing));
        carrot->_assembly = Ref<VoidEvent>(Channel<VoidEvent>(w, kCarrotAssembly));
    }));
}

// --- garages ---------------------------------------------------------------------------------

namespace {

// The garage house, its door facing -z: walls, a pitched roof, beams round the opening, and a
// ribbed door hanging from its top edge.
// Light out of an open garage: a pool on the ground in front of the door, brightest at the
// opening and fading out towards the road.
TexturePtr BeamTexture() {
    // White throughout, with only the alpha varying, so the material's colour gives the tint.
    constexpr int kW = 8, kH = 64;
    auto tex = Texture2D::Create(kW, kH);
    tex->name = "GarageBeam";
    tex->SetWrap(WrapMode::Clamp);
    std::vector<Color> px(static_cast<std::size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float v = (y + 0.5f) / kH;
            const float edge = std::sin(std::numbers::pi_v<float> * (x + 0.5f) / kW);
            // Squaring v makes the light drop quickly from the top row: the alpha factor is about
            // 0.98 there and 0.24 halfway down. Across the width the sine dims the sides to about
            // 0.68 of full strength against 0.99 in the middle, which softens the pool's borders.
            px[static_cast<std::size_t>(y) * kW + x] = Color(1, 1, 1, v * v * (0.6f + 0.4f * edge));
        }
    tex->SetPixels(px);
    tex->Apply();
    return tex;
}

}  // namespace

// Call it after BuildGarageHouse, which adds the GarageDoor looked up here; without a door it
// returns having added nothing. With `beam` false the door gets its sound but no light.
void AddDoorLightAndSound(Node& root, bool beam) {
    World& w = root.GetWorld();
    GarageDoor* door = root.GetComponent<GarageDoor>();
    if (!door) return;
    auto* source = root.AddComponent<AudioSource>();
    // The source stays silent when the garage appears; the sound is left to the door, which
    // receives the clip set below.
    source->PlayOnAwake = false;
    source->Spatial = true;
    source->MinDistance = 8;
    source->MaxDistance = 60;
    // The sets are loaded before the search, so that "door" can be found whichever garage is built
    // first.
    LoadSoundSets(w);
    door->_doorSound = Ref<AudioClipsData>(FindSoundSet(w, "door"));
    if (!beam) return;
    // Four deep and centred on z = -5, the pool runs from -7 to -3 and so begins right at the door
    // opening.
    Node* pool = Glow(w, root, "Beam", Primitives::Plane(Vector2(5.0f, 4.0f)), Color(1.0f, 0.93f, 0.65f, 0.55f), Vector3(0, 0.16f, -5.0f));
    // Changing the shared material is fine here because Glow made it for this pool alone.
    pool->GetComponent<MeshRenderer>()->GetSharedMaterial()->SetMainTexture(BeamTexture());
    door->_beam = Ref<BeamLightHandler>(pool->AddComponent<BeamLightHandler>());
}

// Fixed parts go under "House", the moving door under its own node "Door", so that turning the
// door leaves the walls alone. The root gets the GarageDoor component, which AddDoorLightAndSound
// later looks for.
void BuildGarageHouse(Node& root, const Color& doorColor, const Color& roofColor) {
    World& w = root.GetWorld();
    Node* house = w.CreateNode("House", &root);
    Part(w, *house, "Floor", Primitives::Box(Vector3(6.2f, 0.12f, 6.2f)), Colors::FromHex(0xb8b2a6), Vector3(0, 0.06f, 0));
    Part(w, *house, "Back", Primitives::Box(Vector3(6.0f, 3.2f, 0.25f)), kWall, Vector3(0, 1.6f, 2.9f));
    // Left and right are mirrored through `s`, which also flips the roof's tilt, so both halves
    // fall away from the ridge in the middle.
    for (int s : {-1, 1}) {
        Part(w, *house, "Side", Primitives::Box(Vector3(0.25f, 3.2f, 6.0f)), kWall, Vector3(s * 2.9f, 1.6f, 0));
        // Timber framing on the side walls.
        Part(w, *house, "SideBeam", Primitives::Box(Vector3(0.08f, 0.22f, 6.1f)), kBeam, Vector3(s * 3.04f, 1.6f, 0));
        Part(w, *house, "SideBrace", Primitives::Box(Vector3(0.08f, 0.2f, 3.6f)), kBeam, Vector3(s * 3.04f, 1.6f, 1.4f), Vector3(38, 0, 0));
        Part(w, *house, "SideBrace", Primitives::Box(Vector3(0.08f, 0.2f, 3.6f)), kBeam, Vector3(s * 3.04f, 1.6f, -1.4f), Vector3(-38, 0, 0));
        // Pillars either side of the opening.
        Part(w, *house, "Pillar", Primitives::Box(Vector3(0.5f, 3.3f, 0.5f)), kBeam, Vector3(s * 2.95f, 1.65f, -3.0f));
        // The two halves of the pitched roof.
        Part(w, *house, "Roof", Primitives::Box(Vector3(3.6f, 0.22f, 6.9f)), roofColor, Vector3(s * 1.55f, 3.85f, 0), Vector3(0, 0, -s * 22.0f));
    }
    Part(w, *house, "Gable", Primitives::Box(Vector3(5.8f, 1.0f, 0.2f)), kWall, Vector3(0, 3.55f, -2.9f));
    Part(w, *house, "Lintel", Primitives::Box(Vector3(6.5f, 0.5f, 0.5f)), kBeam, Vector3(0, 3.1f, -3.0f));
    Part(w, *house, "Ridge", Primitives::Box(Vector3(0.35f, 0.3f, 7.0f)), Shade(roofColor, 0.7f), Vector3(0, 4.5f, 0));
    // Inside: dark back so the opening reads.
    Part(w, *house, "Inside", Primitives::Box(Vector3(5.4f, 2.9f, 0.05f)), Colors::FromHex(0x4a4038), Vector3(0, 1.5f, 2.74f));
    // The node sits on the opening's top edge and the panel hangs below it: centred at -1.42 with
    // a height of 2.8, it spans from 2.88 down to 0.08 above the ground. Turning this node
    // therefore swings the door up about its top edge; a pivot in the panel's middle would spin it
    // in place.
    Node* hinge = w.CreateNode("Door", &root);
    hinge->SetLocalPosition(Vector3(0, 2.9f, -2.95f));
    Part(w, *hinge, "Panel", Primitives::Box(Vector3(5.3f, 2.8f, 0.14f)), doorColor, Vector3(0, -1.42f, 0));
    for (int r = 0; r < 5; ++r)
        Part(w, *hinge, "Rib", Primitives::Box(Vector3(5.34f, 0.07f, 0.18f)), Shade(doorColor, 0.8f), Vector3(0, -0.35f - r * 0.52f, 0));
    Part(w, *hinge, "Handle", Primitives::Box(Vector3(0.6f, 0.1f, 0.22f)), Colors::FromHex(0x3a3f44), Vector3(0, -2.5f, -0.05f));
    root.AddComponent<GarageDoor>()->_door = Ref<Node>(hinge);
}

namespace {

// Variant 0 is four crates wide, any other value three. The variant also goes into the crates'
// turns and into the template's name.
Ref<Template> PileTemplate(World& world, int variant) {
    return Ref<Template>(MakeTemplate(world, "CratePile" + std::to_string(variant), [variant](Node& root) {
        World& w = root.GetWorld();
        Template* crate = CrateTemplate(w, false).Get();
        // A wall of crates across the way to the door, two rows deep.
        const int across = variant == 0 ? 4 : 3;
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < across; ++i) {
                // The row is centred: with four crates x runs from -2.025 to 2.025 in steps of
                // 1.35, slightly more than a crate's 1.3 trigger. The second row is shifted by 0.3
                // so the gaps don't line up.
                const float x = (i - (across - 1) * 0.5f) * 1.35f + (row % 2) * 0.3f;
                // The turn mixes column, row and variant so the pile looks untidy yet comes out
                // the same on each build. The third crate of the second row in variant 1 turns by
                // 34 + 40 + 9 = 83 degrees.
                w.Instantiate(*crate, root.Position() + Vector3(x, 0, row * 1.35f), Math::AngleAxis(static_cast<float>(i * 17 + row * 40 + variant * 9), Math::kUp),
                              &root);
            }
    }));
}

Ref<Template> CarTemplate(World& world) {
    return Ref<Template>(MakeTemplate(world, "BoosterCar", [](Node& root) {
        World& w = root.GetWorld();
        const Color body = Colors::FromHex(0xe8463a), dark = Colors::FromHex(0x2b2f33);
        Node* look = w.CreateNode("Look", &root);
        // The car's visible parts hang from this node, about 0.77 below the root. The same height
        // is read back for AddCarSparkle further down, so moving the look keeps the two in step.
        look->SetLocalPosition(Vector3(0, -1.0f / 1.3f, 0));
        Part(w, *look, "Chassis", Primitives::Box(Vector3(1.3f, 0.45f, 2.3f)), body, Vector3(0, 0.55f, 0));
        Part(w, *look, "Hood", Primitives::Box(Vector3(1.15f, 0.4f, 0.9f)), body, Vector3(0, 0.95f, 0.7f));
        Part(w, *look, "Seat", Primitives::Box(Vector3(0.7f, 0.15f, 0.6f)), Colors::FromHex(0x222222), Vector3(0, 0.85f, -0.4f));
        Part(w, *look, "Back", Primitives::Box(Vector3(0.7f, 0.6f, 0.12f)), Colors::FromHex(0x222222), Vector3(0, 1.2f, -0.72f));
        Part(w, *look, "Stripe", Primitives::Box(Vector3(0.3f, 0.42f, 0.92f)), Colors::kWhite, Vector3(0, 0.97f, 0.7f));
        Part(w, *look, "Deck", Primitives::Cylinder(0.9f, 0.14f, 24), dark, Vector3(0, 0.25f, 0.3f));
        for (int s : {-1, 1})
            for (float z : {-0.7f, 0.85f}) {
                // Rear wheels (negative z) have radius 0.4, front ones 0.3. The radius is also the
                // height of the wheel's centre, so that both sizes touch the same ground plane.
                // The steering wheel below is named "Wheel" as well, so the name doesn't tell them
                // apart.
                const float r = z < 0 ? 0.4f : 0.3f;
                Part(w, *look, "Wheel", Primitives::Cylinder(r, 0.26f, 18), dark, Vector3(0.72f * s, r, z), Vector3(0, 0, 90));
            }
        Part(w, *look, "Wheel", Primitives::Cylinder(0.22f, 0.05f, 18), dark, Vector3(0, 1.5f, 0.2f), Vector3(-30, 0, 0));
        auto* sphere = root.AddComponent<SphereCollider>();
        // A trigger: it notices who comes near without blocking the way.
        sphere->SetTrigger(true);
        sphere->SetRadius(1.8f);
        Node* sparkle = w.CreateNode("Sparkle", &root);
        auto* ps = sparkle->AddComponent<ParticleSystem>();
        ps->main.startLifetime = MinMax(0.6f, 1.0f);
        ps->main.startSpeed = MinMax(0.5f, 1.5f);
        ps->main.startSize = MinMax(0.15f, 0.3f);
        ps->main.startColor = MinMaxColor(kGold, Colors::kWhite);
        // Particles live in world space, so they stay behind as a trail when the car moves instead
        // of travelling with it.
        ps->main.simulationSpace = ParticleSimulationSpace::World;
        ps->emission.rateOverTime = 25;
        ps->shape.shapeType = ParticleShapeType::Sphere;
        ps->shape.radius = 1.2f;
        ps->colorOverLifetime.enabled = true;
        ps->colorOverLifetime.color = Gradient::FadeOut(0.5f);
        effects::AddCarSparkle(w, *sparkle, look->LocalPosition().y);
        auto* car = root.AddComponent<CarBoosterHandler>();
        car->sphereCollider = Ref<Collider>(sphere);
        car->_sparkleParticle = Ref<Node>(sparkle);
        car->_curveSpeed = Curve::EaseInOut(0, 1.4f, 1.5f, 0.1f);
        car->_onCarEnabled = Ref<VoidEvent>(Channel<VoidEvent>(w, kCarEnabled));
        car->_OnCharacterEnterField = Ref<VoidEvent>(Channel<VoidEvent>(w, kCarBoosterOffer));
    }));
}

Ref<Template> CoinSignTemplate(World& world) {
    // The rim is narrower than the disc but thicker, 0.36 against 0.3, so it stands out by 0.03 on
    // both faces as a raised centre.
    const MeshPtr disc = Primitives::Cylinder(1.3f, 0.3f, 32), rim = Primitives::Cylinder(1.0f, 0.36f, 32);
    return Ref<Template>(MakeTemplate(world, "CoinSign", [disc, rim](Node& root) {
        World& w = root.GetWorld();
        Node* coin = w.CreateNode("Coin", &root);
        Part(w, *coin, "Disc", disc, kGold, Vector3(0), Vector3(90, 0, 0));
        Part(w, *coin, "Rim", rim, Shade(kGold, 0.85f), Vector3(0), Vector3(90, 0, 0));
        // The spin goes on the coin node while the cylinders under it are tipped by 90 degrees.
        // The coin thus stands on edge and turns round the vertical.
        coin->AddComponent<Spin>()->degreesPerSecond = 70;
    }));
}

Ref<Template> MysticLightTemplate(World& world) {
    return Ref<Template>(MakeTemplate(world, "MysticLight", [](Node& root) {
        World& w = root.GetWorld();
        // Low alpha makes this a see-through shaft; see Glow for how alpha picks the material.
        Glow(w, root, "Shaft", Primitives::Cone(2.3f, 4.6f, 24), Color(0.75f, 0.55f, 1.0f, 0.28f), Vector3(0, -0.2f, 0), Vector3(0, 0, 0));
        auto* ps = root.AddComponent<ParticleSystem>();
        ps->main.startLifetime = MinMax(1.0f, 1.6f);
        ps->main.startSpeed = MinMax(0.3f, 0.8f);
        ps->main.startSize = MinMax(0.1f, 0.22f);
        ps->main.startColor = MinMaxColor(kPurple, Colors::kWhite);
        ps->emission.rateOverTime = 18;
        ps->shape.shapeType = ParticleShapeType::Sphere;
        ps->shape.radius = 1.6f;
        ps->colorOverLifetime.enabled = true;
        ps->colorOverLifetime.color = Gradient::FadeOut(0.5f);
    }));
}

Ref<Template> ConfettiTemplate(World& world) {
    return Ref<Template>(MakeTemplate(world, "Confetti", [](Node& root) {
        auto* ps = root.AddComponent<ParticleSystem>();
        ps->main.duration = 1.0f;
        ps->main.loop = false;
        ps->main.startLifetime = MinMax(1.2f, 2.2f);
        ps->main.startSpeed = MinMax(5.0f, 9.0f);
        ps->main.startSize = MinMax(0.12f, 0.25f);
        ps->main.startRotation = MinMax(0, 360);
        ps->main.startColor = MinMaxColor(Colors::FromHex(0xff4d6d), Colors::FromHex(0x4dd2ff));
        ps->main.gravityModifier = 0.6f;
        ps->main.simulationSpace = ParticleSimulationSpace::World;
        // With no steady rate and looping off, the burst below is the only source of particles, so
        // the confetti goes off once and ends.
        ps->emission.rateOverTime = 0;
        ps->emission.bursts = {ParticleBurst{0, 140, 1, 0.5f}};
        ps->shape.angle = 40;
        ps->shape.rotation = Vector3(-90, 0, 0);
    }));
}

Ref<Template> InteriorTemplate(World& world, bool rich) {
    return Ref<Template>(MakeTemplate(world, rich ? "RichInterior" : "PoorInterior", [rich](Node& root) {
        World& w = root.GetWorld();
        // At 0.14 the glowing plane clears the garage floor, whose top is at 0.12, so the two
        // surfaces don't flicker through each other.
        Glow(w, root, "Plane", Primitives::Plane(Vector2(5.2f, 5.2f)), rich ? Color(1, 0.85f, 0.3f, 0.55f) : Color(0.8f, 0.7f, 1, 0.45f), Vector3(0, 0.14f, 0));
        if (rich) {
            // Seven balls in a row from x = -1.8 to 1.5, with radii cycling through 0.35, 0.40 and
            // 0.45 and every other one moved forward by 0.2.
            for (int i = 0; i < 7; ++i)
                Part(w, root, "Gold", Primitives::Sphere(0.35f + 0.05f * (i % 3), 14, 10), kGold, Vector3(-1.8f + 0.55f * i, 0.3f, 2.0f - 0.2f * (i % 2)));
            Part(w, root, "Chest", Primitives::Box(Vector3(1.2f, 0.8f, 0.8f)), kRed, Vector3(1.6f, 0.5f, 1.9f));
            Part(w, root, "ChestBand", Primitives::Box(Vector3(1.24f, 0.14f, 0.84f)), kGold, Vector3(1.6f, 0.75f, 1.9f));
        } else {
            Part(w, root, "Barrel", Primitives::Cylinder(0.4f, 1.0f, 16), kWoodDark, Vector3(-1.9f, 0.55f, 2.1f));
            Part(w, root, "Box", Primitives::Box(Vector3(0.8f)), kWood, Vector3(1.8f, 0.5f, 2.1f));
            Part(w, root, "Coin", Primitives::Cylinder(0.3f, 0.08f, 16), kGold, Vector3(0.3f, 0.18f, 1.8f));
        }
    }));
}

Ref<Template> BeamsTemplate(World& world) {
    return Ref<Template>(MakeTemplate(world, "ShardBeams", [](Node& root) {
        World& w = root.GetWorld();
        // Ten rays, 36 degrees apart, close the full circle; a different count needs a different
        // angle.
        for (int i = 0; i < 10; ++i) {
            Node* ray = Glow(w, root, "Ray", Primitives::Box(Vector3(0.7f, 9.0f, 0.01f)), Color(1.0f, 0.93f, 0.55f, 0.28f), Vector3(0), Vector3(0, 0, i * 36.0f));
            ray->FindChild("Ray");
            // A ray is 9 long and its origin lies in its middle, so it is pushed out by half its
            // length along its own direction. Its inner end then rests on the centre: ray 0 goes
            // to (0, 4.5, 0) and reaches from 0 to 9.
            ray->SetLocalPosition(Math::AngleAxis(i * 36.0f, Math::kForward) * Vector3(0, 4.5f, 0));
        }
    }));
}

// A pickup thrown out of an open garage: the plain pickup, heavier, so that the garage's strong
// throw sends it a couple of units up and back instead of past the camera.
Ref<Template> LootPickupTemplate(World& world, CollectableType type) {
    // The loot version wraps the plain pickup's build instead of repeating it, so changes to the
    // plain pickup carry over. The name comes from the plain template, or from the type's number
    // when there is none.
    const Ref<Template> plain = collectables::PickupTemplate(world, type);
    const std::string name = "Loot" + (plain ? plain->Name() : std::to_string(static_cast<int>(type)));
    // Returning early also skips the copying of fields below, which is needed only for a new
    // template.
    if (auto* t = world.Assets().Find<Template>(name)) return Ref<Template>(t);
    Template* t = MakeTemplate(world, name, [plain](Node& root) {
        // The plain build runs first because it is what may add the body; the mass is then
        // overwritten. A pickup without a body is left as it is.
        if (Template* p = plain.Get(); p && p->build) p->build(root);
        if (auto* body = root.GetComponent<Rigidbody>()) body->SetMass(3.5f);
    });
    // These settings belong to the template and not to its build function, so wrapping the build
    // doesn't bring them along.
    if (const Template* p = plain.Get()) {
        t->defaultActive = p->defaultActive;
        t->position = p->position;
        t->rotation = p->rotation;
        t->scale = p->scale;
        t->layer = p->layer;
    }
    return Ref<Template>(t);
}

Ref<Template> LootFieldTemplate(World& world) {
    return Ref<Template>(MakeTemplate(world, "LootBoxField", [](Node& root) {
        World& w = root.GetWorld();
        auto* field = root.AddComponent<LootBoxField>();
        // The trigger is 7 by 6 on the ground. The frame below is laid out to the same outline:
        // its edges end at 3.35 + 0.15 = 3.5 and 2.85 + 0.15 = 3. Resize both together, so that
        // what the player sees matches where the field reacts.
        field->boxCol = Ref<BoxCollider>(Box(root, Vector3(7.0f, 1.2f, 6.0f), Vector3(0, 0.6f, 0), true));
        // The marking: a golden frame with a chest in the middle.
        Node* mark = w.CreateNode("Sprite", &root);
        for (int s : {-1, 1}) {
            Glow(w, *mark, "Edge", Primitives::Box(Vector3(7.0f, 0.04f, 0.3f)), kGold, Vector3(0, 0.06f, s * 2.85f));
            Glow(w, *mark, "Edge", Primitives::Box(Vector3(0.3f, 0.04f, 6.0f)), kGold, Vector3(s * 3.35f, 0.06f, 0));
        }
        Glow(w, *mark, "Fill", Primitives::Plane(Vector2(6.4f, 5.4f)), Color(1.0f, 0.86f, 0.3f, 0.25f), Vector3(0, 0.05f, 0));
        Part(w, *mark, "Chest", Primitives::Box(Vector3(1.4f, 0.7f, 0.9f)), kRed, Vector3(0, 0.35f, 0));
        Part(w, *mark, "Lid", Primitives::Box(Vector3(1.44f, 0.2f, 0.94f)), Shade(kRed, 0.85f), Vector3(0, 0.8f, 0));
        Part(w, *mark, "Lock", Primitives::Box(Vector3(0.24f, 0.3f, 0.1f)), kGold, Vector3(0, 0.6f, -0.48f));
        Part(w, *mark, "Band", Primitives::Box(Vector3(0.16f, 0.92f, 0.96f)), kGold, Vector3(0, 0.45f, 0));
        field->_sprite = Ref<Node>(mark);
        auto* listener = root.AddComponent<VoidListener>();
        // Two channels link the field with the rest of the game: kChestPaid comes in and makes it
        // create its items, kChestOffer is the one it is given to raise.
        listener->SetGameEvent(Channel<VoidEvent>(w, kChestPaid));
        // The listener holds a Ref and checks it on each event, so an event that comes after the
        // field is gone does nothing.
        listener->Response().AddListener([f = Ref<LootBoxField>(field)]() {
            if (LootBoxField* l = f.Get()) l->CreateItems();
        });
        field->_listener = Ref<VoidListener>(listener);
        field->OnCharacterTriggedLootBoxField = Ref<VoidEvent>(Channel<VoidEvent>(w, kChestOffer));
        field->_mainShard2x2Prefab = PuzzleTemplate(w);
        // Added in the order of the piece numbers, so index i in the list is the shard that shows
        // quarter i.
        for (int i = 0; i < 4; ++i) field->_puzzleElementsPrefab.push_back(FlyingShardTemplate(w, i));
        // Four money entries and three stars, seven in the drop list.
        for (int i = 0; i < 4; ++i) field->_itemDropList.push_back(LootPickupTemplate(w, CollectableType::Money));
        for (int i = 0; i < 3; ++i) field->_itemDropList.push_back(LootPickupTemplate(w, CollectableType::Star));
    }));
}

}  // namespace

// Kinds are 0 normal, 1 booster, 2 loot and 3 truck. The range is checked before the name table is
// indexed, and any other number gives an empty reference. The truck garage is made by the vehicles
// code, so the build below deals with kinds 0 to 2 alone.
Ref<Template> GarageTemplate(World& world, int kind) {
    static const char* kNames[] = {"GarageNormal", "GarageBooster", "GarageLoot", "GarageTruck"};
    if (kind < 0 || kind > 3) return {};
    if (kind == 3) return vehicles::TruckGarageTemplate(world);
    return Ref<Template>(MakeTemplate(world, kNames[kind], [kind](Node& root) {
        World& w = root.GetWorld();
        // The car's spot comes first: the booster garage puts the car at its first child.
        w.CreateNode("CarSpot", &root)->SetLocalPosition(Vector3(0, 0, 0.6f));
        if (kind == 0) {
            // House first, then light and sound, then the handler: the second step looks for the
            // door that the first one adds. The other two kinds keep the same order.
            BuildGarageHouse(root, Colors::FromHex(0x6fa8dc), kRoof);
            AddDoorLightAndSound(root, false);
            auto* normal = root.AddComponent<GarageNormalHandler>();
            normal->_bonusCratePrefab = CrateTemplate(w, true);
            normal->_bonusCrateSpawnChance = 0.5f;
        } else if (kind == 1) {
            BuildGarageHouse(root, Colors::FromHex(0xe8463a), Colors::FromHex(0x3a4a5c));
            // Hazard stripes over the door: something waits inside.
            for (int i = 0; i < 6; ++i)
                Part(w, root, "Stripe", Primitives::Box(Vector3(0.45f, 0.5f, 0.06f)), i % 2 ? Colors::FromHex(0x222222) : kGold,
                     Vector3(-2.5f + i, 3.1f, -3.28f), Vector3(0, 0, 30));
            AddDoorLightAndSound(root, true);
            auto* booster = root.AddComponent<GarageBoosterHandler>();
            // Two pile variants, one four crates wide and one three, to put in front of the door.
            booster->_garbageList = {PileTemplate(w, 0), PileTemplate(w, 1)};
            booster->_carBoosterPrefab = CarTemplate(w);
        } else {
            BuildGarageHouse(root, kPurple, Colors::FromHex(0x6a3fa0));
            AddDoorLightAndSound(root, true);
            // The loot garage's pieces, from the sign to both interiors, are separate templates
            // handed to the handler, so none of them is part of the house itself.
            auto* loot = root.AddComponent<GarageLootHandler>();
            loot->_advCoinPrefab = CoinSignTemplate(w);
            loot->_mysticLightPrefab = MysticLightTemplate(w);
            loot->_triggerFieldFramePrefab = LootFieldTemplate(w);
            loot->_confettiParticle = ConfettiTemplate(w);
            loot->_richInteriorPrefab = InteriorTemplate(w, true);
            loot->_poorInteriorPrefab = InteriorTemplate(w, false);
        }
    }));
}

// --- puzzle ----------------------------------------------------------------------------------

Ref<Template> PuzzleTemplate(World& world) {
    Template* t = MakeTemplate(world, "Puzzle2x2", [](Node& root) {
        World& w = root.GetWorld();
        auto* shard = root.AddComponent<Shard>();
        shard->beamsBackgroundPrefab = BeamsTemplate(w);
        auto* listener = root.AddComponent<IntListener>();
        listener->SetGameEvent(Channel<IntEvent>(w, kShardComplete));
        // The event's number is the piece, 0 to 3, and is passed straight to the shard. The Ref is
        // checked because the puzzle may be gone when the event comes.
        listener->Response().AddListener([s = Ref<Shard>(shard)](const std::int32_t& piece) {
            if (Shard* p = s.Get()) p->OnShardCompleted(piece);
        });
        // The picture faces the camera whatever turn the puzzle takes when it appears, and
        // hangs a little lower than the puzzle's own point, clear of the level counter and the
        // mowing bar at the screen's top.
        Node* face = w.CreateNode("Face", &root);
        // The inverse cancels a root turned by Euler(75, 0, -180): the two together give no
        // rotation, and the quads face -z.
        const Quaternion toCamera = glm::inverse(Math::Euler(75, 0, -180));
        face->SetLocalRotation(toCamera);
        // The drop is rotated by the same quaternion, so under that root turn the offset comes out
        // as plain (0, -1.25, 0), straight down. Left unrotated, it would follow the tilt of the
        // root.
        face->SetLocalPosition(toCamera * Vector3(0, -kPuzzleDrop, 0));
        constexpr float kPiece = kPuzzlePiece;
        // The quads are seen from -z, so a larger z lies farther back: pieces at 0, board at 0.05,
        // frame at 0.08. The board is 3.0 wide and the frame 3.2, which leaves a border of 0.1 all
        // round.
        Glow(w, *face, "Board", Primitives::Quad(Vector2(kPiece * 2 + 0.4f)), Colors::FromHex(0xfff4dc), Vector3(0, 0, 0.05f));
        Glow(w, *face, "Frame", Primitives::Quad(Vector2(kPiece * 2 + 0.6f)), Colors::FromHex(0xe0a020), Vector3(0, 0, 0.08f));
        Node* pieces = w.CreateNode("Pieces", face);
        for (int i = 0; i < 4; ++i) {
            // Created in the order of the piece numbers, so child i of "Pieces" is quarter i, as
            // in PieceOffset and PieceQuad.
            Node* piece = w.CreateNode("Piece" + std::to_string(i), pieces);
            piece->SetLocalPosition(PieceOffset(i, kPiece));
            // Not collected yet: the picture shows as a dim silhouette.
            Glow(w, *piece, "Picture", PieceQuad(i, kPiece), Color(0.32f, 0.34f, 0.42f, 1), Vector3(0));
        }
    });
    // Nothing of it shows until it pops up, its pieces with it, a moment after it is made.
    t->scale = Vector3(0);
    return Ref<Template>(t);
}

Ref<Template> FlyingShardTemplate(World& world, int piece) {
    return Ref<Template>(MakeTemplate(world, "FlyingShard" + std::to_string(piece), [piece](Node& root) {
        World& w = root.GetWorld();
        // The visuals hang under a node of their own, apart from the root that carries the body
        // and the colliders.
        Node* look = w.CreateNode("Look", &root);
        Glow(w, *look, "Picture", PieceQuad(piece, kPuzzlePiece), Colors::kWhite, Vector3(0));
        // The glow lies just behind the piece. At 1.8 against 1.3 it shows as a halo of 0.25 on
        // each side.
        Glow(w, *look, "Glow", Primitives::Quad(Vector2(1.8f)), Color(1, 0.9f, 0.4f, 0.6f), Vector3(0, 0, 0.02f));
        root.SetLayer(Layers::kProps);
        auto* body = root.AddComponent<Rigidbody>();
        body->SetMass(0.2f);
        // Two spheres on one node: a solid one of 0.5 for bouncing and a wider trigger of 0.8 for
        // being noticed. The shard gets a separate reference to each, since a search by type
        // couldn't tell them apart.
        auto* solid = root.AddComponent<SphereCollider>();
        solid->SetRadius(0.5f);
        auto* trigger = root.AddComponent<SphereCollider>();
        trigger->SetTrigger(true);
        trigger->SetRadius(0.8f);
        auto* shard = root.AddComponent<FlyingShard>();
        shard->_collider = Ref<Collider>(solid);
        shard->_trigger = Ref<Collider>(trigger);
        shard->_size = 0.127f;
        shard->sizeCurve = Curve::EaseInOut(0, 0.2f, 0.4f, 1.0f);
        shard->_OnShardComplete = Ref<IntEvent>(Channel<IntEvent>(w, kShardComplete));
    }));
}

// --- the van ---------------------------------------------------------------------------------

Ref<Template> VanTemplate(World& world) {
    return Ref<Template>(MakeTemplate(world, "ShopVan", [](Node& root) {
        World& w = root.GetWorld();
        auto* shop = root.AddComponent<BusShop>();
        // Everything visible hangs under this node, which the shop receives as truckView; the root
        // keeps the components and the shop's range.
        Node* view = w.CreateNode("Van", &root);
        const Color body = Colors::FromHex(0xfff1d6), trim = Colors::FromHex(0x2fb5a8), dark = Colors::FromHex(0x2b2f33);
        Part(w, *view, "Body", Primitives::Box(Vector3(2.5f, 2.3f, 4.2f)), body, Vector3(0, 1.65f, -0.6f));
        Part(w, *view, "Cab", Primitives::Box(Vector3(2.5f, 1.6f, 1.5f)), body, Vector3(0, 1.3f, 2.2f));
        Part(w, *view, "Windshield", Primitives::Box(Vector3(2.2f, 0.7f, 0.06f)), Colors::FromHex(0x4a6a8a), Vector3(0, 1.65f, 2.96f));
        Part(w, *view, "Bumper", Primitives::Box(Vector3(2.6f, 0.3f, 0.25f)), dark, Vector3(0, 0.55f, 3.0f));
        Part(w, *view, "Stripe", Primitives::Box(Vector3(2.54f, 0.35f, 5.7f)), trim, Vector3(0, 0.95f, 0.15f));
        Part(w, *view, "Roof", Primitives::Box(Vector3(2.6f, 0.15f, 4.3f)), trim, Vector3(0, 2.85f, -0.6f));
        Part(w, *view, "Sign", Primitives::Box(Vector3(0.12f, 0.7f, 2.6f)), Colors::FromHex(0xff6b6b), Vector3(-0.6f, 3.3f, -0.6f));
        Part(w, *view, "SignStar", Primitives::Sphere(0.28f, 12, 8), kGold, Vector3(-0.68f, 3.3f, -0.6f));
        for (int s : {-1, 1})
            Part(w, *view, "Light", Primitives::Sphere(0.16f, 10, 8), Colors::FromHex(0xfff6b0), Vector3(0.85f * s, 0.9f, 3.0f));
        for (int s : {-1, 1})
            for (float z : {-1.9f, 1.9f}) {
                // An empty node at the hub, 0.45 up like the tyre's radius. The cylinders are
                // tipped by 90 degrees beneath it, so the wheel node itself starts without a
                // rotation and can be rolled about its own x axis.
                Node* wheel = w.CreateNode("Wheel", view);
                wheel->SetLocalPosition(Vector3(1.2f * s, 0.45f, z));
                Part(w, *wheel, "Tyre", Primitives::Cylinder(0.45f, 0.34f, 20), dark, Vector3(0), Vector3(0, 0, 90));
                Part(w, *wheel, "Hub", Primitives::Cylinder(0.2f, 0.36f, 12), Colors::FromHex(0xc8ccd0), Vector3(0), Vector3(0, 0, 90));
                shop->_wheels.emplace_back(wheel);
                // Only the two rear wheels raise dust. The clouds start switched off and are
                // listed in wheelClouds so the shop can reach them.
                if (z < 0) {
                    Node* dust = w.CreateNode("Dust", wheel);
                    auto* ps = dust->AddComponent<ParticleSystem>();
                    ps->main.startLifetime = MinMax(0.5f, 0.9f);
                    ps->main.startSpeed = MinMax(0.5f, 1.5f);
                    ps->main.startSize = MinMax(0.3f, 0.6f);
                    ps->main.startColor = MinMaxColor(Colors::FromHex(0xd9c08c, 0.8f));
                    // World space leaves the dust hanging behind the van rather than carrying it
                    // along.
                    ps->main.simulationSpace = ParticleSimulationSpace::World;
                    ps->emission.rateOverTime = 30;
                    ps->colorOverLifetime.enabled = true;
                    ps->colorOverLifetime.color = Gradient::FadeOut(0.3f);
                    dust->SetActive(false);
                    shop->wheelClouds.emplace_back(dust);
                }
            }
        // Two shop bodies on the van's left side (toward the road): outfits and saws.
        const Color awnings[2] = {Colors::FromHex(0xff7eb6), Colors::FromHex(0x4aa8ff)};
        // Body 0 sells outfits and body 1 saws, and _minivenShop keeps that order. Both are built
        // at the same spot, so they are alternatives, not neighbours.
        for (int k = 0; k < 2; ++k) {
            Node* bodyNode = w.CreateNode(k == 0 ? "OutfitShop" : "SawShop", view);
            for (int i = 0; i < 6; ++i)
                Part(w, *bodyNode, "Awning", Primitives::Box(Vector3(0.9f, 0.08f, 0.62f)), i % 2 ? Colors::kWhite : awnings[k],
                     Vector3(-1.62f, 2.45f, -2.2f + i * 0.62f), Vector3(0, 0, -18));
            Part(w, *bodyNode, "Counter", Primitives::Box(Vector3(0.5f, 0.14f, 3.0f)), kWoodDark, Vector3(-1.45f, 1.3f, -0.5f));
            Part(w, *bodyNode, "Window", Primitives::Box(Vector3(0.05f, 0.9f, 2.8f)), Colors::FromHex(0x5a4a3a), Vector3(-1.27f, 1.85f, -0.5f));
            // The door's outer face is at x = -1.34 and the window's at about -1.295, so the
            // closed door hides the window behind it.
            Node* door = Part(w, *bodyNode, "Door", Primitives::Box(Vector3(0.08f, 1.0f, 2.9f)), awnings[k], Vector3(-1.3f, 1.85f, -0.5f));
            Node* lights = w.CreateNode("Lights", bodyNode);
            for (int i = 0; i < 5; ++i)
                Glow(w, *lights, "Bulb", Primitives::Sphere(0.09f, 8, 6), Colors::FromHex(0xfff3a0), Vector3(-2.0f, 2.25f, -2.0f + i * 0.75f));
            // The bulbs start dark; the handler below holds the node and can switch it on.
            lights->SetActive(false);
            // The wares on show: a row of saws or of hats.
            for (int i = 0; i < 3; ++i) {
                if (k == 0) Part(w, *bodyNode, "Hat", Primitives::Cone(0.2f, 0.35f, 12), awnings[(i + 1) % 2], Vector3(-1.45f, 1.55f, -1.3f + i * 0.8f));
                else Part(w, *bodyNode, "Saw", Primitives::Cylinder(0.22f, 0.05f, 16), Colors::FromHex(0xc8ccd0), Vector3(-1.45f, 1.55f, -1.3f + i * 0.8f), Vector3(0, 0, 80));
            }
            // One handler per body, with that body's own door and lights, so the two shops are
            // animated independently.
            auto* anim = bodyNode->AddComponent<BusShopAnimHandler>();
            anim->_door = Ref<Node>(door);
            anim->_lights = Ref<Node>(lights);
            shop->_minivenShop.emplace_back(anim);
        }
        auto* viewComponent = root.AddComponent<BusShopView>();
        // Passes the shop's choice of body on to the view, which does the visible change. The shop
        // needs no knowledge of the view.
        shop->_changeSaleShop.AddListener([v = Ref<BusShopView>(viewComponent)](Node* const& body) {
            if (BusShopView* b = v.Get()) b->ChangeSaleShop(body);
        });
        // The seller waits inside, walks out of the side door and waves the player over.
        Node* path = w.CreateNode("SellerPath", view);
        // The walk is laid out in this node's frame, turned by 90 degrees so that its local -z
        // points to the van's -x, the side with the counters. The seller's own turning doesn't
        // affect that frame.
        path->SetLocalPosition(Vector3(-0.6f, 0, -0.5f));
        path->SetLocalRotation(Math::AngleAxis(90, Math::kUp));
        Node* seller = w.CreateNode("Seller", path);
        Part(w, *seller, "Body", Primitives::Capsule(0.32f, 1.2f, 14, 4), Colors::FromHex(0x2fb5a8), Vector3(0, 0.75f, 0));
        Part(w, *seller, "Apron", Primitives::Box(Vector3(0.5f, 0.6f, 0.1f)), Colors::kWhite, Vector3(0, 0.75f, -0.3f));
        Part(w, *seller, "Head", Primitives::Sphere(0.27f, 16, 12), Colors::FromHex(0xf2c29b), Vector3(0, 1.6f, 0));
        Part(w, *seller, "Cap", Primitives::Cylinder(0.26f, 0.18f, 14), Colors::FromHex(0xff6b6b), Vector3(0, 1.85f, 0));
        Node* arm = w.CreateNode("Arm", seller);
        // The arm's origin is the shoulder and the sleeve hangs below it, so turning the arm node
        // swings it from the shoulder.
        arm->SetLocalPosition(Vector3(0.32f, 1.25f, 0));
        Part(w, *arm, "Sleeve", Primitives::Capsule(0.09f, 0.6f, 10, 3), Colors::FromHex(0x2fb5a8), Vector3(0, -0.28f, 0));
        auto* move = seller->AddComponent<SellerMovement>();
        move->localWalkDistance = -2.0f;
        move->speed = 2.2f;
        move->rotateAngle = 160;
        move->rotateSpeed = 320;
        auto* sellerAnim = seller->AddComponent<SellerAnimHandler>();
        sellerAnim->_arm = Ref<Node>(arm);
        // Reaching the end of the walk starts the waving, so the two animations follow each other
        // without a timer.
        move->onWalkEnd.AddListener([a = Ref<SellerAnimHandler>(sellerAnim)] {
            if (SellerAnimHandler* s = a.Get()) s->CallToVan();
        });
        Node* range = w.CreateNode("ShopRange", &root);
        // On the root, not on the van's visible node. The trigger covers x from -5.5 to 2.5,
        // heights from 0 to 2 and z from -1 to 8: the counter side and the area ahead of the van.
        range->SetLocalPosition(Vector3(-1.5f, 1.0f, 3.5f));
        Box(*range, Vector3(8.0f, 2.0f, 9.0f), Vector3(0), true);
        auto* trigger = range->AddComponent<ShopTrigger>();
        trigger->onPlayerInShopRange = Ref<VoidEvent>(Channel<VoidEvent>(w, kShopInRange));
        shop->truckView = Ref<Node>(view);
        // The curve leaves 0, peaks at 6 and returns to 0, so the van ends up level again.
        shop->inertiaAngleCurve = Curve(std::vector<CurveKey>{{0, 0}, {0.45f, 6}, {1, 0}});
        shop->initHeight = 0;
        // On its way in: the seller inside, the door shut; once parked the door opens and the
        // seller comes out.
        shop->onDrive.AddListener([m = Ref<SellerMovement>(move), a = Ref<SellerAnimHandler>(sellerAnim)] {
            if (SellerMovement* s = m.Get()) s->ResetPlacement();
            if (SellerAnimHandler* s = a.Get()) s->Idle();
        });
        // The walk animation starts before the movement, because the movement's end triggers the
        // waving; in the reverse order a walk that ended at once could have its waving replaced by
        // the walk. The references are checked one by one, so one missing part doesn't stop the
        // others.
        shop->onDriveToPositionEnd.AddListener([v = Ref<BusShopView>(viewComponent), m = Ref<SellerMovement>(move), a = Ref<SellerAnimHandler>(sellerAnim)] {
            if (BusShopView* b = v.Get()) b->OpenDoor();
            if (SellerAnimHandler* s = a.Get()) s->Walk();
            if (SellerMovement* s = m.Get()) s->WalkToDestination();
        });
    }));
}

// --- the road --------------------------------------------------------------------------------

void ConfigurePropLayers() {
    // Goes through all 32 layers and switches off collisions with props except for the cutting
    // layer. The props layer itself is among those ignored, so planks and slices pass through one
    // another. The triggers of the loot field, the car and the van aren't put on the props layer
    // by this code.
    for (int layer = 0; layer < 32; ++layer) Physics::IgnoreLayerCollision(Layers::kProps, layer, layer != Layers::kCutting);
}

// Call it before the sectors are instantiated, since it changes templates and not nodes that
// already exist. The carrot and garage templates are fetched once and shared by all sectors.
void AddRoadProps(World& world, LevelManager::Settings& settings) {
    ConfigurePropLayers();
    const Ref<Template> carrot = CarrotTemplate(world);
    const std::vector<Ref<Template>> garages = {GarageTemplate(world, 0), GarageTemplate(world, 1), GarageTemplate(world, 2), GarageTemplate(world, 3)};
    const int truckGarageEvery = vehicles::TruckGarageEveryLevels(world);
    for (auto& t : settings.sectorPrefabsList) {
        Template* tpl = t.Get();
        // An empty entry, or a template without a build function, is left as it is.
        if (!tpl || !tpl->build) continue;
        // The old build function is copied into the new one. Calling tpl->build from inside
        // instead would find the wrapper itself and recurse without end.
        tpl->build = [build = tpl->build, carrot, garages, truckGarageEvery](Node& root) {
            build(root);
            // A template wrapped twice (the scene built again in the same world) adds once.
            if (root.FindChild("GarageSlot")) return;
            World& w = root.GetWorld();
            int segment = 0;
            // Inactive segments are included. Counting from 0, segments 1, 4, 7 and so on carry a
            // star. It runs before the carrots and the garage slot are added, so it sees just the
            // pieces of the sector's own build.
            for (CutInteruction* c : root.GetComponentsInChildren<CutInteruction>(true)) FitFenceSegment(c->node(), w, segment++ % 3 == 1);
            // Giant carrots in the grass (field coordinates: the grass node's corner is 0, 0).
            for (auto& child : root.Children()) {
                // Takes the first child with a grass field, then leaves the loop. The new nodes go
                // under that child, so the list being walked doesn't change.
                if (!child->GetComponent<GrassGenerator>()) continue;
                Node* placerNode = w.CreateNode("Carrots", child.get());
                auto* placer = placerNode->AddComponent<EntitiesPlacer>();
                placer->_spawnRate = 0.6f;
                placer->_prefabs = {carrot};
                // Two diagonal rows of three places: group 0 at x, z = (9, 6), (13, 10), (17, 14)
                // and group 1 at (23, 8), (27, 12), (31, 16).
                for (int g = 0; g < 2; ++g) {
                    Node* group = w.CreateNode("Group" + std::to_string(g), placerNode);
                    for (int h = 0; h < 3; ++h)
                        w.CreateNode("Place", group)->SetLocalPosition(Vector3(9.0f + g * 14.0f + h * 4.0f, 0, 6.0f + h * 4.0f + g * 2.0f));
                }
                break;
            }
            // The garage slot beside the far fence; its garage's door faces the field.
            Node* slot = w.CreateNode("GarageSlot", &root);
            // The slot is created after the loop over the root's children, as adding a child
            // during it would alter the list. Its presence also marks the sector as furnished for
            // the check at the top.
            slot->SetLocalPosition(Vector3(16.0f, 0, 21.5f));
            auto* handler = slot->AddComponent<GarageHandler>();
            // The list is ordered by kind, so an index into it equals the number given to
            // GarageTemplate.
            handler->_garageTypes = garages;
            handler->isBoosterCarSpawn = true;
            handler->isLootBoxSpawn = true;
            handler->_bonusLootSpawnChance = 0.45f;
            handler->_truckGarageEvery = truckGarageEvery;
        };
    }
}

}  // namespace gr::content::props
