#pragma once
// UILevelCounter: the level number. It shows the current level silently at start and the next
// level, with the counter's pulse, a moment after a completion.
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <cstdint>

namespace gr {

class Text;
class UICollectableCounter;

class UILevelCounter : public Component {
public:
    float _delayDuration = 0.5f;

    void OnLevelComplete(std::int32_t value);

    void Start() override;

private:
    Routine ShowLater(std::int32_t value);

    Ref<Text> _label;
    Ref<UICollectableCounter> _counter;
};

}  // namespace gr
