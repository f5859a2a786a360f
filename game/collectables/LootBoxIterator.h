#pragma once
// LootBoxIterator: a list that hands out its elements in cyclic order from a start that may be
// random. Reading the index wraps it: past the end it is 0, below 0 it is the last one. An
// empty list yields nothing.
#include "engine/core/Random.h"

#include <vector>

namespace gr {

// The loot boxes' own random stream, seeded from the run's seed: what the boxes draw (the
// iterator's start, where a box goes, its probes and turns) leaves every other draw of the run
// as it would be without them.
inline Random& LootBoxRandom() {
    static std::uint64_t seed = ~Random::GlobalSeed();
    static Random random;
    if (seed != Random::GlobalSeed()) {
        seed = Random::GlobalSeed();
        random.Seed(seed * 0x9E3779B97F4A7C15ULL + 0x10070B0ULL);
    }
    return random;
}

template <class T>
class LootBoxIterator {
public:
    LootBoxIterator() = default;
    LootBoxIterator(std::vector<T> elements, bool mix) : _elements(std::move(elements)) {
        if (mix) RandomCurrent();
    }

    int Count() const { return static_cast<int>(_elements.size()); }
    int CurrentIndex() {
        if (_currentIndex > Count() - 1) _currentIndex = 0;
        if (_currentIndex < 0) _currentIndex = Count() - 1;
        return _currentIndex;
    }
    void SetCurrentIndex(int index) { _currentIndex = index; }

    // The element at the current index; nullptr on an empty list.
    const T* Current() {
        if (_elements.empty()) return nullptr;
        return &_elements[static_cast<std::size_t>(CurrentIndex())];
    }
    const T* MoveNext() {
        if (_elements.empty()) return nullptr;
        ++_currentIndex;
        return Current();
    }
    const T* MovePrevious() {
        if (_elements.empty()) return nullptr;
        --_currentIndex;
        return Current();
    }
    void RandomCurrent() {
        if (_elements.empty()) return;
        _currentIndex = LootBoxRandom().Range(0, Count());
    }

private:
    std::vector<T> _elements;
    int _currentIndex = 0;
};

}  // namespace gr
