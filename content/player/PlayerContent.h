#pragma once
// The player's content: the character built from primitives (body, head, arms, legs, a cap)
// with its animator, the saws and outfits of the item catalogue, the ride-on mower, the camera
// rig and the on-screen joystick. Designer values come from data/player.json, the catalogue
// from data/items.json.
#include "engine/core/Curve.h"
#include "engine/core/Result.h"
#include "engine/scene/DataAsset.h"
#include "game/player/CharacterControll.h"

#include <string>
#include <string_view>

namespace gr {
class Node;
class UIJoyStick;
class World;
class InventoryCollection;
namespace content::player {

inline constexpr const char* kItemsFile = "content/data/items.json";
inline constexpr const char* kPlayerFile = "content/data/player.json";

// The player's channels (made by LoadPlayerAssets). The booster raises true when a booster
// starts and false when it ends: the character mounts the ride-on mower meanwhile, and the
// camera widens. Cuttable props raise the shrink; the camera lock takes the codes 0, 1 and 2.
inline constexpr const char* kSawChangedChannel = "SawChanged";      // VoidEvent
inline constexpr const char* kSawShrinkChannel = "SawShrink";        // VoidEvent
inline constexpr const char* kBoosterChannel = "Booster";            // BoolEvent
inline constexpr const char* kCameraLockChannel = "CameraLock";      // IntEvent

class PlayerDesign : public DataAsset {
public:
    static constexpr const char* kAssetName = "PlayerDesign";
    MovmentParams movement;
    float stopAcceleration = 1;
    Curve cameraHeight;
    Vector3 cameraOffset{-11, 18, -11};
    float fieldOfView = 65;
    float joystickRadius = 110;  // ring radius in canvas units (1080 wide)
    std::string defaultSaw;
};

// Reads the designer values of the character and the camera. An error names the file and field.
Result<void> ParsePlayerDesign(std::string_view text, std::string_view file, PlayerDesign& out);
// Reads the item catalogue into `world`'s assets (the items, their templates and curves, and
// the InventoryCollection). Item ids are checked: none empty, none repeated, none a run key.
// Returns the id of the default saw.
Result<std::string> ParseItemCatalogue(std::string_view text, std::string_view file, World& world);
// Both files from the build; false (error logged) when one is broken.
bool LoadPlayerAssets(World& world);

struct PlayerNodes {
    Node* character = nullptr;
    Node* camera = nullptr;
    UIJoyStick* joystick = nullptr;
};
// The character at `position`, the camera rig behind it and the joystick canvas.
PlayerNodes AddPlayer(World& world, const Vector3& position);

}  // namespace content::player
}  // namespace gr
