#pragma once
// The fields' pictures: shape textures (which cells hold grass, with soft half-transparent rims)
// and picture colour variants. The plain field colours are in data/level.json.
#include "engine/render/Texture.h"

#include <string>
#include <vector>

namespace gr::content::grass {

enum class FieldShape { RoundedSquare, Circle, Heart, Star, Hexagon, Flower, Diamond };
inline constexpr int kShapeCount = 7;

// Texture 0 is the shape; 1 and up are its picture variants (two or more). `side` is a multiple
// of 128.
std::vector<Texture2DPtr> MakeFieldTextures(FieldShape shape, int side = 256);
const char* ShapeName(FieldShape shape);
// Whether (u, v) in 0..1 lies inside the shape.
bool InsideShape(FieldShape shape, float u, float v);

}  // namespace gr::content::grass
