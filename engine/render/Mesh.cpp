/*
 * Holds a mesh's arrays in one of three states: present, deferred (a stored function fills them
 * when first needed) or released (freed, with counts and bounds kept). Array setters run a pending
 * maker first, then store their data and call Touch, which ends the released state and bumps the
 * version a backend compares with its upload. After an upload, DropCpuCopy frees the arrays, and
 * ReleaseGpuCopy can turn a drawn mesh back into a deferred one while its maker is still held.
 */
#include "engine/render/Mesh.h"

#include "engine/render/Graphics.h"

namespace gr {

void Mesh::Touch() {
    if (_released) {
        // An array set on a released mesh: the others are gone, so it is rebuilt from here on.
        _released = false;
        _heldVertices = _heldTriangles = 0;
    }
    if (!_making) _maker = nullptr;  // changed by hand: the maker no longer makes this mesh
    ++_version;
}

void Mesh::SetDeferred(std::function<void(Mesh&)> make, int vertexCount, int triangleCount, const Bounds& bounds) {
    // Must come first: Clear wipes the maker, counts and bounds set below, and its Touch bumps the
    // version.
    Clear();
    _maker = make;
    _deferred = std::move(make);
    _heldVertices = vertexCount;
    _heldTriangles = triangleCount;
    _bounds = bounds;
}

void Mesh::MakeDeferred() const {
    // Moved out before the call, so setters used inside the maker find nothing pending and do not
    // start it again.
    auto make = std::move(_deferred);
    _deferred = nullptr;
    Mesh& self = const_cast<Mesh&>(*this);
    const std::uint64_t version = _version;
    self._heldVertices = self._heldTriangles = 0;
    // Keeps Touch from dropping _maker while the maker's own setters run.
    self._making = true;
    make(self);
    self._making = false;
    self._version = version;
}

void Mesh::ReleaseCpuCopyAfterUpload() {
    _releaseAfterUpload = true;
    if (!Graphics::Backend().IsGpu()) {
        DropCpuCopy();
        _maker = nullptr;  // nothing will ever draw it
    }
}

// The arrays a mesh is drawn from; the bone and blend arrays are not among them (a skinned or
// blended mesh's CPU work reads those without making the mesh first).
void Mesh::FreeDrawArrays() {
    std::vector<Vector3>().swap(_positions);
    std::vector<Vector3>().swap(_normals);
    std::vector<Color>().swap(_colors);
    std::vector<Vector2>().swap(_uv);
    std::vector<Vector2>().swap(_uv2);
    for (auto& s : _subMeshes) std::vector<std::uint32_t>().swap(s);
}

bool Mesh::ReleaseGpuCopy() {
    if (!_maker || !gpu.data || _deferred) return false;
    // Counts are read before the arrays go, since VertexCount and TriangleCount may compute them
    // from those arrays.
    const int vertices = VertexCount(), triangles = TriangleCount();
    gpu.Reset();
    FreeDrawArrays();
    _released = false;
    // A copy, so the mesh can go through this cycle repeatedly.
    _deferred = _maker;
    _heldVertices = vertices;
    _heldTriangles = triangles;
    return true;
}

void Mesh::DropCpuCopy() {
    // Dynamic meshes keep their arrays even if release was requested.
    if (!_releaseAfterUpload || _released || _dynamic) return;
    const int vertices = VertexCount(), triangles = TriangleCount();
    _deferred = nullptr;
    FreeDrawArrays();
    std::vector<Vector4>().swap(_boneIndices);
    std::vector<Vector4>().swap(_boneWeights);
    std::vector<Vector3>().swap(_blendDeltas);
    std::vector<Vector3>().swap(_blendNormalDeltas);
    _released = true;
    _heldVertices = vertices;
    _heldTriangles = triangles;
}

// Counts capacity rather than size, because cleared vectors keep their storage. A deferred mesh is
// not built just to be measured.
std::size_t Mesh::CpuBytes() const {
    std::size_t n = _positions.capacity() * sizeof(Vector3) + _normals.capacity() * sizeof(Vector3) +
                    _colors.capacity() * sizeof(Color) + (_uv.capacity() + _uv2.capacity()) * sizeof(Vector2) +
                    (_boneIndices.capacity() + _boneWeights.capacity()) * sizeof(Vector4) +
                    (_blendDeltas.capacity() + _blendNormalDeltas.capacity()) * sizeof(Vector3);
    for (auto& s : _subMeshes) n += s.capacity() * sizeof(std::uint32_t);
    return n;
}

void Mesh::SetVertices(std::vector<Vector3>&& v) {
    // A pending maker has to run before the change; run later, it could overwrite the new
    // vertices.
    Make();
    _positions = std::move(v);
    // Before RecalculateBounds, which returns early while the mesh is still marked released.
    Touch();
    RecalculateBounds();
}

void Mesh::SetVertices(const std::vector<Vector3>& v) {
    Make();
    CopyGrowing(_positions, v);
    Touch();
    RecalculateBounds();
}

void Mesh::SetBoneWeights(std::vector<Vector4> indices, std::vector<Vector4> weights) {
    Make();
    _boneIndices = std::move(indices);
    _boneWeights = std::move(weights);
    Touch();
}

void Mesh::SetBlendShape(std::string shapeName, std::vector<Vector3> deltaPositions, std::vector<Vector3> deltaNormals) {
    Make();
    _blendName = std::move(shapeName);
    _blendDeltas = std::move(deltaPositions);
    _blendNormalDeltas = std::move(deltaNormals);
    Touch();
}

void Mesh::SetSubMeshCount(int count) {
    Make();
    _subMeshes.resize(static_cast<std::size_t>(count < 1 ? 1 : count));
    Touch();
}

bool Mesh::SetTriangles(const std::vector<std::uint32_t>& indices, int subMesh) {
    Make();
    if (subMesh < 0) return false;
    // Vertices must be set before triangles: with 4 vertices, indices 0 to 3 pass and 4 refuses
    // the whole list before anything is stored.
    const auto n = static_cast<std::uint32_t>(_positions.size());
    for (auto i : indices)
        if (i >= n) return false;
    if (subMesh >= SubMeshCount()) _subMeshes.resize(subMesh + 1);
    CopyGrowing(_subMeshes[subMesh], indices);
    Touch();
    return true;
}

bool Mesh::SetTriangles(std::vector<std::uint32_t>&& indices, int subMesh) {
    Make();
    if (subMesh < 0) return false;
    const auto n = static_cast<std::uint32_t>(_positions.size());
    for (auto i : indices)
        if (i >= n) return false;
    // Skipped sub-meshes become empty lists: setting index 2 on a mesh with one sub-mesh leaves
    // three.
    if (subMesh >= SubMeshCount()) _subMeshes.resize(subMesh + 1);
    _subMeshes[subMesh] = std::move(indices);
    Touch();
    return true;
}

const std::vector<std::uint32_t>& Mesh::GetTriangles(int subMesh) const {
    Make();
    static const std::vector<std::uint32_t> kNone;
    return subMesh >= 0 && subMesh < SubMeshCount() ? _subMeshes[subMesh] : kNone;
}

int Mesh::TriangleCount() const {
    if (HoldsCounts()) return _heldTriangles;
    std::size_t n = 0;
    // Divided per sub-mesh, so leftovers never combine: lists of 7 and 5 indices give 2 + 1 = 3
    // triangles, not 4.
    for (auto& s : _subMeshes) n += s.size() / 3;
    return static_cast<int>(n);
}

void Mesh::RecalculateBounds() {
    Make();
    if (_released) return;  // the bounds were kept when the arrays went
    if (_positions.empty()) {
        _bounds = {};
        return;
    }
    Vector3 mn = _positions[0], mx = _positions[0];
    for (auto& p : _positions) {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    _bounds = Bounds::FromMinMax(mn, mx);
}

// Each cross product is twice its triangle's area long, so summing them unnormalised at shared
// vertices lets larger triangles weigh more. For a (0,0,0), b (0,0,1), c (1,0,0) it is (0,1,0),
// facing up. One or two trailing indices are ignored.
void Mesh::RecalculateNormals() {
    Make();
    std::vector<Vector3> n(_positions.size(), Vector3(0));
    for (auto& s : _subMeshes)
        for (std::size_t i = 0; i + 2 < s.size(); i += 3) {
            const Vector3 &a = _positions[s[i]], &b = _positions[s[i + 1]], &c = _positions[s[i + 2]];
            // Clockwise front faces in a left-handed world: (b - a) x (c - a) points outward.
            const Vector3 f = glm::cross(b - a, c - a);
            n[s[i]] += f;
            n[s[i + 1]] += f;
            n[s[i + 2]] += f;
        }
    for (auto& v : n) v = Math::SafeNormalize(v);
    _normals = std::move(n);
    Touch();
}

// Drops a pending maker without running it. The vertex arrays keep their capacity for refilling,
// one empty sub-mesh remains, and the dynamic and release-after-upload flags stay as set.
void Mesh::Clear() {
    _deferred = nullptr;
    _maker = nullptr;
    _heldVertices = _heldTriangles = 0;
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
