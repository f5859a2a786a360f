/*
 * Produces repeatable pseudo-random numbers from four 64-bit words of state. Seed fills the words
 * from one number, NextU64 steps them, and the other draws shape its output, so the same results
 * need the same seed and the same order of calls. The global generator and the remembered global
 * seed both start at 1.
 */
#include "engine/core/Random.h"

namespace gr {
namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

std::uint64_t g_globalSeed = 1;
}  // namespace

void Random::Seed(std::uint64_t seed) {
    std::uint64_t x = seed;
    // SplitMix advances x on each call, so the four words differ and cannot all be zero, a state
    // NextU64 would never leave.
    for (auto& s : _s) s = SplitMix(x);
}

std::uint64_t Random::NextU64() {
    // xoshiro256**
    const std::uint64_t result = Rotl(_s[1] * 5, 7) * 9;
    const std::uint64_t t = _s[1] << 17;
    _s[2] ^= _s[0];
    _s[3] ^= _s[1];
    _s[1] ^= _s[2];
    _s[0] ^= _s[3];
    _s[2] ^= t;
    _s[3] = Rotl(_s[3], 45);
    return result;
}

// The top 24 bits fit a float exactly; the largest result is 16777215 / 16777216, just under 1.
float Random::Value() { return static_cast<float>(NextU64() >> 40) * (1.0f / 16777216.0f); }

float Random::Range(float min, float max) {
    // Inclusive at both ends, like a designer expects of "between a and b".
    float t = static_cast<float>(NextU64() >> 40) * (1.0f / 16777215.0f);
    // Rounding of min + (max - min) * t may step an ulp past the far end; hold it inside.
    float v = min + (max - min) * t;
    return min <= max ? Math::Clamp(v, min, max) : Math::Clamp(v, max, min);
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Widening to 64 bits first keeps a span such as -2000000000 to 2000000000 from overflowing
    // int.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(NextU64() % span));
}

int Random::RangeInclusive(int min, int max) {
    if (max < min) return min;
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min) + 1;
    return static_cast<int>(min + static_cast<std::int64_t>(NextU64() % span));
}

Vector3 Random::InsideUnitSphere() {
    // Points are drawn from the enclosing cube until one falls in the ball, which keeps the
    // density even but makes the number of draws vary.
    for (;;) {
        Vector3 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(v, v) <= 1.0f) return v;
    }
}

Vector2 Random::InsideUnitCircle() {
    for (;;) {
        Vector2 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(v, v) <= 1.0f) return v;
    }
}

Vector3 Random::OnUnitSphere() {
    for (;;) {
        Vector3 v = InsideUnitSphere();
        float l = glm::dot(v, v);
        // Points very near the centre are redrawn, so the division never meets a zero length.
        if (l > 1e-6f) return v / std::sqrt(l);
    }
}

Random& Random::Global() {
    static Random r(1);
    return r;
}

void Random::SetGlobalSeed(std::uint64_t seed) {
    g_globalSeed = seed;
    Global().Seed(seed);
}

std::uint64_t Random::GlobalSeed() { return g_globalSeed; }

}  // namespace gr
