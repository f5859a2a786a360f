// The solid sides of the road of fields: hedges a little outside the fences of every sector and
// crossroad, a hedge across the start of the road, and the closures of a crossroad's side road,
// which the character cannot pass and traffic can (the world's traffic layer touches no other).
#include "content/grass/GrassContent.h"

#include "engine/physics/Collider.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "game/core/Layers.h"

#include <cmath>
#include <map>

namespace gr::content::grass {
void AddBox(Node& node, const Vector3& size, const Vector3& center, bool trigger);
namespace {

const Color kHedge = Colors::FromHex(0x2f8a3e);
const Color kHedgeLight = Colors::FromHex(0x3f9e4d);

struct Part {
    MeshPtr mesh;
    Matrix4 place{1};
    Color color;
};

// One mesh of several primitives, their colours as vertex colours (one draw for a whole hedge).
MeshPtr Merge(const std::vector<Part>& parts, const char* name) {
    std::vector<Vector3> pos, nor;
    std::vector<Vector2> uv;
    std::vector<Color> col;
    std::vector<std::uint32_t> tris;
    for (const Part& part : parts) {
        const Mesh& m = *part.mesh;
        const auto base = static_cast<std::uint32_t>(pos.size());
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(part.place)));
        for (int v = 0; v < m.VertexCount(); ++v) {
            pos.push_back(Vector3(part.place * Vector4(m.Vertices()[v], 1)));
            nor.push_back(v < static_cast<int>(m.Normals().size()) ? Math::SafeNormalize(normalMatrix * m.Normals()[v]) : Math::kUp);
            uv.push_back(v < static_cast<int>(m.UV().size()) ? m.UV()[v] : Vector2(0));
            col.push_back(part.color);
        }
        for (int s = 0; s < m.SubMeshCount(); ++s)
            for (std::uint32_t i : m.GetTriangles(s)) tris.push_back(base + i);
    }
    auto mesh = Mesh::Create(name);
    mesh->SetVertices(std::move(pos));
    mesh->SetNormals(std::move(nor));
    mesh->SetUV(std::move(uv));
    mesh->SetColors(std::move(col));
    mesh->SetTriangles(std::move(tris));
    return mesh;
}

// A clipped hedge along x from 0 to `length`: a low block with rounded bushes on top.
MeshPtr HedgeMesh(float length) {
    std::vector<Part> parts;
    parts.push_back({Primitives::Box(Vector3(length, kHedgeHeight * 0.7f, kHedgeDepth)),
                     glm::translate(Matrix4(1), Vector3(length / 2, kHedgeHeight * 0.35f, 0)), kHedge});
    const int bushes = std::max(1, static_cast<int>(std::round(length / 1.4f)));
    const MeshPtr bush = Primitives::Sphere(0.5f, 14, 8);
    for (int i = 0; i < bushes; ++i) {
        const float x = (i + 0.5f) * length / bushes;
        const float size = kHedgeDepth * (i % 2 == 0 ? 1.05f : 0.95f);
        Matrix4 place = glm::translate(Matrix4(1), Vector3(x, kHedgeHeight * 0.72f, 0));
        place = glm::scale(place, Vector3(length / bushes * 1.25f, size * 0.75f, size));
        parts.push_back({bush, place, i % 2 == 0 ? kHedgeLight : kHedge});
    }
    MeshPtr hedge = Merge(parts, "Hedge");
    // Only drawn: nothing reads a hedge's vertices after upload.
    hedge->ReleaseCpuCopyAfterUpload();
    return hedge;
}

// Hedges of one length are one mesh: every sector's sides share theirs while any is alive.
MeshPtr SharedHedgeMesh(float length) {
    static std::map<float, std::weak_ptr<Mesh>> made;
    auto& slot = made[length];
    MeshPtr mesh = slot.lock();
    if (!mesh) {
        mesh = HedgeMesh(length);
        slot = mesh;
    }
    return mesh;
}

}  // namespace

Node* AddHedge(Node& parent, const std::string& name, const Vector3& start, float length, float turn) {
    World& world = parent.GetWorld();
    Node* hedge = world.CreateNode(name, &parent);
    hedge->SetLocalPosition(start);
    hedge->SetLocalEulerAngles(Vector3(0, turn, 0));
    hedge->AddComponent<MeshFilter>()->SetMesh(SharedHedgeMesh(length));
    hedge->AddComponent<MeshRenderer>()->SetSharedMaterial(Materials(world).hedge);
    // A little higher than it looks, so that nothing steps over it.
    AddBox(*hedge, Vector3(length, 2.0f, kHedgeDepth), Vector3(length / 2, 1.0f, 0), false);
    return hedge;
}

void AddRoadSides(Node& root, float length) {
    Node* sides = root.GetWorld().CreateNode("Sides", &root);
    AddHedge(*sides, "HedgeFar", Vector3(0, 0, kRoadFarSideZ), length);
    AddHedge(*sides, "HedgeNear", Vector3(0, 0, kRoadNearSideZ), length);
}

void AddCrossroadSides(Node& root, float sideRoadStart, float sideRoadEnd, const GrassMaterials& m) {
    World& world = root.GetWorld();
    Node* sides = world.CreateNode("Sides", &root);
    for (float z : {kRoadFarSideZ, kRoadNearSideZ}) {
        const char* tag = z > 0 ? "Far" : "Near";
        AddHedge(*sides, std::string("HedgeBefore") + tag, Vector3(0, 0, z), sideRoadStart);
        AddHedge(*sides, std::string("HedgeAfter") + tag, Vector3(sideRoadEnd, 0, z), kCrossroadLength - sideRoadEnd);

        // Across the side road: a striped barrier on two posts. Its collider is on the closure
        // layer, which stops the character and lets traffic through.
        const float width = sideRoadEnd - sideRoadStart;
        Node* closure = world.CreateNode(std::string("SideRoadClosure") + tag, sides);
        closure->SetLayer(Layers::kRoadClosure);
        closure->SetLocalPosition(Vector3(sideRoadStart + width / 2, 0, z));
        AddBox(*closure, Vector3(width, 2.0f, kHedgeDepth), Vector3(0, 1.0f, 0), false);
        for (float x : {-width / 2 + 0.2f, width / 2 - 0.2f}) {
            Node* post = world.CreateNode("Post", closure);
            post->SetLocalPosition(Vector3(x, 0.55f, 0));
            post->AddComponent<MeshFilter>()->SetMesh(Primitives::Box(Vector3(0.25f, 1.1f, 0.25f)));
            post->AddComponent<MeshRenderer>()->SetSharedMaterial(m.stone);
        }
        // The boom is a node of its own, so that a crossing car can lift it.
        Node* boom = world.CreateNode("Boom", closure);
        boom->SetLocalPosition(Vector3(0, 0.85f, 0));
        const int stripes = 7;
        const float stripe = (width - 0.4f) / stripes;
        for (int i = 0; i < stripes; ++i) {
            Node* s = world.CreateNode("Stripe", boom);
            s->SetLocalPosition(Vector3(-width / 2 + 0.2f + (i + 0.5f) * stripe, 0, 0));
            s->AddComponent<MeshFilter>()->SetMesh(Primitives::Box(Vector3(stripe, 0.3f, 0.16f)));
            s->AddComponent<MeshRenderer>()->SetSharedMaterial(i % 2 == 0 ? m.warning : m.stone);
        }
    }
}

Node* AddRoadStart(World& world) {
    // The entry of the run's first field stands at the road's origin; the hedge just behind it
    // shows where the road begins.
    Node* start = world.CreateNode("RoadStart");
    AddHedge(*start, "Hedge", Vector3(-kHedgeDepth / 2 - 0.3f, 0, kRoadNearSideZ - kHedgeDepth / 2), kRoadFarSideZ - kRoadNearSideZ + kHedgeDepth, -90);
    return start;
}

}  // namespace gr::content::grass
