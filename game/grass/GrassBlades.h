#pragma once
// The blades of a field: one thin pyramid per grid cell, in two levels of detail, built once per
// sector instance. Cutting never touches this mesh: the cell texture hides cut blades.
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

// Builds every blade of the field into `full` (4 vertices, 2 triangles a blade) and `reduced`
// (3 vertices, 1 triangle, only near the far corner and on a ripple of rings). Cells walk row by
// row, column by column, and the very last cell is left out, so a field has at most 16,383
// blades. `params` must have its grass node, colours and mask set.
void BuildGrassBlades(FieldParams& params, const BladeSettings& settings, Random& random, GrassMeshData& full,
                      GrassMeshData& reduced);

// Whether a blade based at distance D from the field's far corner goes into the reduced mesh.
bool KeepInReducedMesh(float distanceToFarCorner);

}  // namespace gr
