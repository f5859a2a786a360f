#pragma once
// UIBonusAvailable: the bonus button, usable from 25 stars on. Bound to the stars channel, whose
// payload is the star total with a sign (negative for a silent refresh); the sign plays no part.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <cstdint>

namespace gr {

class Button;

class UIBonusAvailable : public Component {
public:
    Ref<Button> _button;  // this node's button when empty

    void OnStarCollect(std::int32_t value);

    void Awake() override;
};

// UICollectEventHandler: turns a positive collect count into a plain refresh event (a sound,
// a highlight) and ignores silent refreshes and zero.
class VoidEvent;
class UICollectEventHandler : public Component {
public:
    Ref<VoidEvent> onUIUpdate;

    void HandleCollect(std::int32_t count);
};

}  // namespace gr
