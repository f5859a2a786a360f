#pragma once
// UIFading: a panel that fades in when enabled (after a delay of game time) and out on Disable,
// with extra panels fading alongside. A panel that is not a sub-window waits until no other
// covering window is up, freezes the game's timers while it is up, and (with _isMuteAudio)
// mutes the game while fully open. A sub-window opens inside a window that already froze the
// timers and leaves the flag and the sound alone.
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <vector>

namespace gr {

class CanvasGroup;

class UIFading : public Component {
public:
    std::vector<Ref<CanvasGroup>> _additionalElements;
    float _delay = 0;     // game time
    float _fadeTime = 0.2f;
    bool _isSubWindow = false;
    bool _isMuteAudio = true;

    void Disable();
    // Muting is composed by the audio layer: each open muting panel is one muter, and the master
    // volume is the player's sound toggle while no muter is left.
    void TurnOnSound(bool on);

    CanvasGroup* Group() const { return _canvasGroup.Get(); }
    bool IsCovering() const { return _frozeTimers; }

    void OnEnable() override;
    void OnDisable() override;

private:
    Routine Opening();
    Routine Closing();
    bool Mutes() const { return !_isSubWindow && _isMuteAudio; }

    Ref<CanvasGroup> _canvasGroup;
    bool _frozeTimers = false;
    bool _closing = false;
};

}  // namespace gr
