#include "game/ads/Rewarded.h"

namespace gr {

bool Rewarded::IsReady() { return false; }

void Rewarded::ShowAd(std::function<void()>, const std::string&) {}

}  // namespace gr
