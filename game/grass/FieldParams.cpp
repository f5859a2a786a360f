/*
 * Holds the state of a field's cells and answers what mowing asks about them. CacheTextures builds
 * the colour sets, or UseCachedTextures shares them; a reset then copies one into grassColors and
 * empties the candidates, with set 0 supplying the shape. After a cut, MarkAsPotentialScraps
 * updates the candidates, and GetScrapsIndices walks from a cell to find a patch small enough to
 * drop. Each list is paired with a mask that must change along with it. Queries read grassColors
 * through const access, so row stamps move only for writes and UncutInRow can reuse its counts.
 */
#include "game/grass/FieldParams.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "game/core/LevelManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace gr {
namespace {
constexpr int N = FieldParams::TEXTURE_SIZE;
// Cells from this index on have no next row.
constexpr int kLastRowStart = FieldParams::kCellCount - N;  // 16,256
}  // namespace

FieldParams::FieldParams()
    : _inScraps(kCellCount, 0), _inRemove(kCellCount, 0) {
    // Room that mowing does not outgrow: the candidates are the uncut cells beside cut ones
    // (under 200 in long autoplays), and the largest box asked for is a rodent's search box
    // (about 26 x 26 cells). A bigger need grows the list once.
    potentialScrapsList.reserve(1024);
    _indicesList.reserve(1024);
    // A patch walk stops at the patch size asked for (a handful of cells).
    _removeList.reserve(64);
    _fillStack.reserve(64);
}

float FieldParams::GrassDensity() {
    if (_grassDensity == 0.0f) _grassDensity = kDefaultDensity;
    return _grassDensity;
}

Vector3 FieldParams::Origin() const {
    Node* n = _grassTransform.Get();
    return n ? n->Position() : Vector3(0);
}

Vector3 FieldParams::GetPosition(int index) const { return grassPositions[index] + Origin(); }

void FieldParams::CacheTextures(const std::vector<FieldTexturePixels>& textures, int& grassCount) {
    grassCount = 0;
    // Without a shape texture no cell holds grass.
    if (grassColors.size() != static_cast<std::size_t>(kCellCount)) grassColors.assign(kCellCount, CellColor(1, 1, 1, 0));
    auto cached = std::make_shared<CachedTextures>();
    // Works on a copy, because other fields may share the old object. Sets already there stay in
    // front, so further textures are added as variants.
    if (_cached) *cached = *_cached;
    std::vector<ColorSet>& sets = cached->colorSets;
    for (const FieldTexturePixels& t : textures) {
        if (!t.pixels || !IsFieldTextureSize(t.width, t.height)) {
            Log::Error("field texture '{}' is {}x{}: expected a square whose side is a multiple of {}; skipped", t.name,
                       t.width, t.height, N);
            continue;
        }
        const bool shape = sets.empty();
        // A 512-pixel texture gives a step of 4: cell 129 (column 1, row 1) reads pixel (4, 4),
        // index 4 * 512 + 4 = 2052.
        const int s = t.width / N;
        ColorSet set(kCellCount);
        if (shape) grassMask.assign(kCellCount, 0.0f);
        for (int j = 0; j < kCellCount; ++j) {
            const int x = s * (j % N), y = s * (j / N);
            CellColor c = t.pixels[static_cast<std::size_t>(y) * t.width + x];
            if (shape) {
                // The mask rounds down while the cell state rounds up: alpha 0.5 gives mask 0, yet
                // the cell counts as grass and gets state 1.
                grassMask[j] = std::floor(c.w);
                if (c.w > 0.0f) ++grassCount;
            } else {
                // A variant brings colours only; its own alpha is replaced by the shape's, which
                // is already 0 or 1.
                c.w = sets[0][j].w;
            }
            // Any alpha above 0 is grass: the cell state is 0 or 1 from here on.
            c.w = std::ceil(c.w);
            set[j] = c;
        }
        sets.push_back(std::move(set));
    }
    cached->mask = grassMask;
    cached->grassCount = grassCount;
    _cached = std::move(cached);
}

// Only the sets, the count and the mask are taken over; grassColors shows the new textures after
// the next reset. A null `cached` leaves the field without sets and gives a count of 0.
void FieldParams::UseCachedTextures(std::shared_ptr<const CachedTextures> cached, int& grassCount) {
    if (grassColors.size() != static_cast<std::size_t>(kCellCount)) grassColors.assign(kCellCount, CellColor(1, 1, 1, 0));
    _cached = std::move(cached);
    grassCount = _cached ? _cached->grassCount : 0;
    if (_cached && !_cached->mask.empty()) grassMask = _cached->mask;
}

void FieldParams::ResetFieldVariant(int textureIndex, int& chosen) {
    const int sets = ColorSetCount();
    if (sets == 0) {
        chosen = 0;
        return;
    }
    // A one-texture field has no variant: its shape texture colours it.
    chosen = sets == 1 ? 0 : (std::max(textureIndex, 0) % (sets - 1)) + 1;
    // A copy, so cutting never touches the shared set. The assignment also stamps every row, which
    // makes the uncut counts fresh.
    grassColors = _cached->colorSets[chosen];
    ClearCandidates();
}

void FieldParams::ResetField(const ColorSet& colors) {
    if (grassColors.size() != static_cast<std::size_t>(kCellCount)) grassColors.assign(kCellCount, CellColor(1, 1, 1, 0));
    const bool haveShape = ColorSetCount() > 0;
    const std::size_t n = std::min(colors.size(), grassColors.size());
    for (std::size_t j = 0; j < grassColors.size(); ++j) {
        CellColor c = j < n ? colors[j] : (haveShape ? _cached->colorSets[0][j] : CellColor(1));
        // The alpha in `colors` is ignored. Without a shape every cell ends up bare.
        c.w = haveShape ? _cached->colorSets[0][j].w : 0.0f;
        grassColors[j] = c;
    }
    ClearCandidates();
}

const std::vector<int>& FieldParams::GetIndicesBetwen(const Vector3& p1, const Vector3& p2) {
    _indicesList.clear();
    const Vector3 o = Origin();
    const float d = GrassDensity();
    const float raw[4] = {(p1.x - o.x) / d, (p1.z - o.z) / d, (p2.x - o.x) / d, (p2.z - o.z) / d};
    int v[4];
    for (int i = 0; i < 4; ++i) {
        // A NaN would make the integer conversion undefined: such a box holds no cell.
        if (std::isnan(raw[i])) return _indicesList;
        // Rounding both corners up includes a base on the minimum edge and excludes one on the
        // maximum edge. At density 0.3125, x from 1.0 to 2.0 gives 3.2 and 6.4, so columns 4, 5
        // and 6. Clamping comes before the conversion, as a float beyond the int range would be
        // undefined too.
        v[i] = static_cast<int>(Math::Clamp(std::ceil(raw[i]), 0.0f, static_cast<float>(N)));
    }
    const int x0 = v[0], z0 = v[1], x1 = v[2], z1 = v[3];
    for (int z = z0; z < z1; ++z)
        for (int x = x0; x < x1; ++x) _indicesList.push_back(z * N + x);
    return _indicesList;
}

bool FieldParams::GetIndicesClosestTo(const Vector3& position, std::array<int, 4>& indices) {
    const Vector3 o = Origin();
    const float d = GrassDensity();
    float gx = (position.x - o.x) / d, gz = (position.z - o.z) / d;
    // The upper limit keeps the rounded-up column and row at 127 or below, so all four indices
    // stay in the grid.
    constexpr float kHigh = 126.999f, kLow = 0.001f;
    bool inside = true;
    // Written so that NaN fails the test and counts as outside.
    if (!(gx >= 0.0f && gx <= kHigh && gz >= 0.0f && gz <= kHigh)) {
        inside = false;
        gx = std::isnan(gx) ? kLow : Math::Clamp(gx, kLow, kHigh);
        gz = std::isnan(gz) ? kLow : Math::Clamp(gz, kLow, kHigh);
    }
    const int fx = static_cast<int>(std::floor(gx)), cx = static_cast<int>(std::ceil(gx));
    const int fz = static_cast<int>(std::floor(gz)), cz = static_cast<int>(std::ceil(gz));
    // Grid position (3.2, 5.7) gives 643, 644, 771 and 772. On a whole number floor and ceil
    // agree, so the same cell can appear twice.
    indices[0] = fx + fz * N;
    indices[1] = cx + fz * N;
    indices[2] = fx + cz * N;
    indices[3] = cx + cz * N;
    return inside;
}

void FieldParams::AddCandidate(int index) {
    if (_inScraps[index]) return;
    _inScraps[index] = 1;
    potentialScrapsList.push_back(index);
}

void FieldParams::RemoveCandidate(int index) {
    if (!_inScraps[index]) return;
    _inScraps[index] = 0;
    // The mask test above guarantees that find succeeds; erasing the end iterator would be
    // undefined. Erasing in place keeps the order of the others.
    potentialScrapsList.erase(std::find(potentialScrapsList.begin(), potentialScrapsList.end(), index));
}

void FieldParams::ClearCandidates() {
    // Resets just the flags of listed cells instead of sweeping the whole mask, so it must run
    // before the list is cleared.
    for (int i : potentialScrapsList) _inScraps[i] = 0;
    potentialScrapsList.clear();
}

void FieldParams::MarkAsPotentialScraps(int index) {
    RemoveCandidate(index);
    const int column = index % N;
    auto consider = [&](int n) {
        if (std::as_const(grassColors)[n].w > 0.0f) AddCandidate(n);
    };
    // The column tests stop the step from wrapping: right of cell 127 would be 128, the first cell
    // of the next row.
    if (column > 0) consider(index - 1);
    if (column < N - 1) consider(index + 1);
    if (index > N - 1) consider(index - N);
    if (index < kLastRowStart) consider(index + N);
}

const std::vector<int>& FieldParams::GetScrapsIndices(int startingIndex, const int& count) {
    // The flags belong to the list returned last time and must go before that list is emptied, or
    // its cells would be passed over in this walk.
    for (int i : _removeList) _inRemove[i] = 0;
    _removeList.clear();
    if (startingIndex < 0 || startingIndex >= kCellCount) return _removeList;
    CountingGrassBlades(startingIndex, _removeList, count);
    // The walk stops at `count` cells, so a full list means the patch is too big. With a count of
    // 5, a patch of 4 is returned, while patches of 5 or 50 both give an empty list.
    if (static_cast<int>(_removeList.size()) >= count) {
        for (int i : _removeList) _inRemove[i] = 0;
        _removeList.clear();
    }
    return _removeList;
}

// Depth first: a neighbour's own neighbours are visited before the next neighbour of this cell.
// An explicit stack keeps deep patches off the call stack; the visit order is the recursive one.
void FieldParams::CountingGrassBlades(int index, std::vector<int>& removeList, const int& count) {
    auto visit = [&](int cell) {
        RemoveCandidate(cell);
        removeList.push_back(cell);
        _inRemove[cell] = 1;
        _fillStack.push_back({cell, 0});
    };
    _fillStack.clear();
    visit(index);
    while (!_fillStack.empty()) {
        FillFrame& f = _fillStack.back();
        if (f.next > 3) {
            _fillStack.pop_back();
            continue;
        }
        // The side is advanced and the cell copied before visit, whose push_back may move the
        // stack and leave `f` dangling. The frame later resumes at its next side.
        const int side = f.next++;
        const int cell = f.cell, column = cell % N;
        int n = -1;
        if (side == 0 && column > 0) n = cell - 1;
        else if (side == 1 && column < N - 1) n = cell + 1;
        else if (side == 2 && cell >= N) n = cell - N;
        else if (side == 3 && cell < kLastRowStart) n = cell + N;
        if (n < 0) continue;
        // Once `count` is reached nothing more is added, and the remaining frames just run out.
        if (static_cast<int>(removeList.size()) < count && std::as_const(grassColors)[n].w > 0.0f && !_inRemove[n]) visit(n);
    }
}

int FieldParams::CountUncut() const {
    int c = 0;
    for (std::size_t row = 0; row < grassColors.RowCount(); ++row) c += UncutInRow(row);
    return c;
}

int FieldParams::UncutInRow(std::size_t row) const {
    if (_rowUncut.size() != grassColors.RowCount()) {
        _rowUncut.assign(grassColors.RowCount(), 0);
        _rowCounted.assign(grassColors.RowCount(), 0);  // stamps start at 1: every row is counted
    }
    const std::uint64_t stamp = grassColors.RowStamp(row);
    // A cut through the index operator stamps one row, so the next count reads 128 cells again,
    // not 16,384.
    if (_rowCounted[row] != stamp) {
        const std::size_t begin = row * CellGrid::kRowSize, end = std::min(grassColors.size(), begin + CellGrid::kRowSize);
        int c = 0;
        for (std::size_t i = begin; i < end; ++i) c += grassColors[i].w > 0.0f;
        _rowUncut[row] = c;
        _rowCounted[row] = stamp;
    }
    return _rowUncut[row];
}

}  // namespace gr

namespace gr {
// `textureIndex` is output only: the value passed in is not read, and it receives the number of
// the set used.
void FieldParams::ResetField(int& textureIndex) {
    World* world = World::Current();
    LevelManager* lm = world ? world->FindObjectOfType<LevelManager>(true) : nullptr;
    ResetFieldVariant(lm ? lm->GetTextureIndex() : 0, textureIndex);
}
}  // namespace gr
