#pragma once
// FieldParams: the cells of one grass field. A field is a 128 x 128 grid; cell index = row * 128
// + column, columns along x and rows along z. A cell holds uncut grass while its colour alpha is
// above 0; cutting a cell sets its alpha to 0 and nothing else.
//
// The queries are index arithmetic on the regular grid. GetIndicesBetwen and GetScrapsIndices
// return one reused list each (valid until the next call of the same query); a membership mask
// beside every list keeps "already in the list" a lookup, so no query allocates once warm.
#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "game/grass/CellGrid.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gr {

class Node;
class Material;

// Colour of a cell: r, g, b the grass colour, a its state (above 0: uncut grass).
using CellColor = Vector4;
using ColorSet = std::vector<CellColor>;

// The pixels of one field texture, top row first is not assumed: pixel index = y * width + x.
struct FieldTexturePixels {
    std::string name;
    int width = 0;
    int height = 0;
    const CellColor* pixels = nullptr;
};

class FieldParams {
public:
    static constexpr int TEXTURE_SIZE = 128;
    static constexpr int kCellCount = TEXTURE_SIZE * TEXTURE_SIZE;
    static constexpr float MAX_FIELD_LENGTH = 40.0f;
    static constexpr float kDefaultDensity = 0.3125f;

    FieldParams();

    Node* GrassTransform() const { return _grassTransform.Get(); }
    void SetGrassTransform(Node* node) { _grassTransform = node; }

    // Cell size in world units; an unset (0) density becomes 0.3125 on first read.
    float GrassDensity();
    void SetGrassDensity(float d) { _grassDensity = d; }

    // World base position of a cell: its grid position plus the grass node's world position
    // (the node's rotation and scale are not applied; fields are laid out unrotated).
    Vector3 GetPosition(int index) const;

    // A field texture is a square whose side is a multiple of 128: each cell reads the first
    // pixel of its square of side / 128 pixels.
    static constexpr bool IsFieldTextureSize(int width, int height) {
        return width >= TEXTURE_SIZE && width == height && width % TEXTURE_SIZE == 0;
    }
    // Builds the colour sets, grassMask and the initial grass count from the field textures
    // (texture 0 is the shape, the others colour variants). A texture that is not of a field
    // texture's size is skipped with an error naming it.
    void CacheTextures(const std::vector<FieldTexturePixels>& textures, int& grassCount);
    // What CacheTextures made: fields that show the same textures share one (read only).
    struct CachedTextures {
        std::vector<ColorSet> colorSets;
        std::vector<float> mask;  // the shape's grassMask (empty without a shape)
        int grassCount = 0;
    };
    const std::shared_ptr<const CachedTextures>& Cached() const { return _cached; }
    // The same as CacheTextures of the textures `cached` was made from, without reading them.
    void UseCachedTextures(std::shared_ptr<const CachedTextures> cached, int& grassCount);

    // Copies colour variant v = textureIndex mod (sets - 1) + 1 into grassColors and returns v
    // in `chosen`. The level manager's GetTextureIndex supplies textureIndex. A field with a
    // single texture takes set 0.
    void ResetFieldVariant(int textureIndex, int& chosen);
    // The same with the level manager's GetTextureIndex (0 without a level manager).
    void ResetField(int& textureIndex);
    // Plain colouring: copies the colours but keeps set 0's alpha, so the field gets its whole
    // initial shape back. Cells past the end of a short colour set keep set 0's colour.
    void ResetField(const ColorSet& colors);

    // Cells whose base lies inside the box p1 (minimum corner) .. p2 (maximum corner) on x and
    // z, row by row. A NaN corner gives an empty list.
    const std::vector<int>& GetIndicesBetwen(const Vector3& p1, const Vector3& p2);
    // Fills `indices` with the four cells around `position`; false when the position lies
    // outside the field (also for NaN), in which case the grid position is clamped first.
    bool GetIndicesClosestTo(const Vector3& position, std::array<int, 4>& indices);
    // Called right after a cell was cut: it leaves the candidates and its uncut neighbours join.
    void MarkAsPotentialScraps(int index);
    // The connected patch of uncut grass holding startingIndex, or an empty list when the patch
    // has `count` cells or more. Every visited cell leaves the candidates.
    const std::vector<int>& GetScrapsIndices(int startingIndex, const int& count);

    bool IsCandidate(int index) const { return _inScraps[index] != 0; }
    void ClearCandidates();
    void RemoveCandidate(int index);
    void AddCandidate(int index);
    int CountUncut() const;
    // The uncut cells of one row of 128 (rows counted again only once a write may have changed them).
    int UncutInRow(std::size_t row) const;
    // Where the grass node stands: GetPosition(i) is grassPositions[i] + Origin() (a loop over
    // the cells reads it once).
    Vector3 Origin() const;
    int ColorSetCount() const { return _cached ? static_cast<int>(_cached->colorSets.size()) : 0; }
    const ColorSet& TextureColors(int set) const { return _cached->colorSets[set]; }

    std::shared_ptr<Material> grassMaterial;
    std::shared_ptr<Material> shadowMaterial;
    std::vector<Vector3> grassPositions;
    CellGrid grassColors;
    std::vector<float> grassMask;
    // Uncut cells that border a cut cell, in the order they became candidates.
    std::vector<int> potentialScrapsList;

private:
    void CountingGrassBlades(int index, std::vector<int>& removeList, const int& count);

    Ref<Node> _grassTransform;
    float _grassDensity = 0.0f;
    std::shared_ptr<const CachedTextures> _cached;
    std::vector<int> _removeList;
    std::vector<int> _indicesList;

    std::vector<std::uint8_t> _inScraps;   // cell is in potentialScrapsList
    std::vector<std::uint8_t> _inRemove;   // cell is in _removeList
    struct FillFrame {
        int cell;
        int next;  // next neighbour to look at: 0 left, 1 right, 2 previous row, 3 next row
    };
    std::vector<FillFrame> _fillStack;
    // Uncut cells per row, and the grid's row stamp each count was made at.
    mutable std::vector<int> _rowUncut;
    mutable std::vector<std::uint64_t> _rowCounted;
};

}  // namespace gr
