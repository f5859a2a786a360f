#pragma once
// The inventory screen (outfits, pets and saws), the saw and pet upgrade windows, the first-pet
// window and the buttons of the play screen that open them.
namespace gr {
class Node;
class World;
}  // namespace gr

namespace gr::content::inventory {

inline constexpr const char* kItemSelected = "ItemSelected";      // DataAssetEvent: the equipped item when a tab closes
inline constexpr const char* kItemUnlocked = "ItemUnlocked";      // DataAssetEvent: an item just bought and owned
inline constexpr const char* kPreviewItem = "PreviewItem";        // DataAssetEvent: the item to show in the preview
inline constexpr const char* kBuyOutfit = "BuyOutfit";            // VoidEvent
inline constexpr const char* kBuySaw = "BuySaw";                  // VoidEvent
inline constexpr const char* kItemUpgraded = "ItemUpgraded";      // VoidEvent
inline constexpr const char* kInventoryButton = "InventoryButton";  // the play screen's button that opens the screen
inline constexpr const char* kPlayButtonsCanvas = "PlayButtonsUI";  // the canvas of the play screen's own buttons, just over the HUD
inline constexpr const char* kSawUpgradeButton = "SawUpgradeButton";

// Gives every item without an icon one drawn from its kind, tinted after its id.
void AddItemIcons(World& world);
// Builds the screens and the play screen's buttons (switched off until opened).
Node* AddInventory(World& world);
// The saw and pet upgrade windows and the play screen's floating buttons that open them.
void AddUpgradeWindows(World& world);
// The first-pet window, offered after a field while the player owns no pet.
void AddPetShop(World& world);

}  // namespace gr::content::inventory
