#pragma once
// The seedable random source every random draw of the game goes through. The same seed gives
// the same sequence on every machine (no standard-library distributions are used).
#include "engine/core/Math.h"

#include <cstdint>

namespace gr {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { Seed(seed); }
    void Seed(std::uint64_t seed);

    std::uint64_t NextU64();
    // Uniform in [0, 1).
    float Value();
    // Uniform float in [min, max] (min and max may come in either order).
    float Range(float min, float max);
    // Uniform int in [min, maxExclusive); min when the range is empty.
    int Range(int min, int maxExclusive);
    // Uniform int in [min, max], both ends included.
    int RangeInclusive(int min, int max);
    bool Chance(float probability) { return Value() < probability; }
    Vector3 InsideUnitSphere();
    Vector2 InsideUnitCircle();
    Vector3 OnUnitSphere();

    // The game-wide source, seeded by --seed.
    static Random& Global();
    static void SetGlobalSeed(std::uint64_t seed);
    static std::uint64_t GlobalSeed();

private:
    std::uint64_t _s[4];
};

}  // namespace gr
