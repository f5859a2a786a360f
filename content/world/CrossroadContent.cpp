// The crossroad: the one crossroad piece the field chain moves ahead, its two scenes (the red car
// that drives up and stops before the player, the lady who walks by and blows a kiss), and the
// hay truck parked on the side road whose driver climbs out when the player comes close and
// drives off once the player has walked on.
#include "content/game/GameChannels.h"
#include "content/grass/GrassContent.h"
#include "content/player/PlayerContent.h"
#include "content/player/PlayerParts.h"
#include "content/ui_showcase/UISprites.h"
#include "content/world/RoadLayout.h"
#include "content/world/WorldAnimations.h"
#include "content/world/WorldContent.h"
#include "content/world/WorldModels.h"
#include "engine/anim/Animator.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/render/Primitives.h"
#include "engine/scene/World.h"
#include "game/player/CharacterControll.h"
#include "engine/render/Camera.h"
#include "engine/scene/Time.h"
#include "game/core/GameEventListener.h"
#include "game/core/LevelManager.h"
#include "game/player/CheracterDetector.h"
#include "game/vehicles/HayTruck.h"
#include "game/world/Crossroad.h"
#include "game/world/Roadside.h"

#include <memory>

namespace gr::content::world {

namespace {

// Builds the crossroad holder, the red car, the lady and the hay truck as separate scene objects
// that talk through named event channels. A placement event moves the piece, its trigger box
// raises "CrossroadReached", the scene picker answers that, and a scene channel sets the car or
// the lady going from a start position. The truck has its own chain: placed, player close, driver
// out, player moved on, driver in, drive off. AddCrossroad gathers the channels first because the
// objects store them or listen to them while they are being built.
template <class E>
E* Channel(World& w, const char* name) {
    // The name and type are the identity: a second caller with the same pair gets the channel the
    // first one created, so both ends of an event meet without knowing each other.
    if (auto* e = w.Assets().Find<E>(name)) return e;
    return w.Assets().Create<E>(name);
}

// Puts a listener of type L on `n`, ties it to the channel and moves the callback into its
// response. With a null channel nothing is added, so a channel that was not found costs that one
// reaction and the rest is still built.
template <class L, class E, class F>
void Listen(Node& n, E* channel, F&& f) {
    if (!channel) return;
    auto* l = n.AddComponent<L>();
    l->SetGameEvent(channel);
    l->Response().AddListener(std::forward<F>(f));
}

// World space leaves old puffs where they were raised instead of dragging them along with
// `parent`. At 30 a second and at most 0.7 s of life about 21 puffs exist at once, well under the
// cap of 60.
Node* WheelCloud(World& w, Node& parent, const Vector3& at) {
    Node* n = w.CreateNode("WheelCloud", &parent);
    n->SetLocalPosition(at);
    auto* dust = n->AddComponent<ParticleSystem>();
    dust->main.startLifetime = MinMax(0.4f, 0.7f);
    dust->main.startSpeed = MinMax(0.6f, 1.6f);
    dust->main.startSize = MinMax(0.4f, 0.8f);
    dust->main.startColor = MinMaxColor(Color(0.9f, 0.86f, 0.78f, 0.85f));
    dust->main.simulationSpace = ParticleSimulationSpace::World;
    dust->main.maxParticles = 60;
    dust->emission.rateOverTime = 30;
    dust->colorOverLifetime.enabled = true;
    dust->colorOverLifetime.color = Gradient::FadeOut(0.3f);
    return n;
}

// A heart blown to the player: it floats toward the character, rising and swelling, then
// shrinks away.
class KissHeart : public Component {
public:
    static constexpr float kFlight = 1.6f;
    Vector3 from{0};
    void Update() override {
        _t += Time::DeltaTime();
        const float k = Math::Clamp01(_t / kFlight);
        Vector3 to = from + Vector3(0, 1, -3);
        if (CharacterControll* c = CharacterControll::Player()) to = c->node().Position() + Vector3(0, 2.2f, 0);
        node().SetPosition(Math::LerpUnclamped(from, to, Math::SmoothStep01(k)) + Vector3(0, 0.6f * std::sin(k * 3.14159f), 0));
        const float size = k < 0.8f ? 1.2f + 0.8f * k : 1.84f * (1 - k) / 0.2f;
        node().SetLocalScale(Vector3(std::max(size, 0.0f)));
        if (Camera* cam = Camera::Main()) node().SetRotation(Math::LookRotation(node().Position() - cam->node().Position(), Math::kUp, node().Rotation()));
        if (_t >= kFlight) GetWorld().Destroy(&node());
    }

private:
    float _t = 0;
};

void SendHeart(World& w, const Vector3& from) {
    Node* heart = w.CreateNode("KissHeart");
    heart->SetPosition(from);
    const Color pink = Colors::FromHex(0xff5c8a);
    for (int s : {-1, 1}) player::Visual(w, *heart, "Lobe", Primitives::Sphere(0.2f, 12, 8), pink)->SetLocalPosition(Vector3(0.14f * s, 0.06f, 0));
    Node* tip = player::Visual(w, *heart, "Tip", Primitives::Box(Vector3(0.3f, 0.3f, 0.16f)), pink);
    tip->SetLocalPosition(Vector3(0, -0.12f, 0));
    tip->SetLocalEulerAngles(Vector3(0, 0, 45));
    heart->AddComponent<KissHeart>()->from = from;
}

}  // namespace

int CrossroadOrdinal(int gameFieldIndex, int every) {
    // The chain places a crossroad one to four fields ahead of the field being mowed, before a
    // field whose game-wide index is a multiple of `every`: the first such multiple above it.
    if (every <= 0 || gameFieldIndex < 0) return 0;
    return gameFieldIndex / every + 1;
}

bool IsShopCrossroad(int gameFieldIndex, int every) { return CrossroadOrdinal(gameFieldIndex, every) % 2 == 0; }

void AddCrossroad(World& world, bool scenes) {
    auto* placed = world.Assets().Find<Vector3Event>(channels::kCrossroadReplace);
    auto* fieldCompleted = world.Assets().Find<IntEvent>(channels::kFieldCompleted);
    auto* movedOn = world.Assets().Find<VoidEvent>(channels::kMovingToNextLevel);
    auto* cameraLock = world.Assets().Find<IntEvent>(player::kCameraLockChannel);
    auto* reached = Channel<VoidEvent>(world, "CrossroadReached");
    auto* truckPlaced = Channel<Vector3Event>(world, "HayTruckReplaced");
    auto* shopPlaced = Channel<Vector3Event>(world, kShopBusReplaced);
    auto* redCarScene = Channel<Vector3Event>(world, "RedCarScene");
    auto* ladyScene = Channel<Vector3Event>(world, "LadyScene");
    auto* ladySees = Channel<VoidEvent>(world, "LadySeesPlayer");
    auto* driverClose = Channel<VoidEvent>(world, "PlayerCloseToDriver");
    auto* driverOut = Channel<VoidEvent>(world, "DriverGotOut");
    auto* driverIn = Channel<VoidEvent>(world, "DriverGotIn");
    auto* presets = world.Assets().Find<CrossroadActionPreset>("CrossroadActionPreset");
    if (!presets) {
        presets = world.Assets().Create<CrossroadActionPreset>("CrossroadActionPreset");
        // The first crossroad (before level 8) shows the red car, the second one the lady; later
        // ones choose at random.
        presets->actionPresets = {{8, 0}, {15, 1}};
    }

    // The crossroad: an always-active holder that answers the chain, and the piece it moves.
    world.Construct("CrossroadScene", [&](Node& root) {
        Node* piece = world.Instantiate(*grass::CrossroadTemplate(world).Get(), &root);
        piece->SetName("Crossroad");
        const float mid = grass::kCrossroadLength * 0.5f;
        Node* truckSpot = world.CreateNode("HayTruckSpawnPoint", piece);
        truckSpot->SetLocalPosition(Vector3(mid + 2.5f, 0, 12));
        // The shop of a shop crossroad stands on the side road where the hay truck parks on
        // the others, set back a little so the crossing stays open in front of it.
        Node* busSpot = world.CreateNode("ShopBusSpawnPoint", piece);
        busSpot->SetLocalPosition(Vector3(mid + 2.5f, 0, 12));
        Node* carStart = world.CreateNode("RedCarStart", piece);
        carStart->SetLocalPosition(Vector3(mid - 2.5f, 0, 44));
        Node* ladyStart = world.CreateNode("LadyStart", piece);
        ladyStart->SetLocalPosition(Vector3(mid - 5.6f, 0, 34));
        Node* detectorNode = world.CreateNode("ReachDetector", piece);
        detectorNode->SetLocalPosition(Vector3(mid, 1, 0));
        auto* box = detectorNode->AddComponent<BoxCollider>();
        box->SetTrigger(true);
        box->SetSize(Vector3(4, 2, 10));
        auto* detector = detectorNode->AddComponent<CheracterDetector>();
        detector->onCheracterDetected = Ref<VoidEvent>(reached);

        auto* crossroad = root.AddComponent<Crossroad>();
        crossroad->piece = Ref<Node>(piece);
        crossroad->hayTruckSpawnPoint = Ref<Node>(truckSpot);
        crossroad->shopBusSpawnPoint = Ref<Node>(busSpot);
        crossroad->onHayTruckReplaced = Ref<Vector3Event>(truckPlaced);
        crossroad->onShopBusReplaced = Ref<Vector3Event>(shopPlaced);
        crossroad->crossroadreachDetector = Ref<CheracterDetector>(detector);
        const Ref<Crossroad> self(crossroad);
        // Crossroads take turns: the hay truck at the first, the shop at the second, and so on.
        Listen<Vector3Listener>(root, placed, [self](const Vector3& p) {
            Crossroad* c = self.Get();
            if (!c) return;
            const LevelManager* m = LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance();
            if (m && IsShopCrossroad(m->GameFieldIndex(), m->CrossroadIndex())) c->ShopBusReplace(p);
            else c->HayTruckReplace(p);
        });

        if (!scenes) {
            piece->SetActive(false);
            return;
        }
        auto* trafic = root.AddComponent<CrossroadTrafic>();
        trafic->actionPreset = Ref<CrossroadActionPreset>(presets);
        trafic->passersSettings = {{Ref<Vector3Event>(redCarScene), Ref<Node>(carStart)}, {Ref<Vector3Event>(ladyScene), Ref<Node>(ladyStart)}};
        const Ref<CrossroadTrafic> scenes(trafic);
        Listen<VoidListener>(root, reached, [scenes]() { if (auto* t = scenes.Get()) t->PickActionByFieldIndex(); });
        // The round fellow on the far corner, by the road.
        const Ref<CloudPopUp> greeterCloud(AddGreeter(world, piece, Vector3(mid + 6.5f, 0, 21.5f)));
        // Pressure plates along the crossing: stepping on one, the player makes the round
        // fellow think of a star.
        auto* plateOn = Channel<VoidEvent>(world, "PlateOn");
        // (Beside the side road, clear of the hay-truck driver's reach.)
        for (float z : {-12.0f, 0.0f, 12.0f}) AddPressurePlate(world, *piece, Vector3(mid - 6.2f, 0, z), plateOn);
        Listen<VoidListener>(root, plateOn, [greeterCloud]() { if (auto* c = greeterCloud.Get()) c->PopUp(); });
        piece->SetActive(false);
    });
    if (!scenes) return;

    // The red car comes down the side road toward the player (-z).
    world.Construct("RedCar", [&](Node& root) {
        root.SetRotation(Math::AngleAxis(180, Math::kUp));
        Node* body = world.CreateNode("Car", &root);
        BuildCar(*body, CarLook{Paint(Colors::FromHex(0xd8343a)), 3.8f, 1.0f, false});
        auto* car = root.AddComponent<RedCar>();
        car->_car = Ref<Node>(body);
        car->_initialSpeed = 10;
        car->_cameraLock = Ref<IntEvent>(cameraLock);
        for (int side : {-1, 1}) car->_wheelClouds.emplace_back(WheelCloud(world, root, Vector3(0.9f * side, 0.2f, -1.2f)));
        const Ref<RedCar> self(car);
        Listen<Vector3Listener>(root, redCarScene, [self](const Vector3& p) {
            if (auto* c = self.Get()) {
                c->ReInit(p);
                c->StartMovement();
            }
        });
        Listen<IntListener>(root, fieldCompleted, [self](const std::int32_t& level) { if (auto* c = self.Get()) c->OnFieldCompleted(level); });
    });

    // The lady strolls down the side road's pavement and blows the player a kiss.
    world.Construct("Lady", [&](Node& root) {
        root.SetRotation(Math::AngleAxis(180, Math::kUp));
        Node* figure = world.CreateNode("LadyView", &root);
        PersonLook look;
        look.shirt = Colors::FromHex(0xe85d8a);
        look.hair = Colors::FromHex(0xc9862f);
        look.skirt = true;
        Animator* anim = BuildPerson(*figure, look, WorldController(world.Assets(), "lady"));
        auto* kissEnd = figure->AddComponent<EndBlowKissTrigger>();
        const Ref<EndBlowKissTrigger> end(kissEnd);
        anim->AddEventListener("EndBlowKiss", [end](const AnimationEvent&) { if (auto* e = end.Get()) e->EndBlowKiss(); });
        auto* movement = root.AddComponent<LadyMovement>();
        movement->speed = 1.4f;
        auto* view = root.AddComponent<ViewField>();
        view->viewAngle = 40;
        view->checkByDistance = true;
        view->viewDistance = 9;
        view->onTargetInRange = Ref<VoidEvent>(ladySees);
        auto* lady = root.AddComponent<Lady>();
        lady->ladyView = Ref<Node>(figure);
        const Ref<Lady> self(lady);
        Listen<Vector3Listener>(root, ladyScene, [self](const Vector3& p) {
            if (auto* l = self.Get()) {
                l->ReInit(p);
                l->StartMovement();
            }
        });
        // The kiss itself: a little pink heart floats from her hand to the player.
        Listen<VoidListener>(root, ladySees, [self, &world]() {
            Lady* l = self.Get();
            if (!l) return;
            const bool before = l->hasKiss();
            l->BlowKiss();
            if (!before && l->hasKiss()) SendHeart(world, l->node().Position() + Vector3(0, 1.5f, 0));
        });
    });

    // The hay truck parks on the side road facing the fields; its driver sits in the cab.
    world.Construct("HayTruck", [&](Node& root) {
        root.SetPosition(Vector3(0, 0, -200));
        root.SetRotation(Math::AngleAxis(180, Math::kUp));
        Node* hinge = nullptr;
        Node* view = BuildHayTruckModel(root, &hinge);
        auto* door = hinge->AddComponent<HayTruckDoor>();
        Node* driverNode = world.CreateNode("Driver", &root);
        driverNode->SetLocalPosition(Vector3(0.45f, 1.0f, 2.3f));
        auto* trigger = driverNode->AddComponent<BoxCollider>();
        trigger->SetTrigger(true);
        trigger->SetSize(Vector3(8, 3, 12));
        trigger->SetCenter(Vector3(2.5f, 0, 6));
        Node* figure = world.CreateNode("Figure", driverNode);
        figure->SetLocalScale(Vector3(0.85f));
        PersonLook look;
        look.shirt = Colors::FromHex(0x6b8e3a);
        look.pants = Colors::FromHex(0x3b5fa8);
        look.cap = true;
        BuildPerson(*figure, look, WorldController(world.Assets(), "driver"));
        auto* driverAnim = figure->AddComponent<DriverAnim>();
        driverAnim->onDriverGetOut = Ref<VoidEvent>(driverOut);
        driverAnim->onDriverGotIn = Ref<VoidEvent>(driverIn);
        auto* driver = driverNode->AddComponent<Driver>();
        driver->onPlayerCloseToDriver = Ref<VoidEvent>(driverClose);
        auto* truck = root.AddComponent<HayTruck>();
        truck->truckView = Ref<Node>(view);
        truck->driver = Ref<Driver>(driver);
        truck->_initialSpeed = 9;

        const Ref<HayTruck> self(truck);
        const Ref<Driver> who(driver);
        const Ref<HayTruckDoor> cab(door);
        // Out once per stop: the driver climbs out when the player first comes close, and back
        // in (the truck then drives off) once the player has walked into the next field.
        auto out = std::make_shared<int>(0);  // 0 in the cab, 1 getting out or out
        Listen<Vector3Listener>(root, truckPlaced, [self, out](const Vector3& p) {
            *out = 0;
            if (auto* t = self.Get()) t->Replace(p);
        });
        // Once out, he offers the player a ride (once per stop).
        const Ref<Node> rideWindow(AddRideWindow(world, root));
        Listen<VoidListener>(root, driverOut, [rideWindow, out]() {
            if (*out != 1) return;
            if (Node* w = rideWindow.Get(); w && !w->ActiveSelf()) w->SetActive(true);
        });
        // Out of the cab he thinks of vegetables: the fare of his ride.
        const Ref<CloudPopUp> driverCloud(AddThoughtCloud(world, *driverNode, Vector3(1.2f, 2.2f, 0), GetUISprites(world).carrot));
        Listen<VoidListener>(root, driverOut, [driverCloud]() { if (auto* c = driverCloud.Get()) c->PopUp(); });
        Listen<VoidListener>(root, driverClose, [who, cab, out]() {
            if (*out != 0) return;
            *out = 1;
            if (auto* d = cab.Get()) d->Open();
            if (auto* d = who.Get()) d->GetOutAnim();
        });
        Listen<VoidListener>(root, movedOn, [who, out]() {
            if (*out != 1) return;
            *out = 2;
            if (auto* d = who.Get()) d->GetInAnim();
        });
        Listen<VoidListener>(root, driverIn, [self, cab]() {
            if (auto* d = cab.Get()) d->Close();
            if (auto* t = self.Get()) t->StartDrive();
        });
    });
}

}  // namespace gr::content::world
