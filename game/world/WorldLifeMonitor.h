#pragma once
// WorldLifeMonitor: after each completed field, one progress line of what keeps the road alive
// for long runs: the timed sequences running, the scene nodes alive, the resident memory, and
// whether any node stands at a position that is not a number (an error names the first).
#include "engine/scene/Component.h"

#include <cstddef>
#include <string>

namespace gr {

class WorldLifeMonitor : public Component {
public:
    struct Figures {
        std::size_t sequences = 0;
        std::size_t nodes = 0;
        std::size_t badPositions = 0;
        long rssKiB = 0;
        std::string firstBad;
    };
    // Walks every scene of the world.
    static Figures Measure(World& world);
    // Bound to the field-completed channel.
    void OnFieldCompleted(int level);
};

}  // namespace gr
