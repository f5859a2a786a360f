#include "content/game/LevelDesign.h"

#include "engine/core/Embedded.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <set>

namespace gr::content {
namespace {
using nlohmann::json;

struct Reader {
    std::string_view file;
    std::string error;

    bool Fail(const std::string& field, const std::string& what) {
        if (error.empty()) error = std::string(file) + ": '" + field + "': " + what;
        return false;
    }

    bool Number(const json& j, const std::string& field, float& out) {
        if (!j.is_number()) return Fail(field, "expected a number, got " + std::string(j.type_name()));
        double v = j.get<double>();
        if (!std::isfinite(v)) return Fail(field, "expected a finite number");
        out = static_cast<float>(v);
        return true;
    }

    bool Integer(const json& j, const std::string& field, int& out) {
        if (!j.is_number_integer()) return Fail(field, "expected a whole number, got " + j.dump());
        out = j.get<int>();
        return true;
    }

    bool Bool(const json& j, const std::string& field, bool& out) {
        if (!j.is_boolean()) return Fail(field, "expected true or false, got " + j.dump());
        out = j.get<bool>();
        return true;
    }

    // [r, g, b] or [r, g, b, a], each 0..1; alpha defaults to 1.
    bool Colour(const json& j, const std::string& field, Color& out) {
        if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return Fail(field, "expected a colour [r, g, b] or [r, g, b, a], got " + j.dump());
        float c[4] = {0, 0, 0, 1};
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!Number(j[i], field + "[" + std::to_string(i) + "]", c[i])) return false;
            if (c[i] < 0 || c[i] > 1) return Fail(field + "[" + std::to_string(i) + "]", "expected a colour channel in 0..1, got " + j[i].dump());
        }
        out = Color(c[0], c[1], c[2], c[3]);
        return true;
    }
};
}  // namespace

Result<LevelManager::Settings> ParseLevelDesign(std::string_view text, std::string_view file) {
    json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) return Fail(std::string(file) + ": not valid JSON");
    if (!root.is_object()) return Fail(std::string(file) + ": expected an object of designer values");

    Reader r{file, {}};
    LevelManager::Settings s;
    static const std::set<std::string> known{"maxEnergy", "thresholdEnergyRatio", "startNewGame", "illustrationsOnly", "crossroadIndex", "fogColor",
                                             "fieldColors"};
    for (auto it = root.begin(); it != root.end(); ++it)
        if (!known.count(it.key())) return Fail(std::string(file) + ": '" + it.key() + "': not a designer value of the level");
    for (const char* required : {"maxEnergy", "fogColor", "fieldColors"})
        if (!root.contains(required)) return Fail(std::string(file) + ": '" + required + "': missing");

    bool ok = r.Number(root["maxEnergy"], "maxEnergy", s.maxEnergy);
    // The energy ratios divide by the capacity.
    if (ok && !(s.maxEnergy > 0)) ok = r.Fail("maxEnergy", "the pet energy capacity (_maxEnergy) must be positive, got " + root["maxEnergy"].dump());
    if (ok && root.contains("thresholdEnergyRatio")) ok = r.Number(root["thresholdEnergyRatio"], "thresholdEnergyRatio", s.thresholdEnergyRatio);
    if (ok && root.contains("startNewGame")) ok = r.Bool(root["startNewGame"], "startNewGame", s.startNewGame);
    if (ok && root.contains("illustrationsOnly")) ok = r.Bool(root["illustrationsOnly"], "illustrationsOnly", s.illustrationsOnly);
    if (ok && root.contains("crossroadIndex")) {
        ok = r.Integer(root["crossroadIndex"], "crossroadIndex", s.crossroadIndex);
        if (ok && s.crossroadIndex <= 0) ok = r.Fail("crossroadIndex", "expected a positive number of fields, got " + root["crossroadIndex"].dump());
    }
    if (ok) ok = r.Colour(root["fogColor"], "fogColor", s.fogColor);
    if (ok) {
        const json& colours = root["fieldColors"];
        if (!colours.is_array()) ok = r.Fail("fieldColors", "expected a list of colours, got " + colours.dump());
        else if (colours.empty()) ok = r.Fail("fieldColors", "the field colours (_fieldColors) must hold at least one colour");
        for (std::size_t i = 0; ok && i < colours.size(); ++i) {
            Color c;
            ok = r.Colour(colours[i], "fieldColors[" + std::to_string(i) + "]", c);
            s.fieldColors.push_back(c);
        }
    }
    if (!ok) return Fail(r.error);
    // The pool before the first load is the full capacity (a new game stores the capacity).
    s.currentPetEnergy = s.maxEnergy;
    return s;
}

bool LoadLevelDesign(World& world) {
    const EmbeddedFile* f = Embedded::Find("data/level.json");
    if (!f) {
        Log::Error("{}: missing from the build", LevelDesign::kFile);
        return false;
    }
    auto parsed = ParseLevelDesign(std::string_view(f->data, f->size), LevelDesign::kFile);
    if (!parsed) {
        Log::Error("{}", parsed.Message());
        return false;
    }
    LevelDesign* design = world.Assets().Find<LevelDesign>(LevelDesign::kAssetName);
    if (!design) design = world.Assets().Create<LevelDesign>(LevelDesign::kAssetName);
    design->settings = std::move(parsed.Value());
    return true;
}

}  // namespace gr::content
