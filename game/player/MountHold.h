#pragma once
// The rides on the grass-cutter mount (the booster, the mower car of a booster garage, the
// farmer's mower at the hay truck) share one on/off channel. Each ride holds the mount while it
// runs: the channel says true when the first ride takes hold and false once the last one has let
// go, so rides that overlap keep the player mounted (and the camera wide) until the last ends.
#include "engine/scene/Object.h"
#include "game/core/GameEvent.h"

#include <cstdint>

namespace gr {

class MountHold {
public:
    MountHold() = default;
    // A hold that goes with its owner lets go without a word: the owner ends its ride when it
    // is disabled, so this only keeps the count right as the world is torn down.
    ~MountHold();
    MountHold(const MountHold&) = delete;
    MountHold& operator=(const MountHold&) = delete;

    // Holds the mount on `channel`; raises true when no other ride holds it. Nothing if this
    // hold is already taken.
    void Take(const Ref<BoolEvent>& channel);
    // Lets go; raises false when it was the last ride on the channel. Nothing if not held.
    void Release();
    bool IsHeld() const { return _held; }

    // The rides holding the mount on `channel` now.
    static int Riders(const BoolEvent& channel);
    static void ResetForTesting();

private:
    int Drop();
    Ref<BoolEvent> _channel;
    std::uint64_t _channelId = 0;
    bool _held = false;
};

}  // namespace gr
