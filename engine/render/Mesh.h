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

    int VertexCount() const { return _released ? _releasedVertices : static_cast<int>(_positions.size()); }
    const std::vector<Vector3>& Vertices() const { return _positions; }
    const std::vector<Vector3>& Normals() const { return _normals; }
    const std::vector<Color>& Colors() const { return _colors; }
    const std::vector<Vector2>& UV() const { return _uv; }
    const std::vector<Vector2>& UV2() const { return _uv2; }
    const std::vector<Vector4>& BoneIndices() const { return _boneIndices; }  // as floats 0..N-1
    const std::vector<Vector4>& BoneWeights() const { return _boneWeights; }

    // Setting the vertices recalculates the bounds; the other arrays must match their count.
    // Each setter moves from an rvalue or copies into the mesh's existing storage.
    void SetVertices(std::vector<Vector3>&& v);
    void SetVertices(const std::vector<Vector3>& v);
    void SetNormals(std::vector<Vector3>&& n) { _normals = std::move(n); Touch(); }
    void SetNormals(const std::vector<Vector3>& n) { CopyGrowing(_normals, n); Touch(); }
    void SetColors(std::vector<Color>&& c) { _colors = std::move(c); Touch(); }
    void SetColors(const std::vector<Color>& c) { CopyGrowing(_colors, c); Touch(); }
    void SetUV(std::vector<Vector2>&& uv) { _uv = std::move(uv); Touch(); }
    void SetUV(const std::vector<Vector2>& uv) { CopyGrowing(_uv, uv); Touch(); }
    void SetUV2(std::vector<Vector2>&& uv) { _uv2 = std::move(uv); Touch(); }
    void SetUV2(const std::vector<Vector2>& uv) { CopyGrowing(_uv2, uv); Touch(); }
    // Up to four bones per vertex; weights of a vertex should sum to 1.
    void SetBoneWeights(std::vector<Vector4> indices, std::vector<Vector4> weights);
    // One blend shape: per-vertex position (and optional normal) deltas at weight 1.
    void SetBlendShape(std::string shapeName, std::vector<Vector3> deltaPositions, std::vector<Vector3> deltaNormals = {});
    bool HasBlendShape() const { return !_blendDeltas.empty(); }
    const std::string& BlendShapeName() const { return _blendName; }
    const std::vector<Vector3>& BlendShapeDeltas() const { return _blendDeltas; }
    const std::vector<Vector3>& BlendShapeNormalDeltas() const { return _blendNormalDeltas; }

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
    bool ReleasesCpuCopy() const { return _releaseAfterUpload; }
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
    // A copy into storage that grows by doubling: a mesh rebuilt every frame with a slowly
    // rising count (particles) stops allocating after a few growths instead of on every rise.
    template <class T> static void CopyGrowing(std::vector<T>& dst, const std::vector<T>& src) {
        if (src.size() > dst.capacity()) dst.reserve(std::max(src.size(), dst.capacity() * 2));
        dst.assign(src.begin(), src.end());
    }
    void Touch();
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
    int _releasedVertices = 0, _releasedTriangles = 0;
    std::uint64_t _version = 1;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace gr
