/*
 * Turns the designer JSON of the player into assets: saws and outfits with their prices, looks and
 * templates, and the values for movement, camera and joystick. LoadPlayerAssets is the entry: it
 * creates the event channels, finds both embedded texts, fills PlayerDesign through
 * ParsePlayerDesign and builds the InventoryCollection through ParseItemCatalogue. The id of the
 * default saw comes back from the catalogue and is stored in the design. Parsing stops at the
 * first error, which travels up as text and is logged by LoadPlayerAssets. AddPlayer finds these
 * assets by name, so loading has to come before it.
 */
#include "content/DataReader.h"
#include "content/player/PlayerContent.h"
#include "content/player/PlayerModels.h"

#include "engine/core/Embedded.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "game/core/GameEvent.h"
#include "game/inventory/InventoryCollection.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <map>
#include <set>

namespace gr::content::player {
namespace {
using nlohmann::json;

using Reader = DataReader;

// These tables list the words the JSON may use. A new enum value can be chosen by a designer once
// it has a word here.
const std::map<std::string, ItemRarity> kRarities{
    {"common", ItemRarity::Common}, {"rare", ItemRarity::Rare}, {"epic", ItemRarity::Epic}, {"legendary", ItemRarity::Legendary}};
// Serves both the purchase currency of an item and the upgradeCurrency of a saw, so a word added
// here becomes valid in both places.
const std::map<std::string, CollectableType> kCurrencies{
    {"none", CollectableType::None}, {"stars", CollectableType::Star}, {"money", CollectableType::Money}, {"vegetables", CollectableType::Vegetable}};
const std::map<std::string, SawLook> kSawLooks{{"disc", SawLook::Disc}, {"trimmer", SawLook::Trimmer}, {"twin", SawLook::Twin}};
const std::map<std::string, HatLook> kHatLooks{{"none", HatLook::None},     {"cap", HatLook::Cap},       {"straw", HatLook::Straw},
                                               {"ranger", HatLook::Ranger}, {"beanie", HatLook::Beanie}, {"helmet", HatLook::Helmet},
                                               {"tall", HatLook::Tall},     {"crown", HatLook::Crown},   {"wizard", HatLook::Wizard},
                                               {"antenna", HatLook::Antenna}, {"ears", HatLook::Ears}};

// Fills the fields that saws and outfits share. The && chain stops at the first field that fails,
// so r.error describes that field; the item then holds just the values read before it, and the
// callers abandon the whole catalogue.
bool ReadCommon(Reader& r, const json& j, const std::string& where, InventoryItem& item) {
    return r.Text(j, where, "id", item.ItemID) && r.Text(j, where, "name", item.Name) &&
           r.Text(j, where, "description", item.Description, false) && r.Enum(j, where, "rarity", kRarities, item.RarityLevel) &&
           r.Int(j, where, "shards", item.ShardsCount, 0) && r.Enum(j, where, "currency", kCurrencies, item.Currency) &&
           r.Int(j, where, "cost", item.Cost, 0) && r.Int(j, where, "requiredLevel", item.RequiredLevel, 1);
}

}  // namespace

// Returns the id of the default saw. Saws and outfits are read first because the three id lists
// and the default saw are checked against them.
Result<std::string> ParseItemCatalogue(std::string_view text, std::string_view file, World& world) {
    // With exceptions switched off, broken JSON comes back as a discarded value, which has to be
    // tested before the root is used.
    json root = json::parse(text.begin(), text.end(), nullptr, false);
    const std::string f(file);
    if (root.is_discarded()) return Fail(f + ": not valid JSON");
    if (!root.is_object()) return Fail(f + ": expected an object with the item lists");
    static const std::set<std::string> known{"defaultSaw", "saws", "outfits", "moneyOutfits", "starOutfits", "shardOutfits", "pets"};
    // Unknown keys are an error, so a misspelt list name is reported by that name and not just as
    // a missing list.
    for (auto it = root.begin(); it != root.end(); ++it)
        if (!known.count(it.key())) return Fail(f + ": '" + it.key() + "': not a list of the catalogue");
    Reader r{std::string(f)};
    AssetRegistry& assets = world.Assets();
    auto* collection = assets.Create<InventoryCollection>("InventoryCollection");
    std::string defaultSaw;
    if (!r.Text(root, "catalogue", "defaultSaw", defaultSaw)) return Fail(r.error);

    // Returns nullptr both for a missing key and for a value that is not a list, with the reason
    // left in r.error. Callers have to look at r.error afterwards; an empty list is valid and
    // simply gives no items.
    auto list = [&](const char* key) -> const json* {
        const json* j = r.Field(root, "catalogue", key);
        if (j && !j->is_array()) {
            r.Fail(key, "expected a list, got " + j->dump());
            return nullptr;
        }
        return j;
    };

    std::map<std::string, InventoryOutfit*> outfitsById;
    if (const json* saws = list("saws")) {
        for (std::size_t i = 0; i < saws->size(); ++i) {
            const json& j = (*saws)[i];
            // The position in the list, counted from 0, goes into the messages: a bad price curve
            // on the second saw is reported at 'saws[1].upgradeCost'.
            const std::string where = std::string("saws[") + std::to_string(i) + "]";
            // Created without a name because the id is still unread; SetName gives it the id once
            // the fields have been accepted.
            auto* item = assets.Create<InventoryUpgradedItem>("");
            SawLook look = SawLook::Disc;
            Color color;
            if (!ReadCommon(r, j, where, *item) || !r.Enum(j, where, "look", kSawLooks, look) || !r.Colour(j, where, "color", color) ||
                !r.Enum(j, where, "upgradeCurrency", kCurrencies, item->UpgradeCurrency))
                return Fail(r.error);
            const json* cost = r.Field(j, where, "upgradeCost");
            if (!cost) return Fail(r.error);
            auto curve = Curve::FromJson(*cost, f + ": '" + where + ".upgradeCost'");
            if (!curve) return Fail(curve.Message());
            item->SetName(item->ItemID);
            // The price curve is an asset of its own, named after the saw: the id "basic" would
            // give "basic:upgradeCost". Two saws with one id would therefore ask for the same
            // asset name.
            auto* price = assets.Create<CurveData>(item->ItemID + ":upgradeCost");
            price->Curve = std::move(curve.Value());
            item->UpgradeCost = Ref<CurveData>(price);
            item->Prefab = Ref<Template>(SawTemplate(world, item->ItemID, look, color));
            // Both previews come from the same builder and differ just in the last flag, which is
            // true for the trade preview.
            item->PreviewPrefab = Ref<Template>(SawPreviewTemplate(world, item->ItemID, false));
            item->PreviewTradePrefab = Ref<Template>(SawPreviewTemplate(world, item->ItemID, true));
            collection->AllSawsList.emplace_back(item);
        }
    }
    // A null from list() skips the loop above without returning, so a missing or malformed list is
    // caught here.
    if (!r.error.empty()) return Fail(r.error);
    if (const json* outfits = list("outfits")) {
        for (std::size_t i = 0; i < outfits->size(); ++i) {
            const json& j = (*outfits)[i];
            const std::string where = std::string("outfits[") + std::to_string(i) + "]";
            auto* item = assets.Create<InventoryOutfit>("");
            Color shirt, hatColor;
            HatLook hat = HatLook::None;
            if (!ReadCommon(r, j, where, *item) || !r.Colour(j, where, "shirt", shirt) || !r.Enum(j, where, "hat", kHatLooks, hat) ||
                !r.Colour(j, where, "hatColor", hatColor))
                return Fail(r.error);
            item->SetName(item->ItemID);
            item->Prefab = Ref<Template>(OutfitTemplate(world, item->ItemID, shirt, hat, hatColor));
            collection->AllOutfitsList.emplace_back(item);
            // emplace keeps the first outfit under an id; a later one with the same id would not
            // replace it in this lookup.
            outfitsById.emplace(item->ItemID, item);
        }
    }
    if (!r.error.empty()) return Fail(r.error);
    // The trade and shard lists name outfits of the main list, so that every outfit's pieces
    // are loaded again at a restart.
    for (auto [key, target] : {std::pair{"moneyOutfits", &collection->AllMoneyOutfits}, std::pair{"starOutfits", &collection->AllStarOutfits},
                               std::pair{"shardOutfits", &collection->AllShardOutfits}}) {
        // Here a null list ends the parse at once, so the three id lists have to be present even
        // when they are empty.
        const json* ids = list(key);
        if (!ids) return Fail(r.error);
        for (std::size_t i = 0; i < ids->size(); ++i) {
            const std::string where = std::string(key) + "[" + std::to_string(i) + "]";
            const json& id = (*ids)[i];
            // Tested before get<std::string>(), which throws on a JSON value of another type.
            if (!id.is_string()) return Fail(f + ": '" + where + "': expected an outfit id, got " + id.dump());
            auto it = outfitsById.find(id.get<std::string>());
            if (it == outfitsById.end()) return Fail(f + ": '" + where + "': no outfit '" + id.get<std::string>() + "' in outfits");
            // Adds the outfit object that the main list already holds, not a second item, so its
            // state is shared between the lists.
            target->emplace_back(it->second);
        }
    }
    // Runs after the lists are filled, so that the collection is checked as a whole.
    if (auto check = collection->Check(f); !check) return Fail(check.Message());
    // The default saw has to be one of the saws just read. With an empty saw list found stays
    // false and the catalogue is refused.
    bool found = false;
    for (auto& s : collection->AllSawsList) found = found || s->ItemID == defaultSaw;
    if (!found) return Fail(f + ": 'defaultSaw': no saw '" + defaultSaw + "' in saws");
    return defaultSaw;
}

// Writes straight into out, field by field, so values read before an error are already changed
// when it fails. It does not touch defaultSaw, which comes from the item catalogue.
Result<void> ParsePlayerDesign(std::string_view text, std::string_view file, PlayerDesign& out) {
    json root = json::parse(text.begin(), text.end(), nullptr, false);
    const std::string f(file);
    if (root.is_discarded()) return Fail(f + ": not valid JSON");
    if (!root.is_object()) return Fail(f + ": expected an object of designer values");
    Reader r{std::string(f)};
    static const std::set<std::string> known{"movement", "stopAcceleration", "cameraHeight", "cameraOffset", "fieldOfView", "joystickRadius"};
    for (auto it = root.begin(); it != root.end(); ++it)
        if (!known.count(it.key())) return Fail(f + ": '" + it.key() + "': not a designer value of the player");
    const json* m = r.Field(root, "player", "movement");
    // r.error is empty when the key exists but holds something other than an object; that case
    // needs its own message.
    if (!m || !m->is_object()) return Fail(r.error.empty() ? f + ": 'movement': expected an object" : r.error);
    // Pairs a JSON key with the field it fills, so one loop reads and checks the four numbers.
    // Zero is accepted here, while a negative speed is refused.
    for (auto [key, target] : {std::pair{"normalRotationSpeed", &out.movement.NormalRotationSpeed},
                               std::pair{"mowingRotationSpeed", &out.movement.MowingRotationSpeed},
                               std::pair{"normalSpeedFactor", &out.movement.NormalSpeedFactor},
                               std::pair{"mowingSpeedFactor", &out.movement.MowingSpeedFactor}}) {
        const json* v = r.Field(*m, "movement", key);
        if (!v || !r.Number(*v, std::string("movement.") + key, *target)) return Fail(r.error);
        if (*target < 0) return Fail(f + ": 'movement." + key + "': expected a number of 0 or more");
    }
    for (auto [key, target] : {std::pair{"stopAcceleration", &out.stopAcceleration}, std::pair{"fieldOfView", &out.fieldOfView},
                               std::pair{"joystickRadius", &out.joystickRadius}}) {
        const json* v = r.Field(root, "player", key);
        if (!v || !r.Number(*v, key, *target)) return Fail(r.error);
        // Unlike the movement values, zero is refused here. The negated comparison also turns away
        // NaN, which *target <= 0 would let through.
        if (!(*target > 0)) return Fail(f + ": '" + key + "': expected a positive number");
    }
    const json* h = r.Field(root, "player", "cameraHeight");
    if (!h) return Fail(r.error);
    auto curve = Curve::FromJson(*h, f + ": 'cameraHeight'");
    if (!curve) return Fail(curve.Message());
    out.cameraHeight = std::move(curve.Value());
    const json* o = r.Field(root, "player", "cameraOffset");
    if (!o) return Fail(r.error);
    // Exactly three numbers are needed, since the loop below reads the indices 0 to 2.
    if (!o->is_array() || o->size() != 3) return Fail(f + ": 'cameraOffset': expected [x, y, z], got " + o->dump());
    for (int i = 0; i < 3; ++i)
        if (!r.Number((*o)[i], "cameraOffset", out.cameraOffset[i])) return Fail(r.error);
    return {};
}

// Can be called again: channels, design and catalogue that exist are kept, so references to them
// stay valid. The design values are read anew on each call.
bool LoadPlayerAssets(World& world) {
    AssetRegistry& a = world.Assets();
    if (!a.Find<VoidEvent>(kSawChangedChannel)) a.Create<VoidEvent>(kSawChangedChannel);
    if (!a.Find<VoidEvent>(kSawShrinkChannel)) a.Create<VoidEvent>(kSawShrinkChannel);
    if (!a.Find<BoolEvent>(kBoosterChannel)) a.Create<BoolEvent>(kBoosterChannel);
    if (!a.Find<IntEvent>(kCameraLockChannel)) a.Create<IntEvent>(kCameraLockChannel);
    const EmbeddedFile* design = Embedded::Find("data/player.json");
    const EmbeddedFile* items = Embedded::Find("data/items.json");
    if (!design || !items) {
        // Names the player file when both are missing, as the item file is named just when the
        // design was found.
        Log::Error("{}: missing from the build", design ? kItemsFile : kPlayerFile);
        return false;
    }
    auto* d = world.Assets().Find<PlayerDesign>(PlayerDesign::kAssetName);
    if (!d) d = world.Assets().Create<PlayerDesign>(PlayerDesign::kAssetName);
    if (auto r = ParsePlayerDesign(std::string_view(design->data, design->size), kPlayerFile, *d); !r) {
        Log::Error("{}", r.Message());
        return false;
    }
    // With the catalogue in place the items are not built a second time. The design object is
    // reused as well, so the defaultSaw stored by the earlier load is still there.
    if (world.Assets().Find<InventoryCollection>("InventoryCollection")) return true;
    auto r = ParseItemCatalogue(std::string_view(items->data, items->size), kItemsFile, world);
    if (!r) {
        Log::Error("{}", r.Message());
        return false;
    }
    d->defaultSaw = r.Value();
    return true;
}

}  // namespace gr::content::player
