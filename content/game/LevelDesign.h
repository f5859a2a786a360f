#pragma once
// The level manager's designer values, read from data/level.json when the world's assets load.
#include "engine/core/Result.h"
#include "engine/scene/DataAsset.h"
#include "game/core/LevelManager.h"

#include <string>
#include <string_view>

namespace gr {
class World;
namespace content {

class LevelDesign : public DataAsset {
public:
    static constexpr const char* kAssetName = "LevelDesign";
    static constexpr const char* kFile = "content/data/level.json";
    LevelManager::Settings settings;
};

// Reads the designer values from the text of a level file. An error names the file, the field
// and what was expected. Values that cannot work (no field colours, a capacity that is not
// positive) are errors too.
Result<LevelManager::Settings> ParseLevelDesign(std::string_view text, std::string_view file);

// Parses the embedded level file into a LevelDesign asset; false (error logged) when it is broken.
bool LoadLevelDesign(World& world);

}  // namespace content
}  // namespace gr
