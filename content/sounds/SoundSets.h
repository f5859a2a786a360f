#pragma once
// The game's sound-clip sets and which channel plays which, read from data/sounds.json: each set
// names its synthesized clips, a base volume, a random spread and whether variants are picked at
// random or in turn. The sets live in the world's assets as "Sounds:<name>".
#include "engine/core/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace gr {
class World;
class Node;
class AudioClipsData;
namespace content {

inline constexpr const char* kSoundsFile = "content/data/sounds.json";
// VoidEvent: a full-screen ad closed (made with the level sounds).
inline constexpr const char* kAdClosed = "AdClosed";

struct SoundSetDesign {
    std::string name;
    std::vector<std::string> clips;
    float volume = 1;
    float spreadMin = 0, spreadMax = 0;
    bool randomly = true;
};
struct SoundBinding {
    // A VoidEvent, an IntEvent (played when its payload is positive), a BoolEvent (played when it
    // turns on) or a DataAssetEvent (played for any item).
    std::string channel;
    std::string set;
    bool anyValue = false;  // an IntEvent whose every raise sounds (a piece index, say)
};
struct SoundDesign {
    std::vector<SoundSetDesign> sets;
    std::vector<SoundBinding> levelSounds;
};

// Reads the text of a sounds file. An error names the file and the field; a set naming a clip
// that is not synthesized, or a binding naming a set that does not exist, is an error too.
Result<SoundDesign> ParseSoundDesign(std::string_view text, std::string_view file);

// Loads the embedded sounds file into the world's assets (idempotent); false with an error
// logged when it is broken.
bool LoadSoundSets(World& world);
// A loaded set by name ("coins"), or nullptr.
AudioClipsData* FindSoundSet(World& world, const std::string& name);
// The one-shots of the level: a node with a LevelSoundsHandler whose items play the bound sets.
// Channels with a number payload reach it through a UICollectEventHandler each, so that only
// gains (positive payloads) sound; a switch sounds when it turns on, an item channel for any
// item. Bindings whose channel is not loaded are skipped.
void AddLevelSounds(World& world);

// A part that moves now and then (a shop's shutter) sounds as it starts to move: `set` plays
// once on a spatial source at the part, each time the part sets off after standing still.
void AddMovingPartSound(Node& part, const std::string& set);

}  // namespace content
}  // namespace gr
