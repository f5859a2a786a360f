/*
 * Checks StableSort, which sorts a vector in place using a caller's scratch vector and comparator,
 * against std::stable_sort. Elements are ordered by key alone but compared whole, so a swapped tie
 * shows up. A second test sorts big, small and big again with one scratch vector and watches its
 * storage address.
 */
#include "engine/core/StableSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace gr {
namespace {

// Few distinct keys so that ties are everywhere; the second member records the original place.
std::vector<std::pair<int, int>> Shuffled(int n, int keys, std::uint32_t seed) {
    std::vector<std::pair<int, int>> v;
    for (int i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps by definition, so a given seed yields the same data on every
        // run.
        seed = seed * 1664525u + 1013904223u;
        // Takes the high half because the low bits of such a generator repeat with short periods.
        v.push_back({static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(keys)), i});
    }
    return v;
}

TEST(StableSortTest, SameOrderAsTheStandardStableSort) {
    // Sizes around the insertion runs and the merge widths, odd tails included.
    for (int n : {0, 1, 2, 15, 16, 17, 31, 32, 33, 100, 257, 1000}) {
        auto v = Shuffled(n, 5, static_cast<std::uint32_t>(n) + 7u);
        auto expected = v;
        const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
        std::stable_sort(expected.begin(), expected.end(), byKey);
        std::vector<std::pair<int, int>> scratch;
        StableSort(v, scratch, byKey);
        EXPECT_EQ(v, expected) << "n = " << n;
    }
}

TEST(StableSortTest, ReusedScratchStopsGrowing) {
    std::vector<int> scratch;
    const auto less = [](int a, int b) { return a < b; };
    std::vector<int> big(500), small(40);
    for (int i = 0; i < 500; ++i) big[i] = (i * 37) % 101;
    for (int i = 0; i < 40; ++i) small[i] = 40 - i;
    StableSort(big, scratch, less);
    EXPECT_TRUE(std::is_sorted(big.begin(), big.end()));
    // Taken once the big sort has sized the scratch; a later reallocation would change this
    // address.
    const int* buffer = scratch.data();
    StableSort(small, scratch, less);
    StableSort(big, scratch, less);
    EXPECT_TRUE(std::is_sorted(small.begin(), small.end()));
    EXPECT_EQ(scratch.data(), buffer) << "a smaller or equal range reuses the scratch buffer";
}

}  // namespace
}  // namespace gr
