#pragma once
// UIUnlockPopup: what the unlock pop-ups of an item and of the truck share. The pop-up comes up
// with its lock closed; then, one after another, the lock springs open, the title shows, the
// description shows (where the pop-up has that step), and the pop-up fades out by itself.
// Hidden, it is set back for the next time: title and description hidden, the lock closed.
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace gr {

class Node;
class UIFading;

class UIUnlockPopup : public Component {
public:
    float _duration = 5;  // not read: the pop-up closes on its own timing
    Ref<UIFading> _uiFading;
    Ref<Node> _title;
    Ref<Node> _description;
    Ref<Node> _lockClose;
    Ref<Node> _loclOpen;

    void OnDisable() override;

protected:
    // The waits before each step, in seconds of game time, or of real time for a pop-up that
    // plays on while the game is frozen under it.
    struct Timing {
        bool realTime = false;
        float lock = 0;
        float title = 0;
        float description = -1;  // below zero: the pop-up has no description step
        float close = 0;
    };
    Routine Unveil(Timing timing);
    // What else comes up as the lock opens, just before it does.
    virtual void OnUnlocking() {}
    // Title and description hidden, the lock closed.
    void ResetView();
};

}  // namespace gr
