/*
 * Supplies what drawing a component takes: a mesh, a matrix, materials and bounds. Enabling a
 * renderer enters it in the RenderSystem's list and disabling takes it out. DrawMesh, DrawMatrix
 * and BoneMatrices work from the nodes' state at the time of the call, so a moved node needs no
 * notification. Materials sit in _materials with a parallel _ownCopy flag per slot, and the two
 * must keep the same length. Rigid renderers get world bounds by transforming local ones with
 * DrawMatrix, while a skinned one bakes its vertices on the CPU.
 */
#include "engine/render/Renderer.h"

#include "engine/render/Primitives.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Node.h"

namespace gr {

// --- Renderer -------------------------------------------------------------------------------

void Renderer::SetSharedMaterial(MaterialPtr m) {
    if (_materials.empty()) {
        _materials.push_back(std::move(m));
        _ownCopy.push_back(false);
    } else {
        // Only slot 0 changes; materials of further sub-meshes stay. Clearing the flag matters: if
        // it stayed true, GetMaterial would hand out the newly given shared material as if it were
        // a private copy, and edits would reach its other users.
        _materials[0] = std::move(m);
        _ownCopy[0] = false;
    }
}

MaterialPtr Renderer::GetMaterial() {
    if (_materials.empty() || !_materials[0]) return nullptr;
    // The clone replaces the shared material in the slot, so GetSharedMaterial returns the clone
    // from here on too. If A and B share M, A's first call gives A a copy while B keeps M.
    if (!_ownCopy[0]) {
        _materials[0] = _materials[0]->Clone();
        _materials[0]->name += " (Instance)";
        _ownCopy[0] = true;
    }
    return _materials[0];
}

void Renderer::SetSharedMaterials(std::vector<MaterialPtr> m) {
    _materials = std::move(m);
    _ownCopy.assign(_materials.size(), false);
}

// Clones the slots that are still shared and skips null ones. The returned vector is a copy, so
// replacing its elements does not change the renderer, but editing the materials it points to
// does.
std::vector<MaterialPtr> Renderer::GetMaterials() {
    for (std::size_t i = 0; i < _materials.size(); ++i)
        if (_materials[i] && !_ownCopy[i]) {
            _materials[i] = _materials[i]->Clone();
            _materials[i]->name += " (Instance)";
            _ownCopy[i] = true;
        }
    return _materials;
}

int Renderer::Layer() const { return GetNode()->Layer(); }

Matrix4 Renderer::DrawMatrix() const { return GetNode()->LocalToWorld(); }

// DrawMatrix is virtual, so a subclass that places its mesh differently gets matching bounds
// without overriding this.
Bounds Renderer::GetBounds() const { return LocalBounds().Transformed(DrawMatrix()); }

void Renderer::OnEnable() { GetWorld().System<RenderSystem>().Add(this); }
void Renderer::OnDisable() {
    // GetSystem can return null, and then there is no list to leave.
    if (auto* rs = GetWorld().GetSystem<RenderSystem>()) rs->Remove(this);
}

// --- MeshRenderer ---------------------------------------------------------------------------

const Mesh* MeshRenderer::DrawMesh() const {
    // The filter is looked up on each call, so a mesh assigned to it later is picked up. With no
    // filter or no mesh the result is null, and LocalBounds falls back to a default Bounds.
    auto* f = GetComponent<MeshFilter>();
    return f ? f->mesh.get() : nullptr;
}

Bounds MeshRenderer::LocalBounds() const {
    const Mesh* m = DrawMesh();
    return m ? m->GetBounds() : Bounds();
}

// --- SkinnedMeshRenderer --------------------------------------------------------------------

void SkinnedMeshRenderer::SetBones(std::vector<Ref<Node>> bones) {
    _bones = std::move(bones);
    _bindPoses.clear();
    // Right after binding, a bone's LocalToWorld times this pose is the identity, so mesh vertices
    // count as world positions at bind time. A bone bound at x = 2 and moved to x = 5 yields a
    // shift of 3, taking a vertex from 2.5 to 5.5. A null bone gets the identity to keep the
    // indices aligned.
    for (auto& b : _bones) _bindPoses.push_back(b ? b->WorldToLocal() : Matrix4(1.0f));
}

void SkinnedMeshRenderer::ShareBones(const SkinnedMeshRenderer& other) {
    // The bone references and poses are copied: both renderers follow the same nodes, but a later
    // SetBones on the other one is not seen here.
    _bones = other._bones;
    _bindPoses = other._bindPoses;
}

const std::vector<Matrix4>* SkinnedMeshRenderer::BoneMatrices() const {
    // The result lives in a member that the next call overwrites. Without bones it is an empty
    // vector, not nullptr, so callers have to test for both.
    _boneMatrices.resize(_bones.size());
    for (std::size_t i = 0; i < _bones.size(); ++i) {
        // A destroyed bone holds the vertices where they were bound.
        _boneMatrices[i] = _bones[i] ? _bones[i]->LocalToWorld() * _bindPoses[i] : Matrix4(1.0f);
    }
    return &_boneMatrices;
}

std::vector<Vector3> SkinnedMeshRenderer::BakeVertices() const {
    std::vector<Vector3> out;
    BakeVertices(out);
    return out;
}

void SkinnedMeshRenderer::BakeVertices(std::vector<Vector3>& out) const {
    out.clear();
    if (!mesh) return;
    const auto& pos = mesh->Vertices();
    const auto& idx = mesh->BoneIndices();
    const auto& w = mesh->BoneWeights();
    const auto& delta = mesh->BlendShapeDeltas();
    const auto* bones = BoneMatrices();
    out.resize(pos.size());
    for (std::size_t v = 0; v < pos.size(); ++v) {
        Vector3 p = pos[v];
        // The blend shape is applied before skinning, so the offset turns with the bones. Vertices
        // beyond the end of the deltas stay unblended.
        if (v < delta.size()) p += delta[v] * _blendWeight;
        // Without bones, or for a vertex without bone indices, the node's own matrix places the
        // vertex.
        if (bones->empty() || v >= idx.size()) {
            out[v] = Vector3(GetNode()->LocalToWorld() * Vector4(p, 1));
            continue;
        }
        Vector4 acc(0);
        for (int k = 0; k < 4; ++k) {
            const int b = static_cast<int>(idx[v][k]);
            // Unused influences and indices outside the bone list add nothing. The remaining
            // weights are not renormalised: 0.75 on a bone shifted by 4 and 0.25 on an unmoved one
            // shift the vertex by 3.
            if (w[v][k] <= 0 || b < 0 || b >= static_cast<int>(bones->size())) continue;
            acc += w[v][k] * ((*bones)[b] * Vector4(p, 1));
        }
        out[v] = Vector3(acc);
    }
}

Bounds SkinnedMeshRenderer::LocalBounds() const { return mesh ? mesh->GetBounds() : Bounds(); }

Bounds SkinnedMeshRenderer::GetBounds() const {
    auto& v = _bakedScratch;
    BakeVertices(v);
    if (v.empty()) return Bounds(GetNode()->Position(), Vector3(0));
    // The box starts at the first vertex rather than at a default Bounds, which could pull the
    // origin into it.
    Bounds b(v[0], Vector3(0));
    for (auto& p : v) b.Encapsulate(p);
    return b;
}

// --- SpriteRenderer -------------------------------------------------------------------------

SpriteRenderer::SpriteRenderer() : _mesh(Mesh::Create("Sprite")) {}

void SpriteRenderer::Awake() {
    if (_materials.empty()) SetSharedMaterial(Material::Create("sprite"));
}

Bounds SpriteRenderer::LocalBounds() const {
    // The pivot is a fraction of the size: size (2, 1) with pivot (0.5, 0) spans x from -1 to 1
    // and y from 0 to 1. The small z range keeps the flat quad's box from having zero thickness.
    const Vector2 mn = -pivot * size;
    return Bounds::FromMinMax(Vector3(mn, -0.01f), Vector3(mn + size, 0.01f));
}

void SpriteRenderer::PrepareDraw() {
    if (_builtColor == color && _builtSize == size && _builtPivot == pivot && _builtFlip == flipX) return;
    _builtColor = color;
    _builtSize = size;
    _builtPivot = pivot;
    _builtFlip = flipX;
    const Vector2 mn = -pivot * size, mx = mn + size;
    const float u0 = flipX ? 1.0f : 0.0f, u1 = 1.0f - u0;
    // Corners run bottom left, top left, top right, bottom right. The UV, colour and normal arrays
    // follow the same order, and the triangle indices wind clockwise seen from -z, so a change of
    // order must be made in all of them.
    _mesh->SetVertices({{mn.x, mn.y, 0}, {mn.x, mx.y, 0}, {mx.x, mx.y, 0}, {mx.x, mn.y, 0}});
    _mesh->SetUV({{u0, 0}, {u0, 1}, {u1, 1}, {u1, 0}});
    // Billboards move corners in the shader: uv2 carries the corner offset.
    _mesh->SetUV2({{mn.x, mn.y}, {mn.x, mx.y}, {mx.x, mx.y}, {mx.x, mn.y}});
    _mesh->SetColors({color, color, color, color});
    _mesh->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    _mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    if (auto m = GetSharedMaterial()) {
        if (sprite && m->GetMainTexture() != sprite) m->SetMainTexture(sprite);
        if (m->GetFloat("_Billboard") != (billboard ? 1.0f : 0.0f)) m->SetFloat("_Billboard", billboard ? 1.0f : 0.0f);
    }
}

// --- BlobShadow -----------------------------------------------------------------------------

namespace {
MeshPtr BlobMesh() {
    // Built on the first call and then shared by the blob shadows; size and position come from
    // DrawMatrix.
    static MeshPtr mesh = [] {
        // A disc whose rim fades out: centre vertex opaque, rim transparent (vertex alpha).
        auto m = Mesh::Create("BlobShadow");
        const int n = 24;
        std::vector<Vector3> v{{0, 0, 0}};
        std::vector<Color> c{{0, 0, 0, 1}};
        std::vector<Vector3> nrm{{0, 1, 0}};
        std::vector<Vector2> uv{{0.5f, 0.5f}};
        for (int ring = 1; ring <= 2; ++ring) {
            const float r = ring == 1 ? 0.55f : 1.0f;
            const float a = ring == 1 ? 0.75f : 0.0f;
            for (int i = 0; i < n; ++i) {
                const float t = i * 2.0f * Math::kPi / n;
                v.push_back({std::sin(t) * r, 0, std::cos(t) * r});
                c.push_back({0, 0, 0, a});
                nrm.push_back({0, 1, 0});
                uv.push_back({0.5f + 0.5f * std::sin(t) * r, 0.5f + 0.5f * std::cos(t) * r});
            }
        }
        std::vector<std::uint32_t> tri;
        for (int i = 0; i < n; ++i) {
            // Vertex 0 is the centre, 1 to 24 the inner ring and 25 to 48 the rim. The modulo
            // closes the circle: at i = 23, a is 24 and b is 1, with 48 and 25 on the rim.
            const std::uint32_t a = 1 + i, b = 1 + (i + 1) % n;
            tri.insert(tri.end(), {0, a, b});  // clockwise seen from above
            const std::uint32_t oa = a + n, ob = b + n;
            tri.insert(tri.end(), {a, oa, ob, a, ob, b});
        }
        m->SetVertices(v);
        m->SetColors(c);
        m->SetNormals(nrm);
        m->SetUV(uv);
        m->SetTriangles(tri);
        return m;
    }();
    return mesh;
}
}  // namespace

void BlobShadow::Awake() {
    if (_materials.empty()) SetSharedMaterial(Material::Create("shadow_blob"));
}

const Mesh* BlobShadow::DrawMesh() const { return BlobMesh().get(); }

Matrix4 BlobShadow::DrawMatrix() const {
    const Vector3 p = GetNode()->Position();
    const Vector3 s = GetNode()->LossyScale();
    // The disc stays round under uneven scale by taking the larger horizontal axis, and abs copes
    // with mirrored nodes. Radius 0.6 with scale (2, 5, -3) gives 1.8. Node rotation and height
    // are left out, so the disc lies flat.
    const float r = radius * std::max(std::abs(s.x), std::abs(s.z));
    Matrix4 m = glm::translate(Matrix4(1.0f), Vector3(p.x, groundHeight, p.z));
    return glm::scale(m, Vector3(r, 1, r));
}

Bounds BlobShadow::LocalBounds() const { return BlobMesh()->GetBounds(); }
Bounds BlobShadow::GetBounds() const { return LocalBounds().Transformed(DrawMatrix()); }

}  // namespace gr
