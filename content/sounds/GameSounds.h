#pragma once
// The game's sounds, synthesized at start-up as small mono clips in the world's asset registry:
// the saw's loop, pops, coins, footsteps on grass and on concrete, the engine's hum and the two
// ad jingles. Variants of one sound are numbered ("coin_1", "coin_2", ...).
#include <string>
#include <vector>

namespace gr {
class World;
class AudioClip;
}

namespace gr::content {

inline constexpr int kSoundRate = 22050;

// Creates every clip (once per world; a second call finds them and does nothing).
void SynthesizeSounds(World& world);
// A synthesized clip by name, or nullptr.
AudioClip* FindSound(World& world, const std::string& name);
// Every name SynthesizeSounds makes, in a fixed order.
std::vector<std::string> SoundNames();

// The synthesis itself (samples in -1..1 at kSoundRate), for tests and for writing WAV files.
std::vector<float> SynthesizeSound(const std::string& name);

}  // namespace gr::content
