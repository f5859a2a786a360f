#pragma once
// Mesh: vertex arrays (positions, normals, colours, two uv sets, bone indices and weights, one
// blend shape), 32-bit triangle lists per sub-mesh, and bounds. Arrays that are set must have
// one entry per vertex; an empty array means "not present". Any change bumps the version, and
// the backend uploads again before the next draw (mark meshes changed every frame dynamic).
#include "engine/core/Geometry.h"
#include "engine/render/Color.h"
#include "engine/render/GpuResource.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gr {

class Mesh {
public:
    std::string name;

    static std::shared_ptr<Mesh> Create(std::string name = "Mesh") {
        auto m = std::make_shared<Mesh>();
        m->name = std::move(name);
        return m;
    }

    int VertexCount() const { return HoldsCounts() ? _heldVertices : static_cast<int>(_positions.size()); }
    const std::vector<Vector3>& Vertices() const { Make(); return _positions; }
    const std::vector<Vector3>& Normals() const { Make(); return _normals; }
    const std::vector<Color>& Colors() const { Make(); return _colors; }
    const std::vector<Vector2>& UV() const { Make(); return _uv; }
    const std::vector<Vector2>& UV2() const { Make(); return _uv2; }
    const std::vector<Vector4>& BoneIndices() const { Make(); return _boneIndices; }  // as floats 0..N-1
    const std::vector<Vector4>& BoneWeights() const { Make(); return _boneWeights; }

    // Setting the vertices recalculates the bounds; the other arrays must match their count.
    // Each setter moves from an rvalue or copies into the mesh's existing storage.
    void SetVertices(std::vector<Vector3>&& v);
    void SetVertices(const std::vector<Vector3>& v);
    void SetNormals(std::vector<Vector3>&& n) { Make(); _normals = std::move(n); Touch(); }
    void SetNormals(const std::vector<Vector3>& n) { Make(); CopyGrowing(_normals, n); Touch(); }
    void SetColors(std::vector<Color>&& c) { Make(); _colors = std::move(c); Touch(); }
    void SetColors(const std::vector<Color>& c) { Make(); CopyGrowing(_colors, c); Touch(); }
    void SetUV(std::vector<Vector2>&& uv) { Make(); _uv = std::move(uv); Touch(); }
    void SetUV(const std::vector<Vector2>& uv) { Make(); CopyGrowing(_uv, uv); Touch(); }
    void SetUV2(std::vector<Vector2>&& uv) { Make(); _uv2 = std::move(uv); Touch(); }
    void SetUV2(const std::vector<Vector2>& uv) { Make(); CopyGrowing(_uv2, uv); Touch(); }
    // Up to four bones per vertex; weights of a vertex should sum to 1.
    void SetBoneWeights(std::vector<Vector4> indices, std::vector<Vector4> weights);
    // One blend shape: per-vertex position (and optional normal) deltas at weight 1.
    void SetBlendShape(std::string shapeName, std::vector<Vector3> deltaPositions, std::vector<Vector3> deltaNormals = {});
    bool HasBlendShape() const { return !_blendDeltas.empty(); }
    const std::string& BlendShapeName() const { return _blendName; }
    const std::vector<Vector3>& BlendShapeDeltas() const { Make(); return _blendDeltas; }
    const std::vector<Vector3>& BlendShapeNormalDeltas() const { Make(); return _blendNormalDeltas; }

    int SubMeshCount() const { return static_cast<int>(_subMeshes.size()); }
    void SetSubMeshCount(int count);
    // Triangles (three indices each) of a sub-mesh; indices past the vertex count are refused
    // (false, nothing changed).
    bool SetTriangles(std::vector<std::uint32_t>&& indices, int subMesh = 0);
    bool SetTriangles(const std::vector<std::uint32_t>& indices, int subMesh = 0);
    const std::vector<std::uint32_t>& GetTriangles(int subMesh = 0) const;
    int TriangleCount() const;  // over all sub-meshes

    // Bounds of the vertices (local space); recalculated by SetVertices.
    const Bounds& GetBounds() const { return _bounds; }
    void SetBounds(const Bounds& b) { _bounds = b; }
    void RecalculateBounds();
    // Smooth normals from the triangles (area weighted).
    void RecalculateNormals();
    void Clear();
    // A hint that the mesh changes every frame (the GL backend streams it).
    void MarkDynamic() { _dynamic = true; }
    bool IsDynamic() const { return _dynamic; }

    // For a mesh that only feeds drawing: once the backend holds its own copy, the arrays are
    // freed (the null backend draws nothing and holds none, so there they go at once). Counts,
    // bounds and the sub-mesh count stay; reading the arrays then gives empty ones. Setting an
    // array again makes the mesh whole and readable until its next upload.
    void ReleaseCpuCopyAfterUpload();
    // A mesh whose arrays `make` fills when first needed (an array read, a change, a backend's
    // upload); until then it reports these counts and bounds, which must be those of what `make`
    // makes. For meshes that may never be drawn, such as a far field's detailed grass. Making
    // the arrays does not change the version: the mesh is what it said it was.
    void SetDeferred(std::function<void(Mesh&)> make, int vertexCount, int triangleCount, const Bounds& bounds);
    bool IsDeferred() const { return static_cast<bool>(_deferred); }
    // A deferred mesh that was drawn can go back to being deferred: the backend's copy is freed
    // and it is made again when next drawn (a field's detailed grass once the field is left).
    // False, and nothing done, for a mesh with no GPU copy or not made by SetDeferred (or
    // changed since); on the null backend the maker goes with the arrays.
    bool ReleaseGpuCopy();
    bool ReleasesCpuCopy() const { return _releaseAfterUpload; }
    // True for a mesh made by SetDeferred and unchanged since: ReleaseGpuCopy can make it again.
    bool CanMakeAgain() const { return static_cast<bool>(_maker); }
    // True while the arrays are gone (see ReleaseCpuCopyAfterUpload).
    bool IsCpuCopyReleased() const { return _released; }
    // Backends only: frees the arrays of a mesh that asked for it, right after uploading them.
    // The version does not change: the uploaded copy is still this mesh.
    void DropCpuCopy();
    // Bytes held by the arrays on the CPU (capacity), for memory reports.
    std::size_t CpuBytes() const;

    std::uint64_t Version() const { return _version; }
    mutable GpuSlot gpu;

private:
    void FreeDrawArrays();
    // A copy into storage that grows by doubling: a mesh rebuilt every frame with a slowly
    // rising count (particles) stops allocating after a few growths instead of on every rise.
    template <class T> static void CopyGrowing(std::vector<T>& dst, const std::vector<T>& src) {
        if (src.size() > dst.capacity()) dst.reserve(std::max(src.size(), dst.capacity() * 2));
        dst.assign(src.begin(), src.end());
    }
    void Touch();
    void Make() const {
        if (_deferred) MakeDeferred();
    }
    void MakeDeferred() const;
    bool HoldsCounts() const { return _released || _deferred; }
    std::vector<Vector3> _positions, _normals;
    std::vector<Color> _colors;
    std::vector<Vector2> _uv, _uv2;
    std::vector<Vector4> _boneIndices, _boneWeights;
    std::string _blendName;
    std::vector<Vector3> _blendDeltas, _blendNormalDeltas;
    std::vector<std::vector<std::uint32_t>> _subMeshes{1};
    Bounds _bounds;
    bool _dynamic = false;
    bool _releaseAfterUpload = false;
    bool _released = false;
    mutable std::function<void(Mesh&)> _deferred;
    std::function<void(Mesh&)> _maker;  // what SetDeferred was given, kept to make it again
    bool _making = false;
    int _heldVertices = 0, _heldTriangles = 0;  // while released or deferred
    std::uint64_t _version = 1;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace gr
