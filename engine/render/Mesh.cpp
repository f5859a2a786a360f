/*
 * Replaces vertex and index data as whole arrays, keeps the bounds in step with the positions and
 * raises the version when arrays change. Vertices must go in before triangles, because
 * SetTriangles checks its indices against the current vertex count.
 */
#include "engine/render/Mesh.h"

namespace gr {

void Mesh::SetVertices(std::vector<Vector3>&& v) {
    _positions = std::move(v);
    RecalculateBounds();
    Touch();
}

void Mesh::SetVertices(const std::vector<Vector3>& v) {
    CopyGrowing(_positions, v);
    RecalculateBounds();
    Touch();
}

void Mesh::SetBoneWeights(std::vector<Vector4> indices, std::vector<Vector4> weights) {
    _boneIndices = std::move(indices);
    _boneWeights = std::move(weights);
    Touch();
}

void Mesh::SetBlendShape(std::string shapeName, std::vector<Vector3> deltaPositions, std::vector<Vector3> deltaNormals) {
    _blendName = std::move(shapeName);
    _blendDeltas = std::move(deltaPositions);
    _blendNormalDeltas = std::move(deltaNormals);
    Touch();
}

// Lists past the new count are dropped and added ones start empty; a count of 0 or less still
// leaves one.
void Mesh::SetSubMeshCount(int count) {
    _subMeshes.resize(static_cast<std::size_t>(count < 1 ? 1 : count));
    Touch();
}

bool Mesh::SetTriangles(const std::vector<std::uint32_t>& indices, int subMesh) {
    if (subMesh < 0) return false;
    const auto n = static_cast<std::uint32_t>(_positions.size());
    // All indices are checked before the first write, so a refusal leaves the mesh as it was. With
    // 4 vertices, {0, 1, 4} is refused.
    for (auto i : indices)
        if (i >= n) return false;
    // Gaps become empty lists: setting sub-mesh 3 on a mesh with one list makes four, with 1 and 2
    // empty.
    if (subMesh >= SubMeshCount()) _subMeshes.resize(subMesh + 1);
    CopyGrowing(_subMeshes[subMesh], indices);
    Touch();
    return true;
}

bool Mesh::SetTriangles(std::vector<std::uint32_t>&& indices, int subMesh) {
    if (subMesh < 0) return false;
    const auto n = static_cast<std::uint32_t>(_positions.size());
    for (auto i : indices)
        if (i >= n) return false;
    if (subMesh >= SubMeshCount()) _subMeshes.resize(subMesh + 1);
    _subMeshes[subMesh] = std::move(indices);
    Touch();
    return true;
}

const std::vector<std::uint32_t>& Mesh::GetTriangles(int subMesh) const {
    static const std::vector<std::uint32_t> kNone;
    return subMesh >= 0 && subMesh < SubMeshCount() ? _subMeshes[subMesh] : kNone;
}

int Mesh::TriangleCount() const {
    std::size_t n = 0;
    for (auto& s : _subMeshes) n += s.size() / 3;
    return static_cast<int>(n);
}

void Mesh::RecalculateBounds() {
    if (_positions.empty()) {
        _bounds = {};
        return;
    }
    // Starting from the first vertex, not from zero, keeps the origin out of the box when the mesh
    // lies elsewhere.
    Vector3 mn = _positions[0], mx = _positions[0];
    for (auto& p : _positions) {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    _bounds = Bounds::FromMinMax(mn, mx);
}

// Stored indices are used unchecked here, so after shrinking the vertex array, set new triangles
// first.
void Mesh::RecalculateNormals() {
    std::vector<Vector3> n(_positions.size(), Vector3(0));
    for (auto& s : _subMeshes)
        for (std::size_t i = 0; i + 2 < s.size(); i += 3) {
            const Vector3 &a = _positions[s[i]], &b = _positions[s[i + 1]], &c = _positions[s[i + 2]];
            // Clockwise front faces in a left-handed world: (b - a) x (c - a) points outward.
            const Vector3 f = glm::cross(b - a, c - a);
            // The cross product is twice as long as the triangle's area, so the unscaled sum gives
            // an area of 3 three times the weight of an area of 1.
            n[s[i]] += f;
            n[s[i + 1]] += f;
            n[s[i + 2]] += f;
        }
    for (auto& v : n) v = Math::SafeNormalize(v);
    _normals = std::move(n);
    Touch();
}

void Mesh::Clear() {
    _positions.clear();
    _normals.clear();
    _colors.clear();
    _uv.clear();
    _uv2.clear();
    _boneIndices.clear();
    _boneWeights.clear();
    _blendDeltas.clear();
    _blendNormalDeltas.clear();
    _subMeshes.assign(1, {});
    _bounds = {};
    Touch();
}

}  // namespace gr
