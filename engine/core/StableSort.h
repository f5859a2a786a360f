#pragma once
// A stable sort that takes its scratch buffer from the caller: std::stable_sort asks the heap for
// a temporary buffer on every call, which a per-frame sort must not do. Keep `scratch` alive
// between calls (a member) and it stops growing once it has held the largest range.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace gr {

template <class T, class Less>
void StableSort(std::vector<T>& values, std::vector<T>& scratch, Less less) {
    const std::size_t n = values.size();
    if (n < 2) return;
    // Runs sorted by insertion, then merged pairwise, back and forth between the two buffers.
    constexpr std::size_t kRun = 16;
    for (std::size_t lo = 0; lo < n; lo += kRun) {
        const std::size_t hi = std::min(lo + kRun, n);
        for (std::size_t i = lo + 1; i < hi; ++i) {
            T v = values[i];
            std::size_t j = i;
            for (; j > lo && less(v, values[j - 1]); --j) values[j] = values[j - 1];
            values[j] = v;
        }
    }
    if (n <= kRun) return;
    if (scratch.size() < n) scratch.resize(n);
    T* src = values.data();
    T* dst = scratch.data();
    for (std::size_t width = kRun; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, n);
            const std::size_t hi = std::min(lo + 2 * width, n);
            // std::merge takes the left element of two equal ones first: the order stays stable.
            std::merge(src + lo, src + mid, src + mid, src + hi, dst + lo, less);
        }
        std::swap(src, dst);
    }
    if (src != values.data()) std::copy(src, src + n, values.data());
}

}  // namespace gr
