#include "engine/services/ServiceSettings.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sstream>

namespace gr {
namespace {

using Json = nlohmann::json;

// The revenue of one ad, in USD, and the reward of one rewarded ad: far above anything real,
// and far below where a float or an int would overflow.
constexpr double kMaxRevenue = 100;
constexpr double kMaxRewardAmount = 1'000'000;

std::string Where(const std::string& source, const std::string& field) { return source + ": field \"" + field + "\": "; }

// The false argument turns off the parser's exceptions: bad syntax gives a discarded value, which
// becomes a Fail here. Callers may then use find and iterate over keys without checking the type
// again.
Result<Json> ParseObject(std::string_view text, const std::string& source) {
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) return Fail(source + ": not valid JSON");
    if (!j.is_object()) return Fail(source + ": expected a JSON object at the top");
    return j;
}

// A misspelt optional field would otherwise be ignored and its default used unnoticed: "fillrate"
// fails here instead of leaving fillRate at 1. A new field has to be added to the caller's list as
// well as read, or every file that uses it is refused.
Result<void> CheckKnown(const Json& j, const std::string& source, std::initializer_list<const char*> known) {
    std::set<std::string> names(known.begin(), known.end());
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!names.count(it.key())) return Fail(source + ": unknown field \"" + it.key() + "\"");
    return {};
}

// Plain ASCII ranges instead of isalnum, so the result does not depend on the locale and a
// negative char is no problem.
bool IsKeyChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Messages about the key give its length only, never its text.
Result<void> CheckSdkKey(const std::string& v, const std::string& where) {
    // The length and the alphabet feed one flag, so either mistake gives the same message; once ok
    // is false, the loop cannot set it back.
    bool ok = v.size() == 86;
    for (char c : v) ok = ok && IsKeyChar(c);
    if (!ok) return Fail(where + "expected 86 letters, digits, '-' or '_' (got " + std::to_string(v.size()) + " characters)");
    return {};
}

Result<void> CheckUnitId(const std::string& v, const std::string& where) {
    bool ok = v.size() == 16;
    for (char c : v) ok = ok && IsHex(c);
    // Unlike the SDK key, a unit id is quoted in full in the message.
    if (!ok) return Fail(where + "expected 16 hexadecimal digits, got \"" + v + "\"");
    return {};
}

Result<void> CheckPolicyUrl(const std::string& v, const std::string& where) {
    if (v.rfind("https://", 0) != 0 || v.size() <= 8) return Fail(where + "expected an https:// address, got \"" + v + "\"");
    for (unsigned char c : v)
        if (c <= 0x20 || c == 0x7f) return Fail(where + "the address contains a space or a control character");
    return {};
}

// A store identifier such as com.example.game: it becomes part of a market:// address.
Result<void> CheckAppId(const std::string& v, const std::string& where) {
    bool ok = !v.empty() && v.size() <= 150 && ((v[0] >= 'a' && v[0] <= 'z') || (v[0] >= 'A' && v[0] <= 'Z'));
    // IsKeyChar admits '-', which is not allowed in an identifier, so it is taken out again:
    // "com.my_game" passes and "com.my-game" fails.
    for (char c : v) ok = ok && (IsKeyChar(c) || c == '.') && c != '-';
    if (!ok) return Fail(where + "expected letters, digits, '_' and '.', starting with a letter, got \"" + v + "\"");
    return {};
}

// For required fields: a missing one is an error here, while ReadNumber and ReadText below accept
// it.
Result<std::string> GetString(const Json& j, const char* field, const std::string& source) {
    auto it = j.find(field);
    if (it == j.end()) return Fail(Where(source, field) + "missing");
    if (!it->is_string()) return Fail(Where(source, field) + "expected a text");
    return it->get<std::string>();
}

// Reads an optional number. An absent field is a success that leaves out alone, which is how the
// defaults survive; on failure out is untouched too. Both bounds are inclusive.
template <class T>
Result<void> ReadNumber(const Json& j, const char* field, const std::string& source, T& out, double min, double max) {
    auto it = j.find(field);
    if (it == j.end()) return {};
    if (!it->is_number()) return Fail(Where(source, field) + "expected a number");
    const double v = it->get<double>();
    // Written as a negated "in range" test, so a NaN, for which every comparison is false, would
    // be refused as well.
    if (!(v >= min && v <= max)) {
        std::ostringstream m;
        m << Where(source, field) << "expected a number in " << min << ".." << max << ", got " << v;
        return Fail(m.str());
    }
    // The range is checked on the double before narrowing, so the cast to T cannot overflow with
    // the bounds passed in this file.
    out = static_cast<T>(v);
    return {};
}

// Checks the type only; the caller has to test the content afterwards, as is done for viewer and
// consentDialogState.
Result<void> ReadText(const Json& j, const char* field, const std::string& source, std::string& out) {
    auto it = j.find(field);
    if (it == j.end()) return {};
    if (!it->is_string()) return Fail(Where(source, field) + "expected a text");
    out = it->get<std::string>();
    return {};
}

}  // namespace

Result<ServiceSettings> ServiceSettings::Parse(std::string_view text, const std::string& source, const Env& getenv, const EnvNames& names) {
    auto parsed = ParseObject(text, source);
    if (!parsed) return Fail(parsed.Message());
    const Json& j = *parsed;
    if (auto r = CheckKnown(j, source, {"sdkKey", "interstitialAdUnitId", "rewardedAdUnitId", "privacyPolicyUrl",
                                        "applicationIdentifier", "networkReachable"});
        !r)
        return Fail(r.Message());
    ServiceSettings s;
    // The value of an overriding variable, or nullptr when it has no name, is unset or empty.
    auto overriding = [&](const std::string& name) -> const char* {
        const char* v = getenv && !name.empty() ? getenv(name.c_str()) : nullptr;
        return v && *v ? v : nullptr;
    };
    struct Text {
        const char* field;
        const std::string& env;
        std::string* out;
        Result<void> (*check)(const std::string&, const std::string&);
    } texts[] = {
        {"sdkKey", names.sdkKey, &s.sdkKey, CheckSdkKey},
        {"interstitialAdUnitId", names.interstitialAdUnitId, &s.interstitialAdUnitId, CheckUnitId},
        {"rewardedAdUnitId", names.rewardedAdUnitId, &s.rewardedAdUnitId, CheckUnitId},
        {"privacyPolicyUrl", names.privacyPolicyUrl, &s.privacyPolicyUrl, CheckPolicyUrl},
        {"applicationIdentifier", names.applicationIdentifier, &s.applicationIdentifier, CheckAppId},
    };
    for (auto& t : texts) {
        if (const char* over = overriding(t.env)) {
            *t.out = over;
            if (auto r = t.check(*t.out, "environment " + t.env + ": "); !r) return Fail(r.Message());
            continue;
        }
        auto v = GetString(j, t.field, source);
        if (!v) return Fail(v.Message());
        *t.out = *v;
        if (auto r = t.check(*t.out, Where(source, t.field)); !r) return Fail(r.Message());
    }
    if (auto it = j.find("networkReachable"); it != j.end()) {
        if (!it->is_boolean()) return Fail(Where(source, "networkReachable") + "expected true or false");
        s.networkReachable = it->get<bool>();
    }
    if (const char* over = overriding(names.networkReachable)) {
        const std::string v = over;
        if (v == "1" || v == "true") s.networkReachable = true;
        else if (v == "0" || v == "false") s.networkReachable = false;
        else return Fail("environment " + names.networkReachable + ": expected 0, 1, true or false, got \"" + v + "\"");
    }
    return s;
}

// Starts from the defaults in the struct and replaces only what the text gives, so "{}" is valid
// and yields the default network.
Result<AdNetworkSettings> AdNetworkSettings::Parse(std::string_view text, const std::string& source) {
    auto parsed = ParseObject(text, source);
    if (!parsed) return Fail(parsed.Message());
    const Json& j = *parsed;
    if (auto r = CheckKnown(j, source, {"fillRate", "loadSeconds", "initSeconds", "interstitialSeconds", "rewardedSeconds",
                                        "viewer", "closeEarlyAfterSeconds", "clickRate", "displayFailRate",
                                        "unknownRevenueRate", "consentDialogState", "countryCode", "reward", "networks"});
        !r)
        return Fail(r.Message());
    AdNetworkSettings s;
    Result<void> r;
    // Each step assigns r and tests it at once, so the first bad field ends the parse and is the
    // one reported.
    if (!(r = ReadNumber(j, "fillRate", source, s.fillRate, 0, 1))) return Fail(r.Message());
    if (!(r = ReadNumber(j, "initSeconds", source, s.initSeconds, 0, 60))) return Fail(r.Message());
    if (!(r = ReadNumber(j, "interstitialSeconds", source, s.interstitialSeconds, 0, 120))) return Fail(r.Message());
    if (!(r = ReadNumber(j, "rewardedSeconds", source, s.rewardedSeconds, 0, 120))) return Fail(r.Message());
    if (!(r = ReadNumber(j, "closeEarlyAfterSeconds", source, s.closeEarlyAfterSeconds, 0, 120))) return Fail(r.Message());
    if (!(r = ReadNumber(j, "clickRate", source, s.clickRate, 0, 1))) return Fail(r.Message());
    if (!(r = ReadNumber(j, "displayFailRate", source, s.displayFailRate, 0, 1))) return Fail(r.Message());
    if (!(r = ReadNumber(j, "unknownRevenueRate", source, s.unknownRevenueRate, 0, 1))) return Fail(r.Message());
    if (auto it = j.find("loadSeconds"); it != j.end()) {
        // The type and size tests come first because the later terms index the array and call
        // get<double>. Both ends are checked together before either is stored: [2, 1] is refused,
        // and [1, 1] gives a fixed latency.
        if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number() ||
            !((*it)[0].get<double>() >= 0) || !((*it)[0].get<double>() <= (*it)[1].get<double>()) || (*it)[1].get<double>() > 600)
            return Fail(Where(source, "loadSeconds") + "expected [min, max] seconds with 0 <= min <= max <= 600");
        s.minLoadSeconds = (*it)[0].get<float>();
        s.maxLoadSeconds = (*it)[1].get<float>();
    }
    // The default goes through the same comparison chain as a given value, so an absent field ends
    // as Watch.
    std::string viewer = "watch";
    if (!(r = ReadText(j, "viewer", source, viewer))) return Fail(r.Message());
    if (viewer == "watch") s.viewer = AdViewer::Watch;
    else if (viewer == "close_early") s.viewer = AdViewer::CloseEarly;
    else if (viewer == "player") s.viewer = AdViewer::Player;
    else return Fail(Where(source, "viewer") + "expected \"watch\", \"close_early\" or \"player\", got \"" + viewer + "\"");
    if (!(r = ReadText(j, "consentDialogState", source, s.consentDialogState))) return Fail(r.Message());
    // Runs on the default too, which passes. ConsentFromSetting in the simulated network turns
    // unrecognised text into Unknown, so a typing error has to be caught here.
    if (s.consentDialogState != "unknown" && s.consentDialogState != "applies" && s.consentDialogState != "does_not_apply")
        return Fail(Where(source, "consentDialogState") + "expected \"unknown\", \"applies\" or \"does_not_apply\"");
    if (!(r = ReadText(j, "countryCode", source, s.countryCode))) return Fail(r.Message());
    if (auto it = j.find("reward"); it != j.end()) {
        // contains guards each [] on the const object, where a missing key is not allowed.
        // is_number_integer refuses 5.0 as well as 5.5. The amount is compared as a double, so a
        // huge whole number is seen as too large instead of wrapping into an int.
        if (!it->is_object() || !it->contains("label") || !(*it)["label"].is_string() || !it->contains("amount") ||
            !(*it)["amount"].is_number_integer() || !((*it)["amount"].get<double>() >= 0 && (*it)["amount"].get<double>() <= kMaxRewardAmount))
            return Fail(Where(source, "reward") + "expected {\"label\": text, \"amount\": whole number from 0 to 1000000}");
        s.rewardLabel = (*it)["label"].get<std::string>();
        s.rewardAmount = static_cast<int>((*it)["amount"].get<double>());
    }
    if (auto it = j.find("networks"); it != j.end()) {
        // An empty list is refused because the simulated network picks an entry by random index
        // and needs at least one.
        if (!it->is_array() || it->empty()) return Fail(Where(source, "networks") + "expected a non-empty list");
        // A given list replaces the default SimNetwork entry instead of adding to it.
        s.networks.clear();
        for (std::size_t i = 0; i < it->size(); ++i) {
            const Json& n = (*it)[i];
            // Puts the position in the message, counted from 0: a fault in the second entry is
            // reported as field "networks[1]".
            const std::string at = "networks[" + std::to_string(i) + "]";
            if (!n.is_object() || !n.contains("name") || !n["name"].is_string() || !n.contains("revenue") ||
                !n["revenue"].is_array() || n["revenue"].size() != 2 || !n["revenue"][0].is_number() ||
                !n["revenue"][1].is_number() || !(n["revenue"][0].get<double>() >= 0) ||
                !(n["revenue"][0].get<double>() <= n["revenue"][1].get<double>()) || !(n["revenue"][1].get<double>() <= kMaxRevenue))
                return Fail(Where(source, at) + "expected {\"name\": text, \"revenue\": [min, max] USD per ad, 0 <= min <= max <= 100}");
            s.networks.push_back({n["name"].get<std::string>(), n["revenue"][0].get<double>(), n["revenue"][1].get<double>()});
        }
    }
    return s;
}

Result<AdNetworkSettings> AdNetworkSettings::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(path + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path);
}

}  // namespace gr
