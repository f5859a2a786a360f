/*
 * Turns the JSON built into the program into settings for the outside services and the ad network.
 * Both loaders find the embedded file by its path and hand its text to the parser of the settings
 * type; when it is absent they return a failure naming that path.
 */
#include "content/ServiceData.h"

#include "engine/core/Embedded.h"

#include <string_view>

namespace gr::content {
namespace {

constexpr const char* kServicesFile = "data/services.json";
constexpr const char* kAdsFile = "data/ads.json";

}  // namespace

const ServiceSettings::EnvNames& ServiceEnvironment() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const ServiceSettings::EnvNames names{
        .sdkKey = "GRASSROAD_AD_SDK_KEY",
        .interstitialAdUnitId = "GRASSROAD_INTERSTITIAL_AD_UNIT_ID",
        .rewardedAdUnitId = "GRASSROAD_REWARDED_AD_UNIT_ID",
        .privacyPolicyUrl = "GRASSROAD_PRIVACY_POLICY_URL",
        .applicationIdentifier = "GRASSROAD_APPLICATION_ID",
        .networkReachable = "GRASSROAD_NETWORK_REACHABLE",
    };
    return names;
}

Result<ServiceSettings> LoadServiceSettings(const ServiceSettings::Env& getenv) {
    const EmbeddedFile* f = Embedded::Find(kServicesFile);
    if (!f) return Fail(std::string(kServicesFile) + ": missing from the build");
    return ServiceSettings::Parse(std::string_view(f->data, f->size), kServicesFile, getenv, ServiceEnvironment());
}

Result<AdNetworkSettings> LoadAdNetworkSettings(const std::string& path) {
    // A given path replaces the embedded file entirely: if loading it fails, that failure is
    // returned and the built-in data is not tried.
    if (!path.empty()) return AdNetworkSettings::Load(path);
    const EmbeddedFile* f = Embedded::Find(kAdsFile);
    if (!f) return Fail(std::string(kAdsFile) + ": missing from the build");
    return AdNetworkSettings::Parse(std::string_view(f->data, f->size), kAdsFile);
}

}  // namespace gr::content
