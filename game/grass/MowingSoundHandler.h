#pragma once
// MowingSoundHandler: the saw's loop sounds exactly while the character is mowing.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace gr {

class LoopSoundHandler;

class MowingSoundHandler : public Component {
public:
    void Start() override;
    void Update() override;

private:
    Ref<LoopSoundHandler> _loopSound;
};

}  // namespace gr
