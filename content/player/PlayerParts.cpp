/*
 * Makes the meshes and materials that the player's looks are put together from. The shirt and hat
 * builders only collect parts, each a primitive with a placement in the character's rest space, a
 * colour and a bone; MergeParts then bakes such a list into one skinned mesh. Placements start
 * from the rest positions of the bones, so those positions and the body's skeleton have to agree.
 * Visual takes the other route and gives a primitive its own node and material, without skinning.
 * HidesCap works later, on the finished node tree, and finds the cap by its path.
 */
#include "content/player/PlayerParts.h"

#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "game/player/CharacterControll.h"

#include <glm/gtc/matrix_transform.hpp>

namespace gr::content::player {
namespace {
Matrix4 At(Vector3 p, Quaternion q = Math::kIdentity, Vector3 s = Vector3(1)) {
    // Applied to a vertex from right to left: scale, then turn, then move. The scale therefore
    // works about the primitive's own centre and does not stretch the offset `p`.
    return glm::translate(Matrix4(1), p) * glm::mat4_cast(q) * glm::scale(Matrix4(1), s);
}
}  // namespace

// A new bone needs its enum entry, a case here and a case in BodyBoneRest; without them it falls
// to the defaults, which name no bone and rest at the origin.
const char* BodyBonePath(int bone) {
    switch (bone) {
        case kBoneHips: return "Hips";
        case kBoneSpine: return "Hips/Spine";
        case kBoneHead: return "Hips/Spine/Head";
        case kBoneLeftUpperArm: return "Hips/Spine/LeftUpperArm";
        case kBoneRightUpperArm: return "Hips/Spine/RightUpperArm";
        default: return "";
    }
}

// These are positions in the character's space, not offsets from the parent bone: the head rests
// at 1.75, which is 0.7 above the spine's 1.05.
Vector3 BodyBoneRest(int bone) {
    switch (bone) {
        case kBoneHips: return {0, 0.95f, 0};
        case kBoneSpine: return {0, 1.05f, 0};
        case kBoneHead: return {0, 1.75f, 0};
        case kBoneLeftUpperArm: return {-0.3f, 1.6f, 0};
        case kBoneRightUpperArm: return {0.3f, 1.6f, 0};
        default: return {0, 0, 0};
    }
}

MeshPtr MergeParts(const std::vector<BodyPart>& parts) {
    std::vector<Vector3> pos, nor;
    std::vector<Vector2> uv;
    std::vector<Color> col;
    std::vector<Vector4> idx, wgt;
    std::vector<std::uint32_t> tris;
    for (const BodyPart& part : parts) {
        const Mesh& m = *part.mesh;
        // Taken before this part's vertices are added. If earlier parts hold 100 vertices, this
        // part's index 0 becomes 100 in the merged triangle list.
        const auto base = static_cast<std::uint32_t>(pos.size());
        // The inverse transpose keeps normals at right angles to surfaces under uneven scale, such
        // as the torso's 0.82 in depth. It needs an invertible placement, so no axis may be scaled
        // to zero.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(part.place)));
        for (int v = 0; v < m.VertexCount(); ++v) {
            pos.push_back(Vector3(part.place * Vector4(m.Vertices()[v], 1)));
            // Missing normals become up and missing UVs become zero, so that every vertex array
            // keeps the same length.
            nor.push_back(v < static_cast<int>(m.Normals().size()) ? Math::SafeNormalize(normalMatrix * m.Normals()[v]) : Math::kUp);
            uv.push_back(v < static_cast<int>(m.UV().size()) ? m.UV()[v] : Vector2(0));
            col.push_back(part.color);
            // Each vertex follows a single bone with full weight, so a part moves rigidly and
            // nothing blends at the joints.
            idx.emplace_back(static_cast<float>(part.bone), 0, 0, 0);
            wgt.emplace_back(1, 0, 0, 0);
        }
        // The submeshes are flattened into one triangle list, which lets a single material draw
        // the whole result.
        for (int s = 0; s < m.SubMeshCount(); ++s)
            for (std::uint32_t i : m.GetTriangles(s)) tris.push_back(base + i);
    }
    auto mesh = Mesh::Create("BodyParts");
    mesh->SetVertices(std::move(pos));
    mesh->SetNormals(std::move(nor));
    mesh->SetUV(std::move(uv));
    mesh->SetColors(std::move(col));
    mesh->SetBoneWeights(std::move(idx), std::move(wgt));
    mesh->SetTriangles(std::move(tris));
    return mesh;
}

// Each call makes a new material, so recolouring one leaves the others alone. A failed creation is
// passed on as null.
MaterialPtr Lit(const Color& c) {
    auto m = Material::Create("lit");
    if (m) m->SetMainColor(c);
    return m;
}

// A white main colour leaves the tint neutral, so the colours baked in by MergeParts decide the
// look.
MaterialPtr VertexColourMaterial() { return Lit(Colors::kWhite); }

// The node stays at its parent's origin; callers move the returned node when they want it
// elsewhere.
Node* Visual(World& w, Node& parent, const std::string& name, MeshPtr mesh, const Color& color) {
    Node* n = w.CreateNode(name, &parent);
    n->AddComponent<MeshFilter>()->mesh = std::move(mesh);
    n->AddComponent<MeshRenderer>()->SetSharedMaterial(Lit(color));
    return n;
}

std::vector<BodyPart> ShirtParts(const Color& shirt, float inflate) {
    std::vector<BodyPart> parts;
    // Flattened front to back, then inflated: at 1.07 the torso radius of 0.33 becomes about 0.35
    // across and 0.29 in depth.
    const Vector3 torso = Vector3(1, 1, 0.82f) * inflate;
    parts.push_back({Primitives::Capsule(0.33f, 0.86f, 20, 6), At({0, 1.36f, 0}, Math::kIdentity, torso), shirt, kBoneSpine});
    parts.push_back({Primitives::Cylinder(0.35f, 0.12f, 20), At({0, 1.06f, 0}, Math::kIdentity, torso), Shade(shirt, 0.85f), kBoneSpine});
    for (int side : {-1, 1}) {
        const int bone = side < 0 ? kBoneLeftUpperArm : kBoneRightUpperArm;
        // The sleeve hangs a little outside and below the shoulder: for the left arm its centre is
        // (-0.32, 1.52, 0).
        parts.push_back({Primitives::Capsule(0.115f, 0.3f, 12, 4), At(BodyBoneRest(bone) + Vector3(0.02f * side, -0.08f, 0), Math::kIdentity, Vector3(inflate)),
                         shirt, bone});
    }
    return parts;
}

void AppendHat(std::vector<BodyPart>& parts, HatLook hat, const Color& c) {
    // Just under the crown of the head (the face sphere reaches 0.48 above the head bone).
    const Vector3 top = BodyBoneRest(kBoneHead) + Vector3(0, 0.42f, 0);
    // A negative red marks "no colour given" and selects the hat's own colour. A default argument
    // cannot refer to the local `c`, hence the marker value.
    auto add = [&](MeshPtr mesh, Vector3 at, Quaternion q = Math::kIdentity, Vector3 s = Vector3(1), Color colour = Color(-1, -1, -1, -1)) {
        parts.push_back({std::move(mesh), At(at, q, s), colour.r < 0 ? c : colour, kBoneHead});
    };
    switch (hat) {
        case HatLook::None: break;
        case HatLook::Cap:
            add(Primitives::Sphere(0.3f, 18, 10), top + Vector3(0, -0.04f, 0), Math::kIdentity, Vector3(1, 0.6f, 1));
            add(Primitives::Cylinder(0.22f, 0.03f, 18), top + Vector3(0, -0.08f, 0.24f), Math::kIdentity, Vector3(1, 1, 0.8f));
            break;
        case HatLook::Straw:
            add(Primitives::Cylinder(0.52f, 0.03f, 24), top + Vector3(0, -0.06f, 0));
            add(Primitives::Cylinder(0.26f, 0.2f, 18), top + Vector3(0, 0.04f, 0));
            add(Primitives::Cylinder(0.27f, 0.05f, 18), top + Vector3(0, -0.01f, 0), Math::kIdentity, Vector3(1), Colors::FromHex(0xc0392b));
            break;
        case HatLook::Ranger:
            add(Primitives::Cylinder(0.45f, 0.03f, 24), top + Vector3(0, -0.06f, 0));
            add(Primitives::Sphere(0.27f, 16, 10), top + Vector3(0, 0.02f, 0), Math::kIdentity, Vector3(1, 0.8f, 1));
            break;
        case HatLook::Beanie:
            add(Primitives::Sphere(0.3f, 18, 10), top + Vector3(0, -0.03f, 0), Math::kIdentity, Vector3(1, 0.75f, 1));
            add(Primitives::Sphere(0.08f, 10, 6), top + Vector3(0, 0.22f, 0), Math::kIdentity, Vector3(1), Colors::kWhite);
            break;
        case HatLook::Helmet:
            add(Primitives::Sphere(0.34f, 20, 12), top + Vector3(0, -0.2f, 0), Math::kIdentity, Vector3(1, 1, 1));
            break;
        case HatLook::Tall:
            add(Primitives::Cylinder(0.25f, 0.4f, 18), top + Vector3(0, 0.14f, 0));
            add(Primitives::Sphere(0.28f, 16, 8), top + Vector3(0, 0.36f, 0), Math::kIdentity, Vector3(1, 0.5f, 1));
            break;
        case HatLook::Crown:
            add(Primitives::Cylinder(0.25f, 0.14f, 18), top + Vector3(0, 0.0f, 0));
            for (int i = 0; i < 6; ++i)
                add(Primitives::Cone(0.06f, 0.16f, 8), top + Math::AngleAxis(60.0f * i, Math::kUp) * Vector3(0, 0.14f, 0.22f));
            break;
        case HatLook::Wizard:
            add(Primitives::Cylinder(0.45f, 0.03f, 24), top + Vector3(0, -0.06f, 0));
            // The tilt about the x axis leans the tip toward -z, the back of the head.
            add(Primitives::Cone(0.3f, 0.7f, 18), top + Vector3(0, 0.28f, -0.03f), Math::AngleAxis(-8, Math::kRight));
            break;
        case HatLook::Antenna:
            for (int side : {-1, 1}) {
                // The sign of the angle leans each stem outward. The right stem's upper end comes
                // to about (0.14, 0.25) from `top`, inside the ball placed at (0.15, 0.26).
                add(Primitives::Cylinder(0.02f, 0.3f, 6), top + Vector3(0.1f * side, 0.1f, 0), Math::AngleAxis(-15.0f * side, Math::kForward));
                add(Primitives::Sphere(0.06f, 10, 6), top + Vector3(0.15f * side, 0.26f, 0));
            }
            break;
        case HatLook::Ears:
            for (int side : {-1, 1})
                add(Primitives::Cone(0.11f, 0.22f, 8), top + Vector3(0.17f * side, 0.02f, 0), Math::AngleAxis(-18.0f * side, Math::kForward));
            break;
    }
}

void HidesCap::Show(bool shown) {
    // The outfit may sit under no character at all, and disabling may also happen while the
    // character is being destroyed; both cases leave the cap alone.
    CharacterControll* character = GetComponentInParent<CharacterControll>(true);
    if (!character || character->node().IsDestroyed()) return;
    // The last call wins, as nothing counts the outfits worn. When outfits are swapped, the old
    // one has to be disabled before the new one is enabled, or the cap shows through the new hat.
    if (Node* cap = character->node().Find("Hips/Spine/Head/Cap")) cap->SetActive(shown);
}

}  // namespace gr::content::player
