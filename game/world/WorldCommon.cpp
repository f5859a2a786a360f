/*
 * Sets up the collision matrix for the world's layers and holds the roadside's random source,
 * created lazily.
 */
#include "game/world/WorldCommon.h"

#include "engine/physics/Physics.h"

#include <optional>

namespace gr {

namespace {
std::optional<Random>& Source() {
    static std::optional<Random> r;
    return r;
}
}  // namespace

void WorldLayers::IsolateLayers() {
    for (int layer : {kSaw, kRodent, kRodentTarget, kTraffic})
        for (int other = 0; other < kLayerCount; ++other) Physics::IgnoreLayerCollision(layer, other, true);
    // A prop layer pair is ignored unless both sides are kProp.
    for (int other = 0; other < kLayerCount; ++other) Physics::IgnoreLayerCollision(kProp, other, other != kProp);
}

Random& WorldRandom() {
    auto& r = Source();
    // The global seed is read here once; changing it later has no effect until a reset.
    if (!r) r.emplace(Random::GlobalSeed() * 0x9E3779B97F4A7C15ull + 0x5eed);
    return *r;
}

void ResetWorldRandomForTesting() { Source().reset(); }

}  // namespace gr
