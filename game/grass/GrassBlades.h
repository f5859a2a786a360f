#pragma once
// The blades of a field: one thin pyramid per grid cell, in two levels of detail, built once per
// sector instance. Cutting never touches this mesh: the cell texture hides cut blades.
#include "engine/core/Geometry.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

#include <cstdint>
#include <vector>

namespace gr {

class FieldParams;

struct GrassMeshData {
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    std::vector<Vector4> colors;
    std::vector<Vector3> normals;
    std::vector<std::uint32_t> triangles;
    void Clear();
    int TriangleCount() const { return static_cast<int>(triangles.size() / 3); }
};

struct BladeSettings {
    float grassSize = 0.1f;        // half-width of a blade's base
    float grassHeight = 5.0f;      // blade height above its base
    float heightRandom = 0.1f;     // ± change of the height
    float tiltRandom = 0.1f;       // ± tip offset on each axis
    float positionRandom = 0.1f;   // ± base offset on x and on z
    float thicknessRandom = 0.1f;  // ± change of the half-width
};

// One blade as it was placed: its vertices are made of these.
struct Blade {
    float baseX, baseZ;  // the base stands on the ground (y = 0)
    Vector3 tip;
    float halfWidth;
    Vector3 Base() const { return Vector3(baseX, 0.0f, baseZ); }
};

// Every blade of a field, and what its two meshes will be, before any vertex is made: a field's
// meshes are made from this when first drawn.
struct BladeField {
    std::vector<Blade> blades;
    // Per blade: bit 0 set where the shape's mask has grass around it (alpha 1, else 0), bit 1
    // where it is also in the reduced mesh.
    std::vector<std::uint8_t> flags;
    int reducedCount = 0;
    Bounds fullBounds, reducedBounds;  // of the vertices each mesh will have
    int VertexCount(bool reduced) const { return reduced ? 3 * reducedCount : 4 * static_cast<int>(blades.size()); }
    int TriangleCount(bool reduced) const { return reduced ? reducedCount : 2 * static_cast<int>(blades.size()); }
};

// Places every blade of the field (the same random draws, in the same order, as the meshes
// need), without making vertices.
void PlaceGrassBlades(FieldParams& params, const BladeSettings& settings, Random& random, BladeField& out);
// The full mesh's arrays (4 vertices, 2 triangles a blade) or the reduced one's (3, 1).
void MakeGrassMesh(const BladeField& field, bool reduced, GrassMeshData& out);

// Builds every blade of the field into `full` (4 vertices, 2 triangles a blade) and `reduced`
// (3 vertices, 1 triangle, only near the far corner and on a ripple of rings). Cells walk row by
// row, column by column, and the very last cell is left out, so a field has at most 16,383
// blades. `params` must have its grass node, colours and mask set.
void BuildGrassBlades(FieldParams& params, const BladeSettings& settings, Random& random, GrassMeshData& full,
                      GrassMeshData& reduced);

// Whether a blade based at distance D from the field's far corner goes into the reduced mesh.
bool KeepInReducedMesh(float distanceToFarCorner);

}  // namespace gr
