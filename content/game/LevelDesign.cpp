/*
 * Turns the level file's JSON into level manager settings and keeps them in a named asset of the
 * world. LoadLevelDesign fetches the embedded text, has ParseLevelDesign check and convert it, and
 * stores the result only if the whole file was accepted. Errors travel back as text and are logged
 * once, by the loader.
 */
#include "content/game/LevelDesign.h"

#include "content/DataReader.h"

#include "engine/core/Embedded.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <set>

namespace gr::content {
using nlohmann::json;

Result<LevelManager::Settings> ParseLevelDesign(std::string_view text, std::string_view file) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value
    // that is tested next.
    json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) return Fail(std::string(file) + ": not valid JSON");
    if (!root.is_object()) return Fail(std::string(file) + ": expected an object of designer values");

    // The reader keeps the text of a failure in its error member, which is returned once the chain
    // of checks is over.
    DataReader r{std::string(file)};
    LevelManager::Settings s;
    // Unknown keys are refused, so a misspelt optional name such as "crossroadindex" is reported
    // instead of silently leaving the default. A new designer value must be added to this set as
    // well as read below.
    static const std::set<std::string> known{"maxEnergy", "thresholdEnergyRatio", "startNewGame", "illustrationsOnly", "crossroadIndex", "fogColor",
                                             "fieldColors"};
    for (auto it = root.begin(); it != root.end(); ++it)
        if (!known.count(it.key())) return Fail(std::string(file) + ": '" + it.key() + "': not a designer value of the level");
    for (const char* required : {"maxEnergy", "fogColor", "fieldColors"})
        if (!root.contains(required)) return Fail(std::string(file) + ": '" + required + "': missing");

    // From here on ok guards each step, so nothing more is read after a failure and the first
    // error is the one reported. Indexing root inserts a null for an absent key, which is why
    // required keys are checked above and optional ones are tested with contains.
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
    if (ok) ok = r.ColourArray(root["fogColor"], "fogColor", s.fogColor);
    if (ok) {
        const json& colours = root["fieldColors"];
        if (!colours.is_array()) ok = r.Fail("fieldColors", "expected a list of colours, got " + colours.dump());
        else if (colours.empty()) ok = r.Fail("fieldColors", "the field colours (_fieldColors) must hold at least one colour");
        // The index goes into the field name, so a bad third colour is reported as fieldColors[2].
        for (std::size_t i = 0; ok && i < colours.size(); ++i) {
            Color c;
            ok = r.ColourArray(colours[i], "fieldColors[" + std::to_string(i) + "]", c);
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
    // The asset is touched only after a successful parse, so a broken file leaves earlier settings
    // intact. An existing asset is refilled rather than replaced, which keeps pointers to it
    // valid.
    LevelDesign* design = world.Assets().Find<LevelDesign>(LevelDesign::kAssetName);
    if (!design) design = world.Assets().Create<LevelDesign>(LevelDesign::kAssetName);
    design->settings = std::move(parsed.Value());
    return true;
}

}  // namespace gr::content
