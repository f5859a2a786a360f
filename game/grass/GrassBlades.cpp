/*
 * Places a field's blades from its cell colours and mask, then turns them into vertex arrays for
 * two levels of detail. PlaceGrassBlades makes all the random draws and records each blade's base,
 * tip, half-width and flags, together with counts and bounds. MakeGrassMesh works from that record
 * alone, so it can run later, for either level, and give the same result each time. Both derive a
 * blade's corners with the same formulas, which have to stay equal or the recorded bounds no
 * longer fit the vertices.
 */
#include "game/grass/GrassBlades.h"

#include "engine/scene/Node.h"
#include "game/grass/FieldParams.h"

#include <array>
#include <cmath>

namespace gr {

void GrassMeshData::Clear() {
    vertices.clear();
    uv.clear();
    colors.clear();
    normals.clear();
    triangles.clear();
}

// The phase 6^r * r grows faster than the distance, so the rings kept beyond 18 units get closer
// together outwards. At r = 0.57 it is about 1.58, the sine about -0.97, and the blade stays; at r
// = 0.5 it is about 1.22, the sine about -0.65, and it is left out.
bool KeepInReducedMesh(float distance) {
    const float r = distance / FieldParams::MAX_FIELD_LENGTH;
    const float w = std::sin(std::pow(6.0f, r) * r * Math::kPi);
    return distance <= 18.0f || std::fabs(w) >= 0.9f;
}

void PlaceGrassBlades(FieldParams& params, const BladeSettings& s, Random& random, BladeField& out) {
    out.blades.clear();
    out.flags.clear();
    out.reducedCount = 0;
    constexpr int N = FieldParams::TEXTURE_SIZE;
    constexpr float L = FieldParams::MAX_FIELD_LENGTH;
    out.blades.reserve(FieldParams::kCellCount - 1);
    out.flags.reserve(FieldParams::kCellCount - 1);
    const float d = params.GrassDensity();
    const Vector3 origin = params.GrassTransform() ? params.GrassTransform()->Position() : Vector3(0);
    const Vector3 farCorner(L, 0, L);
    // The quarter of forward + right that leans every tip the same way.
    const Vector3 lean(0.25f, 0.0f, 0.25f);
    std::array<int, 4> around{};
    // Bounds of the vertices, as the meshes' own would come out (min and max are exact).
    Vector3 fullMin(0), fullMax(0), reducedMin(0), reducedMax(0);
    auto grow = [](Vector3& mn, Vector3& mx, bool first, const Vector3& v) {
        mn = first ? v : glm::min(mn, v);
        mx = first ? v : glm::max(mx, v);
    };
    for (int r = 0; r < N; ++r) {
        for (int c = 0; c < N; ++c) {
            if (r == N - 1 && c == N - 1) break;
            // These two draws happen even for a cell that stays bare, while the five further down
            // are made only for a placed blade. Adding, dropping or moving a draw changes the
            // blades that follow for the same random sequence.
            Vector3 base(c * d + random.Range(-s.positionRandom, s.positionRandom), 0.0f,
                         r * d + random.Range(-s.positionRandom, s.positionRandom));
            // Cells are looked up with the node's origin added; the blade itself is stored without
            // it, relative to the grass node.
            params.GetIndicesClosestTo(base + origin, around);
            int empty = 0;
            float alpha = 1.0f;
            for (int i : around) {
                if (params.grassColors[i].w < 1.0f) ++empty;
                if (!params.grassMask.empty() && params.grassMask[i] < 1.0f) alpha = 0.0f;
            }
            // One full neighbour is enough to keep the blade, while a single neighbour under 1 in
            // the mask is enough to clear its alpha.
            if (empty == 4) continue;
            const float S = s.grassSize + random.Range(-s.thicknessRandom, s.thicknessRandom);
            const Vector3 tilt(random.Range(-s.tiltRandom, s.tiltRandom), random.Range(-s.tiltRandom, s.tiltRandom),
                               random.Range(-s.tiltRandom, s.tiltRandom));
            const float h = random.Range(-s.heightRandom, s.heightRandom);
            const Vector3 tip = base + tilt + lean + Vector3(0, s.grassHeight + h, 0);
            const bool reduced = KeepInReducedMesh(Math::Distance(farCorner, base));
            const Blade& b = out.blades.emplace_back(Blade{base.x, base.z, tip, S});
            out.flags.push_back(static_cast<std::uint8_t>((alpha == 1.0f ? 1 : 0) | (reduced ? 2 : 0)));
            const Vector3 left = b.Base() - Vector3(b.halfWidth, 0, 0);
            const Vector3 right = b.Base() + Vector3(b.halfWidth, 0, 0);
            const Vector3 back = left + Vector3(0, 0, 2 * b.halfWidth);
            // The first corner of the first blade replaces the zero start values, which would
            // otherwise pull the origin into the box.
            grow(fullMin, fullMax, out.blades.size() == 1, left);
            grow(fullMin, fullMax, false, tip);
            grow(fullMin, fullMax, false, right);
            grow(fullMin, fullMax, false, back);
            if (reduced) {
                const bool firstReduced = out.reducedCount == 0;
                // The reduced triangle has no left corner, so its box starts from the tip.
                grow(reducedMin, reducedMax, firstReduced, tip);
                grow(reducedMin, reducedMax, false, right);
                grow(reducedMin, reducedMax, false, back);
                ++out.reducedCount;
            }
        }
    }
    out.fullBounds = out.blades.empty() ? Bounds() : Bounds::FromMinMax(fullMin, fullMax);
    out.reducedBounds = out.reducedCount == 0 ? Bounds() : Bounds::FromMinMax(reducedMin, reducedMax);
}

void MakeGrassMesh(const BladeField& field, bool reduced, GrassMeshData& out) {
    constexpr float L = FieldParams::MAX_FIELD_LENGTH;
    out.Clear();
    const std::size_t n = static_cast<std::size_t>(field.VertexCount(reduced));
    out.vertices.reserve(n);
    out.uv.reserve(n);
    out.colors.reserve(n);
    out.normals.reserve(n);
    out.triangles.reserve(static_cast<std::size_t>(field.TriangleCount(reduced)) * 3);
    const Vector3 up(0, 1, 0);
    for (std::size_t i = 0; i < field.blades.size(); ++i) {
        const Blade& b = field.blades[i];
        const std::uint8_t flags = field.flags[i];
        if (reduced && !(flags & 2)) continue;
        const Vector3 base = b.Base();
        const Vector3 left = base - Vector3(b.halfWidth, 0, 0);
        const Vector3 right = base + Vector3(b.halfWidth, 0, 0);
        const Vector3 back = left + Vector3(0, 0, 2 * b.halfWidth);
        // Every vertex of a blade takes the uv of its base, so the whole blade reads one point of
        // a texture laid over the field.
        const Vector2 uv(base.x / L, base.z / L);
        const Vector4 color(1, 1, 1, (flags & 1) ? 1.0f : 0.0f);
        const auto k = static_cast<std::uint32_t>(out.vertices.size());
        if (reduced) {
            for (const Vector3& v : {b.tip, right, back}) {
                out.vertices.push_back(v);
                out.uv.push_back(uv);
                out.colors.push_back(color);
                out.normals.push_back(up);
            }
            for (std::uint32_t i : {k, k + 1, k + 2}) out.triangles.push_back(i);
        } else {
            for (const Vector3& v : {left, b.tip, right, back}) {
                out.vertices.push_back(v);
                out.uv.push_back(uv);
                out.colors.push_back(color);
                out.normals.push_back(up);
            }
            // The two faces share the left-tip edge: for k = 4 the indices are 4, 5, 6 and 4, 7,
            // 5.
            for (std::uint32_t i : {k, k + 1, k + 2, k, k + 3, k + 1}) out.triangles.push_back(i);
        }
    }
}

void BuildGrassBlades(FieldParams& params, const BladeSettings& s, Random& random, GrassMeshData& full,
                      GrassMeshData& reduced) {
    BladeField field;
    PlaceGrassBlades(params, s, random, field);
    MakeGrassMesh(field, false, full);
    MakeGrassMesh(field, true, reduced);
}

}  // namespace gr
