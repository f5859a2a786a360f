#pragma once
// What the upgrade windows show of a saw or a pet.
#include <cstdint>

namespace gr {

struct ItemUpgradeInfo {
    std::int32_t CurrentLevel = 0;
    std::int32_t MaxLevel = 0;
    virtual ~ItemUpgradeInfo() = default;
};

struct SawUpgradeInfo : ItemUpgradeInfo {
    // Percent added to the saw's base width and reach.
    std::int32_t CurrentRadius = 0;
    std::int32_t NextRadius() const { return HasUpgrade() ? CurrentRadius + 1 : CurrentRadius; }
    bool HasUpgrade() const { return MaxLevel >= CurrentLevel; }
};

// Percentages of the pet's attributes at level 0 (100 = base), truncated toward zero.
struct PetUpgradeInfo : ItemUpgradeInfo {
    std::int32_t CurrentRadius = 100;
    std::int32_t NextRadius = 100;
    std::int32_t CurrentPower = 100;
    std::int32_t NextPower = 100;
    std::int32_t CurrentEnergy = 100;
    std::int32_t NextEnergy = 100;
};

}  // namespace gr
