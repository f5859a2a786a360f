// Item holders, the catalogue's checks and the item keys in the stored settings.
#include "tests/game/player/PlayerFixture.h"

#include "content/player/PlayerContent.h"
#include "engine/core/Embedded.h"
#include "game/core/LevelManager.h"
#include "game/inventory/SaveManager.h"

#include <sqlite3.h>

#include <map>

namespace gr::test {
namespace {

using InventoryTest = PlayerTest;

// GainItem() returns true when the gain makes the item owned. Pieces 1 and 2 of 3 are counted but
// change nothing on the character, and the third owns and equips the outfit in the same call.
TEST_F(InventoryTest, ShardItemIsOwnedAndEquippedAtTheThirdPiece) {
    CharacterControll* c = MakeCharacter();
    Step(2);
    InventoryOutfit* puzzle = AddOutfit("outfit_puzzle", 3);
    CharacterInventory* outfits = c->Inventory.Get();
    EXPECT_FALSE(outfits->GainItem(puzzle, 1));
    EXPECT_FALSE(outfits->GainItem(puzzle, 1));
    EXPECT_EQ(outfits->CurrentItem(), nullptr);
    EXPECT_FALSE(outfits->IsItemOwned(puzzle));
    EXPECT_EQ(outfits->GetOwnedShardsCount(puzzle), 2);
    EXPECT_TRUE(outfits->GainItem(puzzle, 1));
    EXPECT_TRUE(outfits->IsItemOwned(puzzle));
    EXPECT_EQ(outfits->CurrentItem(), puzzle);
    ASSERT_NE(outfits->ItemInstance(), nullptr);
    // The worn outfit hangs directly under the character's node, so it moves with the character.
    EXPECT_EQ(outfits->ItemInstance()->Parent(), &c->node());
}

// An item is owned once the pieces held reach the number it needs. Holding 0 is too few for
// outfitA but enough for an item that needs 0, so the same call gives false for one and true for
// the other.
TEST_F(InventoryTest, GainingNothingCreatesAnEntryThatOwnsOnlyFreeItems) {
    CharacterControll* c = MakeCharacter();
    Step(2);
    CharacterInventory* outfits = c->Inventory.Get();
    InventoryOutfit* free = AddOutfit("outfit_free", 0);
    EXPECT_FALSE(outfits->GainItem(outfitA, 0));
    // The entry exists although the outfit is not owned. Being listed in GetOwnedItems() is
    // therefore no proof of ownership, and IsItemOwned() is the question to ask.
    EXPECT_EQ(outfits->GetOwnedItems().count(Ref<InventoryItem>(outfitA)), 1u);
    EXPECT_TRUE(outfits->GainItem(free, 0));
    EXPECT_EQ(outfits->CurrentItem(), free);
}

TEST_F(InventoryTest, OutfitHolderTakesOffForEmptyOrOtherKinds) {
    CharacterControll* c = MakeCharacter();
    Step(2);
    CharacterInventory* outfits = c->Inventory.Get();
    // Both elements are cast to DataAsset* because a braced list needs one common type. A saw
    // given to the outfit holder must act like null: the worn outfit comes off and nothing
    // replaces it.
    for (DataAsset* other : {static_cast<DataAsset*>(nullptr), static_cast<DataAsset*>(sawA)}) {
        outfits->ChangeItem(outfitB);
        ASSERT_NE(outfits->ItemInstance(), nullptr);
        // Kept from before the change, because afterwards the holder no longer leads to the old
        // instance. No frame is stepped in between, so the node has to be marked destroyed at
        // once.
        Node* worn = outfits->ItemInstance();
        outfits->ChangeItem(other);
        EXPECT_EQ(outfits->CurrentItem(), nullptr);
        EXPECT_EQ(outfits->ItemInstance(), nullptr);
        EXPECT_TRUE(worn->IsDestroyed());
    }
}

TEST_F(InventoryTest, CatalogueIdsMustBeUsableAsStoredKeys) {
    // Item ids serve as keys in the stored settings, next to the keys of the run itself. An id
    // must therefore be filled, belong to one item and not look like another kind of key.
    // `secondId` goes to an outfit and is not used when `sameItem` is set.
    struct Case {
        const char* name;
        std::string firstId, secondId;
        bool sameItem;
        const char* error;  // nullptr: accepted
    } cases[] = {
        {"distinct", "saw_x", "saw_y", false, nullptr},
        {"one item in two lists", "saw_x", "saw_x", true, nullptr},
        {"empty", "", "saw_y", false, "'saws[0]': empty item id"},
        {"repeated", "saw_x", "saw_x", false, "'saws[0]': item id 'saw_x' is used by another item"},
        {"run key", "Level", "saw_y", false, "'saws[0]': item id 'Level' is a stored key of the run"},
        {"current saw key", "saw_x", "CurrentItem", false, "'outfits[0]': item id 'CurrentItem' is a stored key of the run"},
        {"offer-level prefix", "saw_x", "#default_hat", false, "'outfits[0]': item id '#default_hat' begins with \"#default\", the prefix of the offer-level keys"},
        {"level suffix", "saw:level:", "hat", false, "'saws[0]': item id 'saw:level:' ends with \":level:\", the suffix of the upgrade-level keys"},
        {"the words inside an id", "saw_level_default", "hat#default:level", false, nullptr},
    };
    for (const Case& k : cases) {
        // A new collection for each case, so ids from the case before cannot count as repeated.
        InventoryCollection c;
        auto* saw = world->Assets().Create<InventoryUpgradedItem>("a");
        saw->ItemID = k.firstId;
        saw->Name = "Shared";
        c.AllSawsList.emplace_back(saw);
        if (k.sameItem) {
            // The same asset stands in two lists, so its id occurs twice but still belongs to one
            // item and is accepted. The "repeated" case uses two assets with one id and is
            // refused.
            c.AllPetsList.emplace_back(saw);
        } else {
            auto* outfit = world->Assets().Create<InventoryOutfit>("b");
            outfit->ItemID = k.secondId;
            outfit->Name = "Shared";  // names may repeat
            c.AllOutfitsList.emplace_back(outfit);
        }
        auto r = c.Check("items.json");
        if (!k.error) {
            EXPECT_TRUE(r.Ok()) << k.name << ": " << (r.Ok() ? "" : r.Message());
        } else {
            ASSERT_FALSE(r.Ok()) << k.name;
            // The whole message is compared: the file name given to Check(), then the list and
            // index of the item, then the reason. With a repeated id it is the saw that gets
            // reported.
            EXPECT_EQ(r.Message(), std::string("items.json: ") + k.error) << k.name;
        }
    }
}

TEST_F(InventoryTest, BrokenCatalogueNamesFileAndField) {
    // Each text breaks one rule, going from the outermost shape to references between lists. The
    // expected message gives the path of the field, so an author can find the entry in the file.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"[1]", "f.json: expected an object with the item lists"},
        {R"({"defaultSaw": "s", "saws": [{"id": "s", "name": "S", "rarity": "mythic", "shards": 0, "currency": "money", "cost": 0,
            "requiredLevel": 1, "look": "disc", "color": "#ffffff", "upgradeCurrency": "money", "upgradeCost": [[0, 1]]}],
            "outfits": [], "moneyOutfits": [], "starOutfits": [], "shardOutfits": []})",
         "f.json: 'saws[0].rarity': expected one of common, epic, legendary, rare, got 'mythic'"},
        {R"({"defaultSaw": "s", "saws": [], "outfits": [], "moneyOutfits": ["o"], "starOutfits": [], "shardOutfits": []})",
         "f.json: 'moneyOutfits[0]': no outfit 'o' in outfits"},
        {R"({"defaultSaw": "s", "saws": [], "outfits": [], "moneyOutfits": [], "starOutfits": [], "shardOutfits": []})",
         "f.json: 'defaultSaw': no saw 's' in saws"},
    };
    for (const Case& k : cases) {
        // Each text is parsed into its own world, so assets created by one case cannot be found by
        // the next.
        World w;
        auto r = content::player::ParseItemCatalogue(k.text, "f.json", w);
        ASSERT_FALSE(r.Ok()) << k.text;
        EXPECT_EQ(r.Message(), k.error);
    }
}

TEST_F(InventoryTest, ShippedCatalogueIsComplete) {
    const EmbeddedFile* f = Embedded::Find("data/items.json");
    ASSERT_NE(f, nullptr);
    World w;
    // The length is passed along with the data, so the parser does not depend on a terminating
    // zero. On success the result's value is the id of the default saw, which the loops below
    // compare with.
    auto r = content::player::ParseItemCatalogue(std::string_view(f->data, f->size), "items.json", w);
    ASSERT_TRUE(r.Ok()) << r.Message();
    auto* c = w.Assets().Find<InventoryCollection>("InventoryCollection");
    std::map<ItemRarity, int> saws, outfits;
    // The default saw is left out of the count, as the player has it from the start. A rarity
    // without any saw reads as 0 from the map and fails the minimum of 3.
    for (auto& s : c->AllSawsList)
        if (s->ItemID != r.Value()) ++saws[s->RarityLevel];
    // Outfits made of several pieces are left out here, so the minimum of 3 for each rarity is met
    // by outfits gained in one go.
    for (auto& o : c->AllOutfitsList)
        if (o->ShardsCount <= 1) ++outfits[o->RarityLevel];
    for (ItemRarity rarity : {ItemRarity::Common, ItemRarity::Rare, ItemRarity::Epic, ItemRarity::Legendary}) {
        EXPECT_GE(saws[rarity], 3);
        EXPECT_GE(outfits[rarity], 3);
    }
    // Shard outfits sit in the main list too, so their pieces load again at a restart.
    EXPECT_GE(c->AllShardOutfits.size(), 2u);
    for (auto& shard : c->AllShardOutfits) {
        bool inMain = false;
        for (auto& o : c->AllOutfitsList) inMain = inMain || o == shard;
        EXPECT_TRUE(inMain) << shard->ItemID;
    }
    for (auto& s : c->AllSawsList)
        if (s->ItemID == r.Value()) {
            // Needing 0 pieces, the default saw is owned as soon as it has an entry, without a
            // purchase.
            EXPECT_EQ(s->ShardsCount, 0);
        }
}

// The keys as the settings file holds them.
std::map<std::string, std::string> ReadSettingsFile(const std::string& path) {
    std::map<std::string, std::string> out;
    sqlite3* db = nullptr;
    // Opened for reading only, so the test cannot create or change the file it inspects. A file
    // that does not open gives an empty map.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &st, nullptr);
    // If the query could not be prepared, `st` is still null and the loop is skipped. The texts
    // are copied into strings because SQLite's pointers last only until the next step.
    while (st && sqlite3_step(st) == SQLITE_ROW)
        out[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    // The statement has to go first: sqlite3_close() refuses to close a connection that still has
    // one open.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// Gives each test a settings store in a temporary directory and can start several runs on it, so
// one test can save, reload and begin a new game.
class SaveTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        ASSERT_TRUE(StoredSettings::Open(dir.Str()).Ok());
    }
    void TearDown() override {
        // The base goes down first, while the store is still open, and the store is closed last,
        // the reverse of SetUp().
        PlayerTest::TearDown();
        StoredSettings::Close();
    }
    // A run: the level manager (a new game or the save), the character, a few frames.
    CharacterControll* StartRun(bool newGame) {
        // The old world and the singletons go before the new world is made, so nothing of the last
        // run carries over in memory. The settings store stays open and is the link between two
        // runs.
        world.reset();
        SingletonRegistry::ResetAllForTesting();
        world = std::make_unique<World>();
        // The catalogue of the fixture lives in the old world's assets: make it again.
        MakeCatalogue();
        world->Construct("LevelManager", [&](Node& n) {
            LevelManager::Settings s;
            s.startNewGame = newGame;
            s.fieldColors = {Colors::kGreen};
            n.AddComponent<LevelManager>()->Configure(s);
        });
        // The level manager is built before the character, so it is already there when the item
        // holders start.
        CharacterControll* c = MakeCharacter();
        Step(2);
        return c;
    }
    TempDir dir;
};

TEST_F(SaveTest, ItemKeysAfterBuyEquipNewGameAndReload) {
    CharacterControll* c = StartRun(true);
    EXPECT_TRUE(c->SawInventory()->GainItem(sawA, 1));  // bought: equipped
    EXPECT_TRUE(c->Inventory->GainItem(outfitA, 1));
    c->Inventory->ChangeItem(outfitB);  // worn without owning it
    // AutoSave() puts the run's state into the settings and Save() brings them to the file. Both
    // are needed before the file is read over a separate connection.
    LevelManager::Instance()->AutoSave();
    StoredSettings::Save();
    auto keys = ReadSettingsFile(dir.Str() + "/settings.db");
    EXPECT_EQ(keys["saw_a"], "1");
    // The value under an item's id is the number of pieces held. The default saw is owned with 0,
    // as it needs none.
    EXPECT_EQ(keys["saw_default"], "0");
    EXPECT_EQ(keys["outfit_a"], "1");
    // Wearing an outfit stores no pieces for it. count() is used because operator[] would itself
    // add the key to the map.
    EXPECT_EQ(keys.count("outfit_b"), 0u);
    EXPECT_EQ(keys["CurrentItem"], "saw_a");
    EXPECT_EQ(keys["CurrentOutfit"], "outfit_b");

    // Taking the outfit off is not remembered.
    c->Inventory->ChangeItem(nullptr);
    LevelManager::Instance()->AutoSave();
    StoredSettings::Save();
    EXPECT_EQ(ReadSettingsFile(dir.Str() + "/settings.db")["CurrentOutfit"], "outfit_b");

    // Reload: the saved items are worn and held again.
    c = StartRun(false);
    EXPECT_EQ(c->SawInventory()->CurrentItem(), sawA);
    EXPECT_EQ(c->Inventory->CurrentItem(), outfitB);
    EXPECT_TRUE(c->SawInventory()->IsItemOwned(sawA));

    // A new game keeps what was owned and equips the default saw and no outfit.
    c = StartRun(true);
    // No AutoSave() this time: starting the new game has itself changed the stored choice of
    // outfit, and only the file has to be brought up to date.
    StoredSettings::Save();
    keys = ReadSettingsFile(dir.Str() + "/settings.db");
    EXPECT_EQ(keys["CurrentOutfit"], "");
    EXPECT_EQ(keys["saw_a"], "1");
    EXPECT_EQ(keys["outfit_a"], "1");
    EXPECT_EQ(c->Inventory->CurrentItem(), nullptr);
    EXPECT_EQ(c->SawInventory()->CurrentItem(), defaultSaw);
    EXPECT_TRUE(c->SawInventory()->IsItemOwned(sawA));
    EXPECT_TRUE(c->Inventory->IsItemOwned(outfitA));
}

}  // namespace
}  // namespace gr::test
