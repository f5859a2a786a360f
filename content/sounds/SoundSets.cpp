/*
 * Turns the embedded sounds file into playable clip sets and connects them to the game's event
 * channels. LoadSoundSets parses and checks the JSON, has the clips synthesized, builds an
 * AudioClipsData asset per set and lastly stores the parsed design as an asset, which doubles as
 * the mark that loading is done. AddLevelSounds reads that design back, so it needs LoadSoundSets
 * to have run first and the channels to be in the registry by then. AddMovingPartSound loads the
 * sets itself and attaches a component that watches one node's pose.
 */
#include "content/sounds/SoundSets.h"

#include "content/DataReader.h"
#include "content/sounds/GameSounds.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Embedded.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "game/ads/AdClosedRelay.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventListener.h"
#include "game/ui/AudioClipsData.h"
#include "game/ui/LevelSoundsHandler.h"
#include "game/ui/UIBonusAvailable.h"

#include <algorithm>
#include <functional>
#include <set>

namespace gr::content {
using nlohmann::json;

// Errors gather in the reader: the loops test r.Ok() before going on, and the check at the end
// turns a recorded error into a failed result, so a half-filled design is not handed out. Parsing
// runs with exceptions off, which makes malformed text come back as a discarded value.
Result<SoundDesign> ParseSoundDesign(std::string_view text, std::string_view file) {
    json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) return Fail(std::string(file) + ": not valid JSON");
    DataReader r{std::string(file)};
    SoundDesign d;
    const std::vector<std::string> known = SoundNames();
    const json* sets = r.Field(root, "", "sets");
    if (sets && !sets->is_object()) r.Fail("sets", "expected an object of sound sets, got " + sets->dump());
    if (sets && r.Ok()) {
        for (auto it = sets->begin(); r.Ok() && it != sets->end(); ++it) {
            SoundSetDesign s;
            s.name = it.key();
            const std::string where = "sets." + s.name;
            const json* clips = r.Field(*it, where, "clips");
            if (clips && (!clips->is_array() || clips->empty())) r.Fail(where + ".clips", "expected a list of clip names, got " + clips->dump());
            for (std::size_t i = 0; clips && r.Ok() && i < clips->size(); ++i) {
                std::string clip;
                const std::string field = where + ".clips[" + std::to_string(i) + "]";
                if (!r.Text((*clips)[i], field, clip)) break;
                if (std::find(known.begin(), known.end(), clip) == known.end()) r.Fail(field, "no synthesized sound is called '" + clip + "'");
                s.clips.push_back(clip);
            }
            if (const json* v = r.Field(*it, where, "volume", false)) r.Number(*v, where + ".volume", s.volume, 0, 1);
            // The order check runs only when both ends were read successfully, since the && chain
            // stops at the first failure. [-0.1, 0.2] passes and so does [0, 0]; [0.2, -0.1] is
            // refused.
            if (const json* sp = r.Field(*it, where, "spread", false)) {
                if (!sp->is_array() || sp->size() != 2) r.Fail(where + ".spread", "expected [lowest, highest] offsets, got " + sp->dump());
                else if (r.Number((*sp)[0], where + ".spread[0]", s.spreadMin, -1, 1) && r.Number((*sp)[1], where + ".spread[1]", s.spreadMax, -1, 1) &&
                         s.spreadMin > s.spreadMax)
                    r.Fail(where + ".spread", "the lowest offset is above the highest: " + sp->dump());
            }
            if (const json* v = r.Field(*it, where, "randomly", false)) r.Bool(*v, where + ".randomly", s.randomly);
            d.sets.push_back(std::move(s));
        }
    }
    // The sets must be complete by now, because a binding's set name is looked up among d.sets
    // below. After an error in the sets the bindings are not read at all.
    const json* bindings = r.Ok() ? r.Field(root, "", "levelSounds") : nullptr;
    if (bindings && !bindings->is_array()) r.Fail("levelSounds", "expected a list of {channel, set}, got " + bindings->dump());
    for (std::size_t i = 0; bindings && r.Ok() && i < bindings->size(); ++i) {
        const std::string where = "levelSounds[" + std::to_string(i) + "]";
        SoundBinding b;
        if (!r.Text((*bindings)[i], where, "channel", b.channel) || !r.Text((*bindings)[i], where, "set", b.set)) break;
        if (const json* any = r.Field((*bindings)[i], where, "anyValue", false)) r.Bool(*any, where + ".anyValue", b.anyValue);
        if (std::none_of(d.sets.begin(), d.sets.end(), [&](const SoundSetDesign& s) { return s.name == b.set; }))
            r.Fail(where + ".set", "no sound set is called '" + b.set + "'");
        d.levelSounds.push_back(std::move(b));
    }
    if (!r.Ok()) return Fail(r.error);
    return d;
}

namespace {
// Keeps the parsed design in the world's registry, where AddLevelSounds reads its bindings and
// LoadSoundSets sees that its work is done.
class SoundDesignAsset : public DataAsset {
public:
    SoundDesign design;
};
}  // namespace

bool LoadSoundSets(World& world) {
    if (world.Assets().Find<SoundDesignAsset>("SoundDesign")) return true;
    const EmbeddedFile* f = Embedded::Find("data/sounds.json");
    if (!f) {
        Log::Error("{}: missing from the build", kSoundsFile);
        return false;
    }
    auto parsed = ParseSoundDesign(std::string_view(f->data, f->size), kSoundsFile);
    if (!parsed) {
        Log::Error("{}", parsed.Message());
        return false;
    }
    // The clips have to exist before the loop below, which looks them up by name and would
    // otherwise store null references.
    SynthesizeSounds(world);
    for (const SoundSetDesign& s : parsed.Value().sets) {
        auto* set = world.Assets().Create<AudioClipsData>("Sounds:" + s.name);
        set->_volume = s.volume;
        set->_randomMinRange = s.spreadMin;
        set->_randomMaxRange = s.spreadMax;
        set->_randomly = s.randomly;
        // Mixing the name's hash into the global seed gives the sets random sequences of their
        // own. std::hash may differ between standard libraries, and the sequences with it.
        set->UseOwnRandom(Random::GlobalSeed() ^ std::hash<std::string>{}(s.name));
        for (const std::string& clip : s.clips) set->_audioClips.emplace_back(FindSound(world, clip));
    }
    // Created last: a load that failed above leaves no such asset, so the next call tries again.
    // The move also has to follow the loop, which still reads the parsed sets.
    world.Assets().Create<SoundDesignAsset>("SoundDesign")->design = std::move(parsed.Value());
    return true;
}

AudioClipsData* FindSoundSet(World& world, const std::string& name) { return world.Assets().Find<AudioClipsData>("Sounds:" + name); }

namespace {
// Watches its node's local pose; plays its set once when the node starts to move.
class MovingPartSound : public Component {
public:
    Ref<AudioClipsData> _set;
    // Takes the starting pose as the baseline; without it the first LateUpdate would compare with
    // the members' defaults and could count a part that is merely placed elsewhere as moving.
    void Start() override { Capture(_position, _rotation, _scale); }
    // Compares the pose with the last frame's, not with a resting pose, so a drift below the
    // thresholds per frame does not count as movement however far it goes in total.
    void LateUpdate() override {
        Vector3 p, s;
        Quaternion r;
        Capture(p, r, s);
        const bool moving = Math::Distance(p, _position) > 1e-4f || Math::Distance(s, _scale) > 1e-4f || Math::Angle(r, _rotation) > 0.01f;
        // A snap (one frame's change, as when the shop is set up afresh) is not a movement.
        _run = moving ? _run + 1 : 0;
        // Equality makes the sound play once per movement: over the frames still, moved, moved,
        // moved the count runs 0, 1, 2, 3 and only the third frame plays. A still frame resets the
        // count, so the next movement sounds again.
        if (_run == 2)
            if (AudioSource* source = GetComponent<AudioSource>())
                if (AudioClipsData* set = _set.Get()) {
                    float volume = 0;
                    if (AudioClip* clip = set->GetClipWithVolume(volume)) source->PlayOneShot(clip, volume);
                }
        _position = p;
        _rotation = r;
        _scale = s;
    }

private:
    void Capture(Vector3& p, Quaternion& r, Vector3& s) const {
        p = node().LocalPosition();
        r = node().LocalRotation();
        s = node().LocalScale();
    }
    Vector3 _position{0}, _scale{1};
    Quaternion _rotation{1, 0, 0, 0};
    int _run = 0;  // frames in a row the part moved
};
}  // namespace

// If the sets fail to load or the name is unknown, the reference is null and LateUpdate plays
// nothing. The source goes on the part itself because the component looks for it on its own node.
void AddMovingPartSound(Node& part, const std::string& set) {
    World& world = part.GetWorld();
    LoadSoundSets(world);
    auto* source = part.AddComponent<AudioSource>();
    source->PlayOnAwake = false;
    source->Spatial = true;
    source->MinDistance = 8;
    source->MaxDistance = 60;
    part.AddComponent<MovingPartSound>()->_set = Ref<AudioClipsData>(FindSoundSet(world, set));
}

// Channels are looked up by name once, here, so a channel created later is not bound.
void AddLevelSounds(World& world) {
    const auto* asset = world.Assets().Find<SoundDesignAsset>("SoundDesign");
    if (!asset) return;
    // A closed ad is heard as the play screen comes back.
    if (!world.Assets().Find<VoidEvent>(kAdClosed)) world.Assets().Create<VoidEvent>(kAdClosed);
    world.Construct("LevelSounds", [&](Node& root) {
        root.AddComponent<AdClosedRelay>()->_onAdClosed = Ref<VoidEvent>(world.Assets().Find<VoidEvent>(kAdClosed));
        auto* handler = root.AddComponent<LevelSoundsHandler>();
        for (const SoundBinding& b : asset->design.levelSounds) {
            AudioClipsData* set = FindSoundSet(world, b.set);
            // Null when the channel is not a plain event; a branch below then puts a relay event
            // in its place.
            VoidEvent* play = world.Assets().Find<VoidEvent>(b.channel);
            // Channels with a payload reach the handler through a plain event of their own.
            auto relayTo = [&]() {
                // The prefix keeps the relay's name apart from the channel's own: a channel
                // "Coins" gets "Sound:Coins". A relay that exists already is reused.
                const std::string relayName = "Sound:" + b.channel;
                VoidEvent* relay = world.Assets().Find<VoidEvent>(relayName);
                return relay ? relay : world.Assets().Create<VoidEvent>(relayName);
            };
            if (IntEvent* counted = world.Assets().Find<IntEvent>(b.channel)) {
                // A number channel sounds for gains only.
                play = relayTo();
                Node* relay = world.CreateNode("Relay " + b.channel, &root);
                auto* collect = relay->AddComponent<UICollectEventHandler>();
                collect->onUIUpdate = Ref<VoidEvent>(play);
                auto* listener = relay->AddComponent<IntListener>();
                listener->SetGameEvent(counted);
                counted->RegisterListener(listener);
                // With anyValue a fixed 1 stands in for the payload, so a piece index of 0 still
                // sounds; without it 0 or -5 is passed on as it is and stays silent. The captured
                // Ref is tested when the event is raised, not here.
                listener->Response().AddListener([c = Ref<UICollectEventHandler>(collect), any = b.anyValue](const std::int32_t& v) {
                    if (c) c->HandleCollect(any ? 1 : v);
                });
            } else if (BoolEvent* switched = world.Assets().Find<BoolEvent>(b.channel)) {
                // A switch sounds when it turns on.
                play = relayTo();
                auto* listener = world.CreateNode("Relay " + b.channel, &root)->AddComponent<BoolListener>();
                listener->SetGameEvent(switched);
                switched->RegisterListener(listener);
                listener->Response().AddListener([p = Ref<VoidEvent>(play)](const bool& on) {
                    if (on && p) p->Raise();
                });
            } else if (DataAssetEvent* item = world.Assets().Find<DataAssetEvent>(b.channel)) {
                // An item channel (unlocked, chosen) sounds whatever the item.
                play = relayTo();
                auto* listener = world.CreateNode("Relay " + b.channel, &root)->AddComponent<DataAssetListener>();
                listener->SetGameEvent(item);
                item->RegisterListener(listener);
                listener->Response().AddListener([p = Ref<VoidEvent>(play)](DataAsset* const&) {
                    if (p) p->Raise();
                });
            }
            if (!play || !set) continue;
            handler->audioItems.push_back({Ref<VoidEvent>(play), Ref<AudioClipsData>(set)});
        }
    });
}

}  // namespace gr::content
