// The truck garage, and what a garage truck answers in the scene: the player coming to it while it waits takes it, it
// drives onto the road, and there the owned truck takes its place (one look, one truck). And the
// truck-unlocked pop-up, shown whenever a truck becomes the player's, chained or from a garage.
#include "content/vehicles/TruckContent.h"

#include "content/player/PlayerParts.h"
#include "content/props/PropsContent.h"
#include "content/ui_showcase/UIColors.h"
#include "content/ui_showcase/UnlockCard.h"
#include "engine/core/RunReport.h"
#include "engine/physics/Collider.h"
#include "engine/render/Primitives.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "game/core/GameEventListener.h"
#include "game/core/LevelManager.h"
#include "game/player/CheracterDetector.h"
#include "game/vehicles/Garages.h"
#include "game/vehicles/Truck.h"
#include "game/vehicles/TruckHandler.h"
#include "game/vehicles/UITruckUnlocked.h"

#include <functional>

namespace gr::content::vehicles {
namespace {
using palette::kInk;

const Color kBlue = Colors::FromHex(0x2f7fd8);
const Color kBlueDark = Colors::FromHex(0x235fa6);
// A card in the upper half that takes no taps: play goes on under it. Its ribbon stays clear of
// the HUD's progress bar.
const UnlockCardLook kCard{.canvasName = "TruckUnlockedUI", .cardName = "TruckUnlockedPopup", .size = Vector2(720, 640), .y = 240,
                           .header = "NEW TRUCK!", .ribbonWidth = 600, .ribbonFace = kBlue, .ribbonBase = kBlueDark,
                           .pictureY = 30, .beams = 620, .glow = 380, .lock = 130, .checkAt = Vector2(-110, -170),
                           .titleSize = Vector2(620, 90), .titleY = 150, .titleName = "Text", .title = "Truck unlocked!", .titleFontSize = 48};

template <class E>
E* Channel(World& w, const char* name) {
    if (E* e = w.Assets().Find<E>(name)) return e;
    return w.Assets().Create<E>(name);
}

void OnVoid(Node& n, const char* channel, std::function<void()> f) {
    auto* l = n.AddComponent<VoidListener>();
    l->SetGameEvent(Channel<VoidEvent>(n.GetWorld(), channel));
    l->Response().AddListener(std::move(f));
}

LevelManager* Manager() { return LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance(); }

// A little truck of rounded rectangles for the pop-up.
void TruckPicture(UIBuilder& b, Node* parent) {
    const UISprites& s = b.s;
    auto* pic = b.Rect(parent, "Truck", Vector2(0.5f), Vector2(330, 190), Vector2(0, 20));
    Node* p = &pic->node();
    b.Img(b.Rect(p, "Bed", Vector2(0, 0), Vector2(200, 80), Vector2(100, 70)), s.panelSmall, kBlueDark, true);
    b.Img(b.Rect(p, "Cab", Vector2(0, 0), Vector2(120, 120), Vector2(260, 90)), s.panel, kBlue, true);
    b.Img(b.Rect(p, "Window", Vector2(0, 0), Vector2(70, 50), Vector2(270, 115)), s.panelSmall, Colors::FromHex(0xbfe4f5), true);
    for (float x : {70.0f, 260.0f}) {
        b.Img(b.Rect(p, "Wheel", Vector2(0, 0), Vector2(72), Vector2(x, 36)), s.circle, Colors::FromHex(0x26282c));
        b.Img(b.Rect(p, "Hub", Vector2(0, 0), Vector2(30), Vector2(x, 36)), s.circle, Colors::FromHex(0xd0d4d8));
    }
}

// A lit part under `parent` at `at`, turned by `euler` degrees.
Node* Part(World& w, Node& parent, const char* name, MeshPtr mesh, const Color& c, Vector3 at, Vector3 euler = Vector3(0)) {
    Node* n = player::Visual(w, parent, name, std::move(mesh), c);
    n->SetLocalPosition(at);
    n->SetLocalEulerAngles(euler);
    return n;
}

}  // namespace

// The truck garage: a blue garage with a truck sign, its truck inside facing the door, and in
// front a volume that opens it when the player steps up (if the player can take a truck).
Ref<Template> TruckGarageTemplate(World& world) {
    if (Template* t = world.Assets().Find<Template>("GarageTruck")) return Ref<Template>(t);
    auto* tpl = world.Assets().Create<Template>("GarageTruck");
    tpl->build = [](Node& root) {
        World& w = root.GetWorld();
        w.CreateNode("CarSpot", &root)->SetLocalPosition(Vector3(0, 0, 0.6f));
        const Color blue = Colors::FromHex(0x2f7fd8), blueDark = Colors::FromHex(0x235fa6);
        props::BuildGarageHouse(root, blue, blueDark);
        props::AddDoorLightAndSound(root, true);
        // The sign over the door: a little truck on a board.
        Node* sign = w.CreateNode("Sign", &root);
        sign->SetLocalPosition(Vector3(0, 4.75f, -3.2f));
        Part(w, *sign, "Board", Primitives::Box(Vector3(2.6f, 1.2f, 0.12f)), Colors::FromHex(0xf2e6cf), Vector3(0));
        Part(w, *sign, "Bed", Primitives::Box(Vector3(1.1f, 0.35f, 0.06f)), blueDark, Vector3(-0.35f, -0.1f, -0.08f));
        Part(w, *sign, "Cab", Primitives::Box(Vector3(0.6f, 0.55f, 0.06f)), blue, Vector3(0.55f, 0.0f, -0.08f));
        for (float x : {-0.6f, 0.55f})
            Part(w, *sign, "Wheel", Primitives::Cylinder(0.17f, 0.06f, 16), Colors::FromHex(0x26282c), Vector3(x, -0.33f, -0.1f), Vector3(90, 0, 0));
        auto* garage = root.AddComponent<GarageTruckHandler>();
        garage->anim = Ref<GarageDoor>(root.GetComponent<GarageDoor>());
        garage->onTruckGarageSpawn = Ref<Vector3Event>(Channel<Vector3Event>(w, kTruckGarageSpawn));
        garage->onTruckGarageOpened = Ref<VoidEvent>(Channel<VoidEvent>(w, kTruckGarageOpened));
        // The truck's place in the garage (the truck leaves it) and the truck, facing the door.
        Node* place = w.CreateNode("TruckPlace", &root);
        place->SetLocalPosition(Vector3(0, 0, 0.3f));
        Node* truckNode = w.CreateNode("GarageTruck", &root);
        truckNode->SetLocalPosition(place->LocalPosition());
        truckNode->SetLocalRotation(Math::AngleAxis(180, Math::kUp));
        Truck* truck = BuildGarageTruck(w, *truckNode);
        // Before the door, over the fence and a little way into the field.
        Node* front = w.CreateNode("GarageTrigger", &root);
        front->SetLocalPosition(Vector3(0, 1.0f, -8.5f));
        auto* trigger = front->AddComponent<GarageTrigger>();
        auto* box = front->AddComponent<BoxCollider>();
        box->SetTrigger(true);
        box->SetSize(Vector3(8.0f, 2.0f, 6.0f));
        trigger->trigger = Ref<Collider>(box);
        trigger->garagePos = Ref<Node>(place);
        trigger->onCheracterDetected = Ref<Vector3Event>(Channel<Vector3Event>(w, kTruckGarageReached));
        // The channel is every truck garage's: this one opens when its own place was reached.
        auto* reached = root.AddComponent<Vector3Listener>();
        reached->SetGameEvent(Channel<Vector3Event>(w, kTruckGarageReached));
        reached->Response().AddListener([g = Ref<GarageTruckHandler>(garage), t = Ref<Truck>(truck), p = Ref<Node>(place)](const Vector3& at) {
            Node* own = p.Get();
            if (!own || Math::Distance(own->Position(), at) > 0.01f) return;
            if (GarageTruckHandler* h = g.Get()) h->Open();
            if (Truck* tr = t.Get()) tr->MoveFromGarage();
        });
    };
    return Ref<Template>(tpl);
}

Node* AddTruckUnlockedPopup(World& world) {
    if (Node* n = world.FindNode("TruckUnlockedUI", true)) return n;
    const UnlockCard card = BuildUnlockCard(world, kCard, [](UIBuilder& b, Node& popup) { TruckPicture(b, &popup); });
    Node* popup = card.popup;
    UIBuilder b{world, GetUISprites(world)};
    auto* description = b.Rect(popup, "Description", Vector2(0.5f, 0), Vector2(640, 90), Vector2(0, 60));
    Text* line = b.Label(b.Fill(&description->node(), "Text"), "It drives to every field, carries your pet and earns coins", 30, kInk);
    line->wrap = true;
    card.title->node().SetActive(false);
    description->node().SetActive(false);
    card.lockOpen->node().SetActive(false);

    auto* handler = card.AddHandler<UITruckUnlockedHandler>();
    handler->_description = Ref<Node>(&description->node());
    auto* activator = popup->AddComponent<UITruckActivator>();
    activator->onTruckActivate = Ref<VoidEvent>(Channel<VoidEvent>(world, kTruckActivate));
    popup->SetActive(false);
    return card.canvas;
}

void WireGarageTrucks(World& world, TruckHandler* handler) {
    Node* canvas = AddTruckUnlockedPopup(world);
    Node* popupNode = canvas->FindChild("TruckUnlockedPopup");
    const Ref<Node> popup(popupNode);
    const Ref<UITruckActivator> activator(popupNode ? popupNode->GetComponent<UITruckActivator>() : nullptr);
    const Ref<TruckHandler> h(handler);
    world.Construct("GarageTrucks", [&](Node& n) {
        World& w = n.GetWorld();
        // Whichever way the truck came, the pop-up tells of it.
        OnVoid(n, kTruckReceived, [popup]() {
            if (Node* p = popup.Get()) {
                p->SetActive(false);
                p->SetActive(true);
            }
        });
        // Coming to a waiting garage truck takes it, unless the player already has one.
        OnVoid(n, kGarageTruckReached, [activator]() {
            LevelManager* m = Manager();
            if (m && m->IsOwnsTruck) return;
            if (UITruckActivator* a = activator.Get()) a->ActivateTruck();
        });
        // Only the truck the player came to goes.
        OnVoid(n, kTruckActivate, [&w]() {
            for (Truck* t : w.FindObjectsOfType<Truck>()) {
                CheracterDetector* d = t->detector.Get();
                if (t->IsWaiting() && d && d->IsReached()) t->DriveToRoad();
            }
        });
        // On the road the owned truck takes over where it stands.
        OnVoid(n, kGarageTruckOnRoad, [&w, h]() {
            TruckHandler* th = h.Get();
            if (!th) return;
            for (Truck* t : w.FindObjectsOfType<Truck>())
                if (t->onRoad) {
                    th->TakeOver(t->node());
                    RunReport::Increment("garage_trucks_taken");
                    if (VoidEvent* e = w.Assets().Find<VoidEvent>(kTruckReceived)) e->Raise();
                    break;
                }
        });
        OnVoid(n, kTruckGarageOpened, []() { RunReport::Increment("truck_garages_opened"); });
    });
}

}  // namespace gr::content::vehicles
