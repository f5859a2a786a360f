/*
 * Counts the riders of each channel in one table shared by all holds, so that overlapping rides
 * raise only at the first Take and the last Release. Drop works from the stored id, not the
 * channel object, so the count is given back even when that object is gone.
 */
#include "game/player/MountHold.h"

#include <unordered_map>

namespace gr {
namespace {

// Riders per channel, by the channel's instance id: a channel made after another one went
// never inherits its count.
std::unordered_map<std::uint64_t, int>& RiderCounts() {
    static std::unordered_map<std::uint64_t, int> riders;
    return riders;
}

}  // namespace

MountHold::~MountHold() {
    if (_held) Drop();
}

void MountHold::Take(const Ref<BoolEvent>& channel) {
    if (_held) return;
    _held = true;
    _channel = channel;
    BoolEvent* e = channel.Get();
    // Id 0 marks a hold without a channel: it is held but not counted.
    _channelId = e ? e->InstanceId() : 0;
    if (!e) return;
    if (++RiderCounts()[_channelId] == 1) e->Raise(true);
}

void MountHold::Release() {
    if (!_held) return;
    const int left = Drop();
    // With two riders the first Release leaves 1 and stays silent; the second leaves 0 and raises
    // false.
    if (BoolEvent* e = _channel.Get(); e && left == 0) e->Raise(false);
    _channel.Reset();
}

int MountHold::Drop() {
    _held = false;
    if (_channelId == 0) return 0;
    auto& riders = RiderCounts();
    auto it = riders.find(_channelId);
    if (it == riders.end()) return 0;
    const int left = --it->second;
    if (left <= 0) riders.erase(it);
    return left > 0 ? left : 0;
}

int MountHold::Riders(const BoolEvent& channel) {
    auto& riders = RiderCounts();
    auto it = riders.find(channel.InstanceId());
    return it == riders.end() ? 0 : it->second;
}

void MountHold::ResetForTesting() { RiderCounts().clear(); }

}  // namespace gr
