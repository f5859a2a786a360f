#pragma once
// Small pieces the world's life shares: the layers its colliders live on, plain multicast
// callbacks for the families of components that belong to one actor, and the random source of
// the roadside (kept apart from the game's own, so that traffic and rodents never change what
// the fields, loot and rewards draw for a seed).
#include "engine/core/Random.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace gr {

namespace WorldLayers {
// What the world's life tests its boxes against. These layers touch no other layer in the
// collision matrix: they are found by queries only and never fire trigger callbacks.
inline constexpr int kSaw = 20;           // a volume around the player's saw
inline constexpr int kRodent = 21;        // a rodent's own collider
inline constexpr int kRodentTarget = 22;  // the node a rodent walks to
inline constexpr int kTraffic = 23;       // road cars and what stops them
// Loose props that fall (a thrown box) and the ground they land on: they touch each other only.
inline constexpr int kProp = 24;
inline constexpr int Mask(int layer) { return 1 << layer; }
// Leaves the world's layers out of every collision pair (queries still find them).
void IsolateLayers();
}  // namespace WorldLayers

// A list of calls made in order; starts empty, so invoking it needs no test.
template <class... Args>
class Callback {
public:
    void Add(std::function<void(Args...)> f) {
        if (f) _calls.push_back(std::move(f));
    }
    void Clear() { _calls.clear(); }
    std::size_t Count() const { return _calls.size(); }
    void operator()(Args... args) const {
        for (std::size_t i = 0; i < _calls.size(); ++i) _calls[i](args...);
    }

private:
    std::vector<std::function<void(Args...)>> _calls;
};

// The roadside's random source, seeded from the game's seed on first use.
Random& WorldRandom();
void ResetWorldRandomForTesting();

}  // namespace gr
