#pragma once
// CheracterDetector: a trigger volume that reports the character once per arming.
#include "engine/scene/Component.h"
#include "game/core/GameEvent.h"

namespace gr {

class Collider;

class CheracterDetector : public Component {
public:
    Ref<VoidEvent> onCheracterDetected;

    bool IsReached() const { return _isReached; }
    // Arms the detector again.
    void ResetTrigger();

    void OnTriggerEnter(Collider& other) override;

private:
    bool _isReached = false;
};

}  // namespace gr
