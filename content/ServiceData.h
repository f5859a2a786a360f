#pragma once
// The game's settings of its outside services and of the simulated ad network, as the program
// reads them at start-up: data/services.json, each field of which an environment variable may
// override, and data/ads.json (or a file given on the command line).
#include "engine/core/Result.h"
#include "engine/services/ServiceSettings.h"

#include <string>

namespace gr::content {

// GRASSROAD_AD_SDK_KEY, GRASSROAD_INTERSTITIAL_AD_UNIT_ID, GRASSROAD_REWARDED_AD_UNIT_ID,
// GRASSROAD_PRIVACY_POLICY_URL, GRASSROAD_APPLICATION_ID and GRASSROAD_NETWORK_REACHABLE.
const ServiceSettings::EnvNames& ServiceEnvironment();

// data/services.json with the overrides `getenv` finds (nullptr: none).
Result<ServiceSettings> LoadServiceSettings(const ServiceSettings::Env& getenv = nullptr);

// The file at `path`, or data/ads.json when none is given.
Result<AdNetworkSettings> LoadAdNetworkSettings(const std::string& path = {});

}  // namespace gr::content
