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

// UISetingsHandler: the settings corner of the play screen. Its sound toggle sets the game's
// master volume (on or off; windows that mute while open still mute on top of it) and keeps the
// player's choice in the stored settings under "SoundOn", so it survives a restart. The M key
// toggles the sound too; the F key shows or hides the frame-rate display, kept under "ShowFps".
class UISetingsHandler : public Component {
public:
    static constexpr const char* kSoundKey = "SoundOn";
    static constexpr const char* kFpsKey = "ShowFps";

    Ref<Node> _removeAdsInactive;  // not read
    Ref<Node> _soundOffMark;       // shown while the sound is off (a strike over the speaker)
    Ref<Node> _fpsDisplay;         // the frame-rate display, shown while "ShowFps" is set

    void SoundToggle(bool on);
    // The button's click: the sound the other way round.
    void FlipSound() { SoundToggle(!SoundOn()); }
    void ShowFps(bool show);
    bool SoundOn() const;

    // The stored choices (sound on, frame rate hidden when nothing is stored yet).
    static bool StoredSoundOn();
    static bool StoredShowFps();

    void Start() override;
    void Update() override;

private:
    void ShowState();
};

}  // namespace gr
