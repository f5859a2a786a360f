#pragma once
// CellGrid: a field's cell colours, row by row (rows of 128 cells), read and written like a
// vector. Every access that may change cells (a non-const index, data(), begin(), an assignment)
// stamps the rows it may touch with a new, ever larger number, so that what follows the cells
// (the uncut count, the shadow image) looks again only at rows stamped since it last looked.
//
// A reference or pointer from a non-const access is meant for a write made right away: a write
// through one kept past a later look at the stamps would go unseen.
#include "engine/core/Math.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace gr {

class CellGrid {
public:
    using Cells = std::vector<Vector4>;
    using value_type = Vector4;
    using size_type = std::size_t;
    using reference = Vector4&;
    using const_reference = const Vector4&;
    using iterator = Cells::iterator;
    using const_iterator = Cells::const_iterator;
    static constexpr int kRowShift = 7;  // 128 cells a row
    static constexpr std::size_t kRowSize = std::size_t(1) << kRowShift;

    CellGrid() = default;
    CellGrid(const Cells& cells) : _cells(cells) { Resized(); }  // NOLINT: reads as the vector it holds
    CellGrid(const CellGrid&) = default;
    // Taking another grid's cells stamps every row later than anything this grid gave out, so
    // that nothing that followed this grid mistakes the new cells for ones it has seen.
    CellGrid& operator=(const CellGrid& o) {
        if (this != &o) Take(o._cells, o._stamp);
        return *this;
    }
    CellGrid& operator=(CellGrid&& o) noexcept {
        if (this != &o) Take(std::move(o._cells), o._stamp);
        return *this;
    }
    CellGrid& operator=(const Cells& cells) {
        _cells = cells;
        Resized();
        return *this;
    }

    std::size_t size() const { return _cells.size(); }
    bool empty() const { return _cells.empty(); }
    const Vector4& operator[](std::size_t i) const { return _cells[i]; }
    Vector4& operator[](std::size_t i) {
        _rowStamps[i >> kRowShift] = ++_stamp;
        return _cells[i];
    }
    const Vector4* data() const { return _cells.data(); }
    Vector4* data() {
        TouchAll();
        return _cells.data();
    }
    const_iterator begin() const { return _cells.begin(); }
    const_iterator end() const { return _cells.end(); }
    iterator begin() {
        TouchAll();
        return _cells.begin();
    }
    iterator end() {
        TouchAll();
        return _cells.end();
    }
    void assign(std::size_t n, const Vector4& value) {
        _cells.assign(n, value);
        Resized();
    }

    const Cells& AsVector() const { return _cells; }
    operator const Cells&() const { return _cells; }  // NOLINT: reads as the vector it holds
    bool operator==(const CellGrid& o) const { return _cells == o._cells; }
    bool operator==(const Cells& o) const { return _cells == o; }

    std::size_t RowCount() const { return _rowStamps.size(); }
    // The stamp of the last access that may have changed row `row`.
    std::uint64_t RowStamp(std::size_t row) const { return std::max(_rowStamps[row], _allStamp); }
    // The newest stamp given: rows stamped later than a look that saw this value are new to it.
    std::uint64_t Stamp() const { return _stamp; }

private:
    void TouchAll() { _allStamp = ++_stamp; }
    void Resized() {
        _rowStamps.assign((_cells.size() + kRowSize - 1) >> kRowShift, 0);
        TouchAll();
    }
    template <class C> void Take(C&& cells, std::uint64_t otherStamp) {
        _cells = std::forward<C>(cells);
        _stamp = std::max(_stamp, otherStamp);
        Resized();
    }

    Cells _cells;
    std::vector<std::uint64_t> _rowStamps;
    std::uint64_t _allStamp = 1;
    std::uint64_t _stamp = 1;
};

}  // namespace gr
