#pragma once
// The inventory screen (outfits, pets and saws), the saw and pet upgrade windows, the first-pet
// window and the buttons of the play screen that open them.
namespace gr {
class Node;
class World;
}  // namespace gr

namespace gr::content::inventory {

// DataAssetEvents of the tabs: the item just bought and owned, and the equipped item when the
// tab closes. The pets tab buys nothing; its unlocks are the pets' own channel.
inline constexpr const char* kOutfitUnlocked = "OutfitUnlocked";
inline constexpr const char* kSawUnlocked = "SawUnlocked";
inline constexpr const char* kOutfitSelected = "OutfitSelected";
inline constexpr const char* kSawSelected = "SawSelected";
inline constexpr const char* kPetSelected = "PetSelected";
inline constexpr const char* kPetFirstSelected = "PetFirstSelected";  // DataAssetEvent: the pet chosen on the first-pet window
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
// The first-pet window, opened when the first egg breaks while the player owns no pet (and
// after each further field of that run until a pet is chosen).
void AddPetShop(World& world);
// The pop-up that presents a newly unlocked saw or pet.
Node* AddUnlockPopup(World& world);
// Reports the tabs' and the pet window's unlocks and selections to the analytics.
void WireItemAnalytics(World& world);
// The preview scene of the screens (--scene inventory).
void RegisterPreviews();

}  // namespace gr::content::inventory
