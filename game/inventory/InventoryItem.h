#pragma once
// Everything the player can own and equip is an item: an outfit, a saw or a pet. Items are data
// assets authored once (content/data/items.json); holders count the pieces owned of each.
#include "engine/core/Curve.h"
#include "engine/scene/DataAsset.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"
#include "game/core/CollectableType.h"

#include <cstdint>
#include <string>

namespace gr {

class Sprite;

enum class ItemRarity : std::int32_t { Common = 0, Rare = 1, Epic = 2, Legendary = 3 };

// One designer curve evaluated at a level number (upgrade prices, pet progression).
class CurveData : public DataAsset {
public:
    gr::Curve Curve;
    float Evaluate(float level) const { return Curve.Evaluate(level); }
};

class InventoryItem : public DataAsset {
public:
    // Unique over all kinds: the stored key of the piece count and the stored equipped value.
    std::string ItemID;
    Ref<Sprite> Icon;
    // Also forms the upgrade-level key (Name + ":level:"): items that share a name share a level.
    std::string Name;
    std::string Description;
    ItemRarity RarityLevel = ItemRarity::Common;
    // Pieces needed before the item counts as owned.
    std::int32_t ShardsCount = 1;
    Ref<Template> Prefab;
    CollectableType Currency = CollectableType::Star;
    std::int32_t Cost = 0;
    // The 1-based level from which the item is offered.
    std::int32_t RequiredLevel = 1;

protected:
    InventoryItem() = default;
};

class InventoryOutfit : public InventoryItem {};

// A saw or a pet: both can be upgraded level by level.
class InventoryUpgradedItem : public InventoryItem {
public:
    Ref<Template> PreviewPrefab;
    Ref<Template> PreviewTradePrefab;
    Ref<Sprite> BoosterIcon;
    Ref<Sprite> InactiveBoosterIcon;
    Ref<Sprite> UpgradeIcon;
    CollectableType UpgradeCurrency = CollectableType::Money;
    // Price of one upgrade at the current 0-based level, truncated toward zero.
    Ref<CurveData> UpgradeCost;
};

}  // namespace gr
