#pragma once
// A full 128 x 128 field at the origin (cell i at column i % 128, row i / 128), every cell uncut
// in one colour unless told otherwise.
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "game/grass/FieldData.h"

namespace gr::test {

inline FieldData* MakeField(World& world, const CellColor& color = CellColor(0.2f, 0.7f, 0.3f, 1)) {
    auto* field = world.Assets().Create<FieldData>("TestField");
    Node* grass = world.CreateNode("Grass");
    FieldParams& p = field->Params;
    p.SetGrassTransform(grass);
    const float d = p.GrassDensity();
    p.grassPositions.resize(FieldParams::kCellCount);
    p.grassColors.assign(FieldParams::kCellCount, color);
    for (int i = 0; i < FieldParams::kCellCount; ++i)
        p.grassPositions[i] = Vector3((i % FieldParams::TEXTURE_SIZE) * d, 0, (i / FieldParams::TEXTURE_SIZE) * d);
    field->InitialGrassCount = FieldParams::kCellCount;
    return field;
}

inline int Cell(int column, int row) { return row * FieldParams::TEXTURE_SIZE + column; }
inline bool Uncut(const FieldData& f, int index) { return f.Params.grassColors[index].w > 0.0f; }

}  // namespace gr::test
