#pragma once
// Rewarded advertisements, class-wide. Until the ad controller lands no advertisement is ever
// ready and showing one does nothing, so prices paid by watching one cannot be paid.
#include <functional>
#include <string>

namespace gr {

class Rewarded {
public:
    static bool IsReady();
    // Shows a rewarded advertisement under `placement`; `onReward` runs once if and when the
    // reward is earned. Does not check readiness itself.
    static void ShowAd(std::function<void()> onReward, const std::string& placement);
};

}  // namespace gr
