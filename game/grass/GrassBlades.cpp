/*
 * Walks the field's grid and grows one blade per cell from a randomly shifted base, skipping spots
 * where the closest cells are all bare. The cell colours and mask are read while building, so they
 * must be filled beforehand. Each blade goes into the full mesh, and its distance from the far
 * corner decides whether one face of it also goes into the reduced mesh. Positions stay relative
 * to the grass node, whose own position is added just for the cell lookup.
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

// Within 18 units everything stays. Beyond that a sine picks rings, and its phase grows faster
// with distance, so the rings get thinner and closer together. With a length of 40, distance 22
// gives r = 0.55 and a sine near -1, so the blade is kept; distance 20 gives about -0.65, so it is
// dropped.
bool KeepInReducedMesh(float distance) {
    const float r = distance / FieldParams::MAX_FIELD_LENGTH;
    const float w = std::sin(std::pow(6.0f, r) * r * Math::kPi);
    return distance <= 18.0f || std::fabs(w) >= 0.9f;
}

void BuildGrassBlades(FieldParams& params, const BladeSettings& s, Random& random, GrassMeshData& full,
                      GrassMeshData& reduced) {
    full.Clear();
    reduced.Clear();
    constexpr int N = FieldParams::TEXTURE_SIZE;
    constexpr float L = FieldParams::MAX_FIELD_LENGTH;
    full.vertices.reserve(4 * (FieldParams::kCellCount - 1));
    const float d = params.GrassDensity();
    const Vector3 origin = params.GrassTransform() ? params.GrassTransform()->Position() : Vector3(0);
    const Vector3 farCorner(L, 0, L);
    // The quarter of forward + right that leans every tip the same way.
    const Vector3 lean(0.25f, 0.0f, 0.25f);
    std::array<int, 4> around{};
    for (int r = 0; r < N; ++r) {
        for (int c = 0; c < N; ++c) {
            if (r == N - 1 && c == N - 1) break;
            Vector3 base(c * d + random.Range(-s.positionRandom, s.positionRandom), 0.0f,
                         r * d + random.Range(-s.positionRandom, s.positionRandom));
            params.GetIndicesClosestTo(base + origin, around);
            int empty = 0;
            float alpha = 1.0f;
            for (int i : around) {
                // A single fully grown cell among the four is enough for a blade, which lets grass
                // reach the edge of its shape. One masked cell is enough to set alpha to 0, but
                // the blade is still built. An empty mask masks nothing.
                if (params.grassColors[i].w < 1.0f) ++empty;
                if (!params.grassMask.empty() && params.grassMask[i] < 1.0f) alpha = 0.0f;
            }
            if (empty == 4) continue;
            // These draws come after the skip, so a bare spot uses up two random numbers and a
            // blade seven. Moving a draw changes all later blades for the same seed.
            const float S = s.grassSize + random.Range(-s.thicknessRandom, s.thicknessRandom);
            const Vector3 tilt(random.Range(-s.tiltRandom, s.tiltRandom), random.Range(-s.tiltRandom, s.tiltRandom),
                               random.Range(-s.tiltRandom, s.tiltRandom));
            const float h = random.Range(-s.heightRandom, s.heightRandom);
            // The tilt also has a y part: with the default settings a tip lies between 4.8 and 5.2
            // above its base.
            const Vector3 tip = base + tilt + lean + Vector3(0, s.grassHeight + h, 0);
            const Vector3 left = base - Vector3(S, 0, 0);
            const Vector3 right = base + Vector3(S, 0, 0);
            const Vector3 back = left + Vector3(0, 0, 2 * S);
            const Vector2 uv(base.x / L, base.z / L);
            const Vector4 color(1, 1, 1, alpha);
            const Vector3 up(0, 1, 0);

            const auto k = static_cast<std::uint32_t>(full.vertices.size());
            for (const Vector3& v : {left, tip, right, back}) {
                full.vertices.push_back(v);
                full.uv.push_back(uv);
                full.colors.push_back(color);
                full.normals.push_back(up);
            }
            // Two sides of the pyramid: left-tip-right and left-back-tip. The second blade starts
            // at k = 4 and gets 4, 5, 6, 4, 7, 5.
            for (std::uint32_t i : {k, k + 1, k + 2, k, k + 3, k + 1}) full.triangles.push_back(i);

            if (KeepInReducedMesh(Math::Distance(farCorner, base))) {
                const auto m = static_cast<std::uint32_t>(reduced.vertices.size());
                // This is the third side, the one the full mesh leaves out.
                for (const Vector3& v : {tip, right, back}) {
                    reduced.vertices.push_back(v);
                    reduced.uv.push_back(uv);
                    reduced.colors.push_back(color);
                    reduced.normals.push_back(up);
                }
                for (std::uint32_t i : {m, m + 1, m + 2}) reduced.triangles.push_back(i);
            }
        }
    }
}

}  // namespace gr
