#pragma once
// FieldData: one grass field's data asset, created by its grass generator and named after the
// sector that holds the field.
#include "engine/scene/DataAsset.h"
#include "game/grass/FieldParams.h"

namespace gr {

class FieldData : public DataAsset {
public:
    // Share of the initial grass still uncut (0..1); recomputed on every late tick for the
    // current field only, and back to 1 whenever the field is rebuilt for a level.
    float GrassLeft = 1.0f;
    FieldParams Params;
    int InitialGrassCount = 0;

    // A reused field starts over: full shape, new colouring, no candidates, all grass left.
    void ResetField(int& textureIndex) {
        Params.ResetField(textureIndex);
        GrassLeft = 1.0f;
    }
    void ResetField(const ColorSet& colors) {
        Params.ResetField(colors);
        GrassLeft = 1.0f;
    }
};

}  // namespace gr
