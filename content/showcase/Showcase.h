#pragma once
// The renderer's showcase ("--scene showcase"): a mown grass field by a country road, with lit
// primitives, a fountain of particles, blob shadows, a lamp, a sign and fog.
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

#include <array>

namespace gr {
class Scene;
class Node;
namespace content {

struct GrassBladeParams {
    float size = 0.1f;         // half-width of a blade's base
    float height = 5.0f;       // tip above the base
    float heightRandom = 0.1f;
    float tiltRandom = 0.1f;
    float positionRandom = 0.1f;
    float thicknessRandom = 0.1f;
};

// The two levels of detail of a 128 x 128-cell field of 0.3125-unit cells: one thin pyramid per
// cell (all but the last), and the reduced selection of three-vertex blades. `shape` (128 x 128,
// may be null: all grass) removes blades whose four surrounding cells have no grass.
std::array<MeshPtr, 2> BuildGrassField(const GrassBladeParams& params, const Texture2D* shape, std::uint64_t seed);

// Adds a grass field (its node at `origin`, covering origin .. origin + 40 on x and z) with its
// ground, cell texture and blurred cover texture. `fullDetail` picks the mesh. Returns the node.
Node* AddShowcaseField(Scene& scene, const Vector3& origin, bool fullDetail, const Texture2DPtr& cells);

// The showcase's cell texture: grass colours, with the mown path of the picture cut (alpha 0).
Texture2DPtr ShowcaseCells();

// "showcase": one field; "showcase-road": five fields along the road (two full detail, three
// reduced), as the game keeps them.
void RegisterShowcase();

}  // namespace content
}  // namespace gr
