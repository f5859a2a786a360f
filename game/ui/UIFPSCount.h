#pragma once
// UIFPSCount: a frame-rate display. Every 16 frames it shows the average of the 16 instantaneous
// frame rates (1 / real frame time), rounded half to even. Frames that took no time are skipped.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <cstdint>

namespace gr {

class Text;

class UIFPSCount : public Component {
public:
    Ref<Text> _text;  // found on this node before the first frame tick when empty

    void Start() override;
    void Update() override;

    // The frame rate shown last (0 before the first 16 frames).
    int Shown() const { return _shown; }

private:
    float _timer = 0;
    std::int32_t _frameCount = 0;
    int _shown = 0;
};

// UISetingsHandler: the sound on/off toggle. The player's choice is kept in the stored settings
// under "SoundOn", so it survives a restart; windows that mute while open do not change it.
class UISetingsHandler : public Component {
public:
    static constexpr const char* kSoundKey = "SoundOn";

    void SoundToggle(bool on);
    // The stored choice (on when nothing is stored yet).
    static bool StoredSoundOn();

    void Awake() override;
};

}  // namespace gr
