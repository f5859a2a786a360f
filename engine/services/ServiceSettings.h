#pragma once
// Settings of the outside services: the ad SDK key, the two ad unit ids, the privacy-policy
// address, the application identifier and whether the network counts as reachable. The program
// says where they come from (the text and its name) and which environment variables, if any,
// override each field. AdNetworkSettings tune the simulated ad network.
// A bad value stops start-up with a message naming the source (or variable) and the field; the
// SDK key itself is never part of a message.
#include "engine/core/Result.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gr {

struct ServiceSettings {
    std::string sdkKey;
    std::string interstitialAdUnitId;
    std::string rewardedAdUnitId;
    std::string privacyPolicyUrl;
    std::string applicationIdentifier;
    bool networkReachable = false;

    // The environment variable that overrides each field; an empty name: no override.
    struct EnvNames {
        std::string sdkKey;
        std::string interstitialAdUnitId;
        std::string rewardedAdUnitId;
        std::string privacyPolicyUrl;
        std::string applicationIdentifier;
        std::string networkReachable;  // "0", "1", "true" or "false"
    };
    // `source` names the text in messages. `getenv` reads the variables of `names` (nullptr:
    // nothing is overridden).
    using Env = std::function<const char*(const char*)>;
    static Result<ServiceSettings> Parse(std::string_view json, const std::string& source, const Env& getenv = nullptr,
                                         const EnvNames& names = {});
};

// How the simulated player treats an ad: watches it to the end, closes it early (a rewarded ad
// then pays nothing), or leaves it to the person at the screen (headless runs: watches).
enum class AdViewer { Watch, CloseEarly, Player };

struct SimulatedNetworkEntry {
    std::string name;
    double minRevenue = 0;  // USD per impression
    double maxRevenue = 0;
};

struct AdNetworkSettings {
    float fillRate = 1;               // chance that a load finds an ad
    float minLoadSeconds = 0.5f;      // load latency, real time
    float maxLoadSeconds = 1.5f;
    float initSeconds = 0.2f;         // time until the service reports it is initialised
    float interstitialSeconds = 5;    // countdown before the close button appears
    float rewardedSeconds = 10;       // watching time that earns the reward
    AdViewer viewer = AdViewer::Watch;
    float closeEarlyAfterSeconds = 2; // when the CloseEarly viewer skips
    float clickRate = 0;              // chance that the simulated player taps the ad
    float displayFailRate = 0;        // chance that a ready ad fails to show
    float unknownRevenueRate = 0;     // chance that revenue comes as -1 (unknown)
    std::string consentDialogState = "applies";  // unknown | applies | does_not_apply
    std::string countryCode = "DE";
    std::string rewardLabel = "coins";
    int rewardAmount = 1;
    std::vector<SimulatedNetworkEntry> networks{{"SimNetwork", 0.001, 0.02}};

    static Result<AdNetworkSettings> Parse(std::string_view json, const std::string& source);
    // The settings in the file at `path`.
    static Result<AdNetworkSettings> Load(const std::string& path);
};

}  // namespace gr
