#include "content/vehicles/TruckContent.h"

#include "content/anim/AnimationLibrary.h"
#include "content/game/GameChannels.h"
#include "content/player/PlayerParts.h"
#include "engine/anim/Animator.h"
#include "engine/core/Embedded.h"
#include "engine/core/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Primitives.h"
#include "content/collectables/CollectablesContent.h"
#include "engine/core/RunReport.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "game/collectables/StarSpawner.h"
#include "game/core/GameEventListener.h"
#include "game/player/ChainCutting.h"
#include "game/vehicles/ChainedTruck.h"
#include "game/player/CheracterDetector.h"
#include "game/vehicles/Truck.h"
#include "game/vehicles/TruckFollowCharacter.h"
#include "game/vehicles/TruckHandler.h"
#include "game/vehicles/TruckSettings.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace gr::content::vehicles {
namespace {
using player::Visual;

const Color kPaint = Colors::FromHex(0x2f7fd8);
const Color kPaintDark = Colors::FromHex(0x235fa6);
const Color kTyre = Colors::FromHex(0x26282c);
const Color kGlass = Colors::FromHex(0xbfe4f5);
const Color kWood = Colors::FromHex(0xb07a45);
const Color kChrome = Colors::FromHex(0xd0d4d8);
const Color kCushion = Colors::FromHex(0xf2c94c);
const Color kSteel = Colors::FromHex(0x8d939a);

struct TruckDesign {
    int unlockLevelIndex = 2;
    float roadZ = -23.0f;
    // The truck earns money at this level and every so many levels after it, in coins thrown
    // from its bed.
    int earnLevel = 5;
    int earnEveryLevels = 3;
    int earnCoins = 10;
    // The truck garage stands in the garage slot of every so many levels (0: nowhere).
    int garageEveryLevels = 4;
};

// Wraps the plain struct as an asset, so the parsed values can be kept in the registry and found
// by name.
class TruckDesignAsset : public DataAsset {
public:
    TruckDesign design;
};

TruckDesign DesignOf(World& w) {
    const auto* asset = w.Assets().Find<TruckDesignAsset>("TruckDesign");
    return asset ? asset->design : TruckDesign{};
}

// Finds the channel or creates it under that name, so whoever asks first makes it and later
// callers get the same object. Sender and listener can thus be built in either order.
template <class E>
E* Channel(World& w, const char* name) {
    if (E* e = w.Assets().Find<E>(name)) return e;
    return w.Assets().Create<E>(name);
}

// The position is the box's centre in the parent's space, so a box standing on the ground needs
// half its height as y.
Node* Box(World& w, Node& parent, const char* name, Vector3 size, Vector3 at, const Color& c) {
    Node* n = Visual(w, parent, name, Primitives::Box(size), c);
    n->SetLocalPosition(at);
    return n;
}

ParticleSystem* Dust(World& w, Node& parent, Vector3 at) {
    Node* n = w.CreateNode("WheelDust", &parent);
    n->SetLocalPosition(at);
    auto* p = n->AddComponent<ParticleSystem>();
    p->main.startLifetime = MinMax(0.5f, 0.9f);
    p->main.startSpeed = MinMax(0.4f, 1.0f);
    p->main.startSize = MinMax(0.25f, 0.5f);
    p->main.startColor = MinMaxColor(Color(0.85f, 0.78f, 0.62f, 0.7f));
    // Puffs already emitted stay where they were left while the truck drives on; in local space
    // they would travel with it.
    p->main.simulationSpace = ParticleSimulationSpace::World;
    p->main.maxParticles = 60;
    // Both rates are zero, so the emitter gives no dust by itself; other code has to drive it.
    p->emission.rateOverTime = 0;
    p->emission.rateOverDistance = 0;
    p->shape.shapeType = ParticleShapeType::Sphere;
    p->shape.radius = 0.2f;
    p->colorOverLifetime.enabled = true;
    p->colorOverLifetime.color = Gradient::FadeOut(0.5f);
    return p;
}

// The medal turns about the vertical and bobs.
class MedalSpin : public Component {
public:
    void Update() override {
        _t += Time::DeltaTime();
        node().SetLocalRotation(Math::AngleAxis(_t * 120.0f, Math::kUp));
        node().SetLocalPosition({0, 0.15f * std::sin(_t * 3.0f), 0});
    }

private:
    float _t = 0;
};

// The truck's looks: body, spinning wheels, wheel dust and the pets' seats, facing +x.
void BuildTruckBody(World& w, Node& root, std::vector<Ref<ParticleSystem>>* dust, std::vector<Ref<WheelRotateHandler>>* wheels) {
    Node* body = w.CreateNode("Body", &root);
    // Cab at the front (+x), bed behind.
    Box(w, *body, "Chassis", {4.6f, 0.35f, 2.0f}, {0, 0.65f, 0}, kPaintDark);
    Box(w, *body, "Cab", {1.6f, 1.1f, 1.9f}, {1.25f, 1.35f, 0}, kPaint);
    Box(w, *body, "Hood", {0.9f, 0.55f, 1.9f}, {2.35f, 1.05f, 0}, kPaint);
    Box(w, *body, "Windshield", {0.06f, 0.6f, 1.6f}, {2.06f, 1.55f, 0}, kGlass);
    for (int side : {-1, 1}) Box(w, *body, "Window", {1.0f, 0.5f, 0.04f}, {1.2f, 1.55f, 0.96f * side}, kGlass);
    Box(w, *body, "Bumper", {0.12f, 0.25f, 2.0f}, {2.85f, 0.7f, 0}, kChrome);
    for (int side : {-1, 1}) {
        Node* lamp = Visual(w, *body, "Lamp", Primitives::Sphere(0.12f, 10, 8), Colors::FromHex(0xfff3b0));
        lamp->SetLocalPosition({2.82f, 1.05f, 0.7f * side});
    }
    // The bed: wooden floor and low sides; two cushions are the pets' seats.
    Box(w, *body, "BedFloor", {2.5f, 0.1f, 1.9f}, {-1.05f, 0.88f, 0}, kWood);
    for (int side : {-1, 1}) Box(w, *body, "BedSide", {2.5f, 0.45f, 0.1f}, {-1.05f, 1.15f, 0.95f * side}, kPaintDark);
    Box(w, *body, "Tailgate", {0.1f, 0.45f, 1.9f}, {-2.3f, 1.15f, 0}, kPaintDark);
    Box(w, *body, "Seat", {0.9f, 0.18f, 0.9f}, {-0.9f, 1.0f, 0.4f}, kCushion);
    Box(w, *body, "SeatBack", {0.9f, 0.5f, 0.15f}, {-0.9f, 1.25f, 0.85f}, kCushion);

    for (int side : {-1, 1})
        for (float x : {1.6f, -1.5f}) {
            // The wheel turns about its right axis, which the pivot lays along the axle (-z), so
            // that a positive turn rolls it forward (+x).
            Node* pivot = w.CreateNode("Wheel", &root);
            pivot->SetLocalPosition({x, 0.45f, 1.0f * side});
            pivot->SetLocalRotation(Math::AngleAxis(90, Math::kUp));
            Node* tyre = Visual(w, *pivot, "Tyre", Primitives::Cylinder(0.45f, 0.32f, 18), kTyre);
            tyre->SetLocalRotation(Math::AngleAxis(90, Math::kForward));
            Visual(w, *tyre, "Hub", Primitives::Cylinder(0.2f, 0.34f, 12), kChrome);
            // Spokes on the hub show the turning.
            for (int k = 0; k < 2; ++k) {
                Node* spoke = Box(w, *tyre, "Spoke", {0.62f, 0.36f, 0.08f}, {0, 0, 0}, kChrome);
                spoke->SetLocalRotation(Math::AngleAxis(90.0f * k, Math::kUp));
            }
            auto* spin = pivot->AddComponent<WheelRotateHandler>();
            // Degrees a second per unit a second of a wheel of radius 0.45: it rolls, not slides.
            spin->speedMultiplier = 180.0f / 3.14159265f / 0.45f;
            if (wheels) wheels->emplace_back(spin);
        }
    if (dust) {
        // 0, 1 front; 6, 7 back; the middle entries stay quiet.
        const Vector3 at[8] = {{1.6f, 0.1f, 1.0f}, {1.6f, 0.1f, -1.0f}, {0.5f, 0.1f, 1.0f}, {0.5f, 0.1f, -1.0f},
                               {-0.5f, 0.1f, 1.0f}, {-0.5f, 0.1f, -1.0f}, {-1.5f, 0.1f, 1.0f}, {-1.5f, 0.1f, -1.0f}};
        for (const Vector3& p : at) dust->emplace_back(Dust(w, root, p));
    }

    // The pet jumps up at the tail and sits on the cushion, looking to the side of the road.
    w.CreateNode(TruckFollowCharacter::kClimbSocket, &root)->SetLocalPosition({-2.7f, 0.5f, 0.4f});
    Node* idle = w.CreateNode(TruckFollowCharacter::kIdleSocket, &root);
    idle->SetLocalPosition({-0.9f, 1.1f, 0.4f});
    // A pet seated at once turns by -90 degrees from the seat: it then faces the cab.
    idle->SetLocalRotation(Math::AngleAxis(180, Math::kUp));
}

// The truck faces +x (the road's direction). Returns its drive component.
TruckFollowCharacter* BuildTruck(World& w, Node& root, std::vector<Ref<ParticleSystem>>* dust) {
    std::vector<Ref<WheelRotateHandler>> wheels;
    BuildTruckBody(w, root, dust, &wheels);

    auto* solid = root.AddComponent<BoxCollider>();
    solid->SetSize({4.8f, 1.8f, 2.1f});
    solid->SetCenter({0.1f, 0.9f, 0});

    Node* front = w.CreateNode("FrontTrigger", &root);
    auto* frontBox = front->AddComponent<BoxCollider>();
    frontBox->SetTrigger(true);
    // Reaches 2.5 units ahead of the bumper, as wide as the truck.
    frontBox->SetSize({2.5f, 1.6f, 1.9f});
    frontBox->SetCenter({4.2f, 0.8f, 0});
    front->AddComponent<TruckObstacleTrigger>();

    auto* drive = root.AddComponent<TruckFollowCharacter>();
    drive->_wheels = wheels;
    // Parked at the new field, the truck may earn: coins hop out of its bed and fly to the
    // counter.
    const TruckDesign design = DesignOf(w);
    auto* earn = root.AddComponent<TruckEarnHandler>();
    earn->levelToEarnTruckIndex = design.earnLevel;
    earn->earnEveryLevels = design.earnEveryLevels;
    earn->onTruckEarn = Ref<VoidEvent>(Channel<VoidEvent>(w, kTruckEarn));
    Node* bed = w.CreateNode("CoinSpout", &root);
    bed->SetLocalPosition({-1.0f, 1.6f, 0});
    auto* coins = bed->AddComponent<StarSpawner>();
    coins->starPrefab = collectables::PickupTemplate(w, CollectableType::Money);
    coins->spawnCount = design.earnCoins;
    drive->onParked.AddListener([e = Ref<TruckEarnHandler>(earn)]() {
        if (TruckEarnHandler* h = e.Get()) h->TryToEarn();
    });
    auto* earned = root.AddComponent<VoidListener>();
    earned->SetGameEvent(Channel<VoidEvent>(w, kTruckEarn));
    earned->Response().AddListener([c = Ref<StarSpawner>(coins)]() {
        StarSpawner* s = c.Get();
        if (!s) return;
        s->Spawn();
        RunReport::Increment("truck_earns");
        RunReport::Increment("truck_coins", s->spawnCount);
    });
    auto trigger = [&](const char* name, Vector3 size, Vector3 center, const char* inventory, const char* feed) {
        Node* n = w.CreateNode(name, &root);
        auto* box = n->AddComponent<BoxCollider>();
        box->SetTrigger(true);
        box->SetSize(size);
        box->SetCenter(center);
        auto* interaction = n->AddComponent<TruckInteruction>();
        if (inventory) interaction->_inventoryActivate = Ref<BoolEvent>(Channel<BoolEvent>(w, inventory));
        if (feed) interaction->_feedPetActivate = Ref<BoolEvent>(Channel<BoolEvent>(w, feed));
        return n;
    };
    // Beside the cab for the inventory; over the bed and a good way into the field for feeding,
    // so that a player mowing along the fence reaches the pet.
    drive->_inventoryTrigger = Ref<Node>(trigger("InventoryTrigger", {2.0f, 2.0f, 2.0f}, {1.2f, 1.0f, 2.2f}, kInventoryActivate, nullptr));
    drive->_petTrigger = Ref<Node>(trigger("PetTrigger", {4.0f, 2.0f, 6.0f}, {-1.0f, 1.0f, 3.5f}, nullptr, kFeedPetActivate));
    drive->_petTrigger->SetActive(false);

    auto* anim = root.AddComponent<Animator>();
    anim->defaultClip = AnimationLibrary::Clip(w.Assets(), "truck_wobble");
    return drive;
}

// A chain from a post to the truck's side: the links are small bodies; the cut volume covers the
// middle of the chain.
ChainCutting* BuildChain(World& w, Node& parent, const char* name, Vector3 from, Vector3 to, VoidEvent* broke) {
    // The chain's node sits at the midpoint with its z axis pointing at the far end, so links, cut
    // volume and sparks can be laid out along local z whatever the chain's direction. A null
    // channel makes a chain for show: no cut volume and nothing to raise.
    Node* chain = w.CreateNode(name, &parent);
    const Vector3 mid = (from + to) * 0.5f;
    chain->SetLocalPosition(mid);
    const Vector3 d = to - from;
    const float length = Math::Magnitude(d);
    chain->SetLocalRotation(Math::LookRotation(d, Math::kUp));
    // About one link per 0.3 units, rounded down, and at least three. A side chain is about 2.04
    // long, which gives 6 links spaced 0.34 apart.
    const int links = std::max(3, static_cast<int>(length / 0.3f));
    for (int i = 0; i < links; ++i) {
        Node* link = Visual(w, *chain, "Link", Primitives::Box({0.14f, 0.08f, 0.32f}), kSteel);
        // The half step centres each link in its share of the length. With 6 links over 2.04
        // units, the first sits at -0.85 and the last at 0.85.
        link->SetLocalPosition({0, 0, -length * 0.5f + (i + 0.5f) * length / links});
        // Every other link is rolled a quarter turn about the chain's axis, so neighbours look
        // interlocked.
        link->SetLocalRotation(Math::AngleAxis(i % 2 ? 90.0f : 0.0f, Math::kForward));
        auto* body = link->AddComponent<Rigidbody>();
        // Kinematic links hang in place instead of dropping under gravity until this flag is
        // cleared.
        body->SetKinematic(true);
        body->SetMass(0.2f);
        auto* c = link->AddComponent<SphereCollider>();
        // As triggers, the links do not push the truck, the posts or each other, although they sit
        // close together.
        c->SetTrigger(true);
        c->SetRadius(0.1f);
    }
    if (broke) {
        auto* box = chain->AddComponent<BoxCollider>();
        box->SetTrigger(true);
        // Only the middle 80 percent can be cut: about 1.63 of a 2.04 long side chain, leaving
        // roughly 0.2 uncovered at each end.
        box->SetSize({0.8f, 1.2f, length * 0.8f});
    }
    // Sparks fly from the cut; the sound object is the grinding that plays while sawing.
    Node* sparksPivot = w.CreateNode("SparksPivot", chain);
    Node* sparksNode = w.CreateNode("Sparks", sparksPivot);
    auto* sparks = sparksNode->AddComponent<ParticleSystem>();
    sparks->main.startLifetime = MinMax(0.2f, 0.45f);
    sparks->main.startSpeed = MinMax(3.0f, 6.0f);
    sparks->main.startSize = MinMax(0.04f, 0.09f);
    sparks->main.startColor = MinMaxColor(Color(1.0f, 0.85f, 0.35f, 1));
    sparks->main.gravityModifier = 0.6f;
    sparks->main.simulationSpace = ParticleSimulationSpace::World;
    sparks->main.maxParticles = 200;
    // No sparks come from time alone; emission has to be started from outside.
    sparks->emission.rateOverTime = 0;
    sparks->shape.angle = 35;
    auto* cut = chain->AddComponent<ChainCutting>();
    cut->_sparks = Ref<ParticleSystem>(sparks);
    if (broke) cut->_chainBroke = Ref<VoidEvent>(broke);
    return cut;
}

// A gold medal with a ribbon that floats and turns over a truck waiting to be taken.
Node* BuildMedal(World& w, Node& parent, Vector3 at) {
    Node* medal = w.CreateNode("Medal", &parent);
    medal->SetLocalPosition(at);
    Node* face = w.CreateNode("Face", medal);
    face->AddComponent<MedalSpin>();
    Node* disc = Visual(w, *face, "Disc", Primitives::Cylinder(0.75f, 0.16f, 28), Colors::FromHex(0xffc93a));
    disc->SetLocalRotation(Math::AngleAxis(90, Math::kRight));
    Node* inner = Visual(w, *face, "Inner", Primitives::Cylinder(0.5f, 0.2f, 24), Colors::FromHex(0xf2a20c));
    inner->SetLocalRotation(Math::AngleAxis(90, Math::kRight));
    Node* star = Visual(w, *face, "Star", Primitives::Sphere(0.22f, 12, 8), Colors::FromHex(0xfff3b0));
    star->SetLocalPosition({0, 0, -0.12f});
    for (int side : {-1, 1}) {
        Node* ribbon = Box(w, *medal, "Ribbon", {0.28f, 0.8f, 0.05f}, {0.2f * side, -0.95f, 0}, Colors::FromHex(0xe8463a));
        ribbon->SetLocalRotation(Math::AngleAxis(14.0f * side, Math::kForward));
    }
    return medal;
}

// Registers the owned truck's template once and returns the same one afterwards. The build
// function captures nothing and takes the world from the node it is given, so it keeps no pointers
// of its own.
Ref<Template> TruckTemplate(World& w) {
    constexpr const char* kName = "Truck";
    if (Template* t = w.Assets().Find<Template>(kName)) return Ref<Template>(t);
    auto* t = w.Assets().Create<Template>(kName);
    t->build = [](Node& root) { BuildTruck(root.GetWorld(), root, nullptr); };
    return Ref<Template>(t);
}

// The rig sits at the end of the field after the next one; the truck stands beside the road
// about two thirds along the field the player is mowing, chained to six posts.
void BuildChainedRig(World& w, Node& rig, const TruckDesign& design) {
    // All six side chains share this one channel, so the listener at the end hears each of them
    // without knowing which one broke.
    VoidEvent* broke = Channel<VoidEvent>(w, kChainBroke);
    Node* truckNode = w.CreateNode("ChainedTruck", &rig);
    // The road is 5 units nearer the field than the truck's chained place.
    truckNode->SetLocalPosition({-62.0f, 0, design.roadZ - 5.0f});
    std::vector<Ref<ParticleSystem>> dust;
    TruckFollowCharacter* drive = BuildTruck(w, *truckNode, &dust);
    auto* chained = truckNode->AddComponent<ChainedTruck>();
    chained->_followScript = Ref<TruckFollowCharacter>(drive);
    // The same node that the drive component holds, not a second volume.
    chained->_inventoryTrigger = drive->_inventoryTrigger;
    chained->_wheelClouds = dust;
    chained->_collider = Ref<Collider>(truckNode->GetComponent<BoxCollider>());
    // Must match the offset used for the truck's position above. With the default roadZ of -23 the
    // truck stands at -28, and adding 5 brings it onto the road.
    chained->_toRoad = Vector3(0, 0, 5.0f);
    chained->_truckReceived = Ref<VoidEvent>(Channel<VoidEvent>(w, kTruckReceived));

    // Posts on the meadow, three on each long side of the truck, chained to its flanks.
    Node* posts = w.CreateNode("Chains", &rig);
    // The posts are siblings of the truck, not children, so they stay behind when it leaves. The
    // copied position lets the offsets below be read in the truck's coordinates, since the truck
    // node is not rotated.
    posts->SetLocalPosition(truckNode->LocalPosition());
    int i = 0;
    for (int side : {-1, 1})
        for (float x : {-1.8f, 0.2f, 2.2f}) {
            // For side -1 and x = -1.8 the post stands at (-2.2, 0, -3.2). Its chain runs from z =
            // -3.0, just off the post's inner face at -3.05, to the truck's flank at (-1.8, 1,
            // -1).
            const Vector3 post(x + 0.4f * side, 0, 3.2f * side);
            Node* p = Box(w, *posts, "Post", {0.3f, 1.4f, 0.3f}, post + Vector3(0, 0.7f, 0), kWood);
            (void)p;
            const std::string name = "Chain" + std::to_string(i++);
            BuildChain(w, *posts, name.c_str(), post + Vector3(0, 1.0f, -0.2f * side), Vector3(x, 1.0f, 1.0f * side), broke);
        }
    // The main chain lies across the bed and bursts when the truck is freed; sawing it does
    // nothing (it has no cutting volume).
    ChainCutting* main = BuildChain(w, *truckNode, "MainChain", {-1.0f, 1.35f, -1.05f}, {-1.0f, 1.35f, 1.05f}, nullptr);
    // This chain is parented to the truck node, so it moves with the truck, unlike the side
    // chains.
    chained->_chain = Ref<ChainCutting>(main);

    // Each broken chain counts once.
    auto* listener = truckNode->AddComponent<VoidListener>();
    // The lambda keeps a Ref and checks it on each call, so a chain event arriving after the truck
    // is gone does nothing.
    listener->SetGameEvent(broke);
    listener->Response().AddListener([c = Ref<ChainedTruck>(chained)]() {
        if (ChainedTruck* t = c.Get()) t->OnChaineBroken();
    });
}

Result<TruckDesign> ParseTruck(std::string_view text) {
    using nlohmann::json;
    const std::string f = kTruckFile;
    json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) return Fail(f + ": expected an object of designer values");
    TruckDesign d;
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it.key() == "unlockLevelIndex") {
            if (!it->is_number_integer() || it->get<int>() < 1) return Fail(f + ": 'unlockLevelIndex': expected a level number from 1, got " + it->dump());
            d.unlockLevelIndex = it->get<int>();
        } else if (it.key() == "earnLevel" || it.key() == "earnEveryLevels" || it.key() == "earnCoins" || it.key() == "garageEveryLevels") {
            const bool every = it.key() == "earnEveryLevels" || it.key() == "garageEveryLevels";
            if (!it->is_number_integer() || it->get<int>() < (every ? 0 : 1))
                return Fail(f + ": '" + it.key() + "': expected a whole number from " + (every ? "0" : "1") + ", got " + it->dump());
            int& field = it.key() == "earnLevel" ? d.earnLevel : it.key() == "earnEveryLevels" ? d.earnEveryLevels : it.key() == "earnCoins" ? d.earnCoins : d.garageEveryLevels;
            field = it->get<int>();
        } else if (it.key() == "roadZ") {
            if (!it->is_number() || !std::isfinite(it->get<double>())) return Fail(f + ": 'roadZ': expected a number, got " + it->dump());
            d.roadZ = it->get<float>();
        } else {
            return Fail(f + ": '" + it.key() + "': not a designer value of the truck");
        }
    }
    if (!root.contains("unlockLevelIndex")) return Fail(f + ": 'unlockLevelIndex': missing");
    return d;
}

}  // namespace

// A registered design means the work is done, so later calls return true without reading the file
// again. On failure nothing is registered, and the next call tries afresh.
bool LoadTruckAssets(World& world) {
    if (world.Assets().Find<TruckDesignAsset>("TruckDesign")) return true;
    const EmbeddedFile* f = Embedded::Find("data/truck.json");
    if (!f) {
        Log::Error("{}: missing from the build", kTruckFile);
        return false;
    }
    auto parsed = ParseTruck(std::string_view(f->data, f->size));
    if (!parsed) {
        Log::Error("{}", parsed.Message());
        return false;
    }
    world.Assets().Create<TruckDesignAsset>("TruckDesign")->design = parsed.Value();
    // Reuses settings that already exist and overwrites only the unlock level, so other fields and
    // references to the object survive.
    auto* settings = world.Assets().Find<TruckSettings>("TruckSettings");
    if (!settings) settings = world.Assets().Create<TruckSettings>("TruckSettings");
    settings->UnlockLevelIndex = parsed.Value().unlockLevelIndex;
    return true;
}

Truck* BuildGarageTruck(World& world, Node& root) {
    World& w = world;
    const TruckDesign design = DesignOf(w);
    // The looks face +x; the garage truck drives along its own forward axis (+z).
    Node* look = w.CreateNode("Look", &root);
    look->SetLocalRotation(Math::AngleAxis(-90, Math::kUp));
    std::vector<Ref<ParticleSystem>> dust;
    std::vector<Ref<WheelRotateHandler>> wheels;
    BuildTruckBody(w, *look, &dust, &wheels);
    auto* truck = root.AddComponent<Truck>();
    for (int i : {0, 1, 6, 7}) {
        ParticleSystem* p = dust[i].Get();
        p->emission.rateOverDistance = ChainedTruck::kDustRate;
        (i < 2 ? truck->cloudsFront : truck->cloudsBack).push_back(dust[i]);
    }
    truck->wheels = wheels;
    // Taken once the player comes near it: the volume reaches a little way round the truck.
    Node* activate = w.CreateNode("ActivateTrigger", &root);
    auto* box = activate->AddComponent<BoxCollider>();
    box->SetTrigger(true);
    box->SetSize({5.0f, 2.0f, 7.5f});
    box->SetCenter({0, 1.0f, 0});
    auto* detector = activate->AddComponent<CheracterDetector>();
    detector->onCheracterDetected = Ref<VoidEvent>(Channel<VoidEvent>(w, kGarageTruckReached));
    truck->trigger = Ref<Collider>(box);
    truck->detector = Ref<CheracterDetector>(detector);
    Node* inventory = w.CreateNode("InventoryTrigger", &root);
    auto* inventoryBox = inventory->AddComponent<BoxCollider>();
    inventoryBox->SetTrigger(true);
    inventoryBox->SetSize({2.0f, 2.0f, 2.0f});
    inventoryBox->SetCenter({2.2f, 1.0f, 1.2f});
    inventory->AddComponent<TruckInteruction>()->_inventoryActivate = Ref<BoolEvent>(Channel<BoolEvent>(w, kInventoryActivate));
    truck->inventoryTrigger = Ref<Node>(inventory);
    truck->medal = Ref<Node>(BuildMedal(w, root, {0, 3.4f, 0}));
    // Out of the door and a few units on into the field, where it waits.
    truck->distanceFromGarage = 2.0f;
    truck->stopDistance = 6.0f;
    truck->toRoadZ = design.roadZ;
    truck->toRoadShiftX = 4.0f;
    truck->toRoadSeconds = 3.5f;
    // From the tailgate to the bumper and across the wheels: the fence segments it drives
    // through on its way fly apart.
    truck->bodyCenter = Vector3(0, 1.0f, 0.28f);
    truck->bodyHalfExtents = Vector3(1.16f, 1.0f, 2.65f);
    truck->_onTruckStoped = Ref<VoidEvent>(Channel<VoidEvent>(w, kGarageTruckStopped));
    truck->onDriveToRoad = Ref<VoidEvent>(Channel<VoidEvent>(w, kGarageTruckOnRoad));
    return truck;
}

int TruckGarageEveryLevels(World& world) { return DesignOf(world).garageEveryLevels; }

// GarageTruckContent.cpp
void WireGarageTrucks(World& world, TruckHandler* handler);

TruckHandler* AddTruck(World& world) {
    LoadGameChannels(world);
    const auto* asset = world.Assets().Find<TruckDesignAsset>("TruckDesign");
    const TruckDesign design = asset ? asset->design : TruckDesign{};
    // The garage truck's channels exist before its first garage is built: the level sounds bind them.
    for (const char* n : {kTruckReceived, kGarageTruckStopped, kTruckActivate}) Channel<VoidEvent>(world, n);
    Channel<BoolEvent>(world, kInventoryActivate);
    Channel<BoolEvent>(world, kFeedPetActivate);
    TruckHandler* handler = nullptr;
    world.Construct("TruckHandler", [&](Node& n) {
        World& w = n.GetWorld();
        handler = n.AddComponent<TruckHandler>();
        handler->_settings = Ref<TruckSettings>(w.Assets().Find<TruckSettings>("TruckSettings"));
        handler->_roadZ = design.roadZ;

        Node* rig = w.CreateNode("ChainedTruckRig", &n);
        BuildChainedRig(w, *rig, design);
        rig->SetActive(false);
        handler->_chainedTruck = Ref<Node>(rig);

        Node* owned = w.Instantiate(*TruckTemplate(w), &n);
        owned->SetName("OwnedTruck");
        owned->SetActive(false);
        handler->_normalTruck = Ref<Node>(owned);

        auto* completed = n.AddComponent<IntListener>();
        completed->SetGameEvent(w.Assets().Find<IntEvent>(channels::kFieldCompleted));
        completed->Response().AddListener([h = Ref<TruckHandler>(handler)](const std::int32_t& level) {
            if (TruckHandler* t = h.Get()) t->OnFieldCompleted(level);
        });
    });
    // Every truck in the scene drives on when the player walks into the next field; a chained
    // truck left behind is taken away and shown again further on.
    world.Construct("TruckDrive", [&](Node& n) {
        auto* moving = n.AddComponent<VoidListener>();
        moving->SetGameEvent(world.Assets().Find<VoidEvent>(channels::kMovingToNextLevel));
        moving->Response().AddListener([h = Ref<TruckHandler>(handler), &world]() {
            for (TruckFollowCharacter* t : world.FindObjectsOfType<TruckFollowCharacter>()) t->OnMovingToNextLevel();
            // A garage truck on its way to the road drives on once it is there.
            for (Truck* t : world.FindObjectsOfType<Truck>())
                if (t->IsDrivingToRoad()) t->MoveTruck();
            TruckHandler* th = h.Get();
            Node* rig = th ? th->_chainedTruck.Get() : nullptr;
            ChainedTruck* chained = rig ? rig->GetComponentInChildren<ChainedTruck>() : nullptr;
            LevelManager* m = LevelManager::Instance();
            Node* current = m ? m->CurrentSector() : nullptr;
            if (chained && !chained->IsFreed() && current && chained->node().Position().x < current->Position().x) {
                rig->SetActive(false);
                if (m) m->IsTrafficBusy = false;
                th->UpdateSpawnIndex();
            }
        });
    });
    WireGarageTrucks(world, handler);
    return handler;
}

}  // namespace gr::content::vehicles
