#pragma once
// The player character. Until the character's own code lands this is a stand-in with the state
// that the level manager reads; scenes without a character run without one.
#include "engine/scene/Component.h"

namespace gr {

class CharacterControll : public Component {
public:
    // True while riding the grass-cutter mount (the advertisement timer waits meanwhile).
    bool IsMount = false;
};

}  // namespace gr
