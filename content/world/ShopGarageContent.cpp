// The shop garage: on every second crossroad a little garage shop stands on the side road where
// the hay truck parks on the others. Its salesman waves the player over from 15 to 40 units away;
// walking across the crossroad's forecourt opens the trade dialogue, and once the trade is done
// the shutter comes down and the salesman goes in. It sells what the last shop van sold (the
// outfits before any van came).
#include "content/player/PlayerParts.h"
#include "content/props/PropsContent.h"
#include "content/sounds/SoundSets.h"
#include "content/ui_showcase/UISprites.h"
#include "content/world/RoadLayout.h"
#include "content/world/WorldAnimations.h"
#include "content/world/WorldModels.h"
#include "engine/core/RunReport.h"
#include "engine/physics/Collider.h"
#include "engine/render/Primitives.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "game/core/GameEventListener.h"
#include "game/core/Layers.h"
#include "game/ui/UIDialogueHandler.h"
#include "game/vehicles/Garages.h"
#include "game/world/Roadside.h"

namespace gr::content::world {

using player::Visual;

namespace {

template <class E>
E* Channel(World& w, const char* name) {
    if (auto* e = w.Assets().Find<E>(name)) return e;
    return w.Assets().Create<E>(name);
}

Node* Piece(World& w, Node& parent, const char* name, MeshPtr mesh, const Color& c, Vector3 at, Vector3 euler = Vector3(0)) {
    Node* n = Visual(w, parent, name, std::move(mesh), c);
    n->SetLocalPosition(at);
    n->SetLocalEulerAngles(euler);
    return n;
}

// The sign over the shop turns slowly, so that it catches the eye from the field.
class SignSpin : public Component {
public:
    void Update() override { node().Rotate(Math::kUp, 70 * Time::DeltaTime(), Space::World); }
};

// The shop, its opening facing -z (toward the fields' near side and the camera).
void BuildShop(Node& root, GarageShop& shop) {
    World& w = root.GetWorld();
    const Color wall = Colors::FromHex(0xfff1d6), trim = Colors::FromHex(0x2fb5a8), roof = Colors::FromHex(0xff6b6b);
    const Color wood = Colors::FromHex(0x8a5a32), dark = Colors::FromHex(0x4a4038);
    Node* house = w.CreateNode("House", &root);
    // Solid from the back wall to the pillars of the opening: the player walks round the shop
    // and up to its counter, not through it.
    auto* walls = house->AddComponent<BoxCollider>();
    walls->SetSize(Vector3(5.3f, 3.0f, 4.85f));
    walls->SetCenter(Vector3(0, 1.5f, -0.1f));
    Piece(w, *house, "Floor", Primitives::Box(Vector3(5.2f, 0.12f, 4.6f)), Colors::FromHex(0xb8b2a6), Vector3(0, 0.06f, 0));
    Piece(w, *house, "Back", Primitives::Box(Vector3(5.0f, 3.0f, 0.22f)), wall, Vector3(0, 1.5f, 2.2f));
    for (int s : {-1, 1}) {
        Piece(w, *house, "Side", Primitives::Box(Vector3(0.22f, 3.0f, 4.6f)), wall, Vector3(s * 2.4f, 1.5f, 0));
        Piece(w, *house, "Pillar", Primitives::Box(Vector3(0.42f, 3.1f, 0.42f)), trim, Vector3(s * 2.42f, 1.55f, -2.3f));
        Piece(w, *house, "Roof", Primitives::Box(Vector3(3.0f, 0.2f, 5.4f)), roof, Vector3(s * 1.3f, 3.55f, 0), Vector3(0, 0, -s * 20.0f));
    }
    Piece(w, *house, "Gable", Primitives::Box(Vector3(4.8f, 0.8f, 0.18f)), wall, Vector3(0, 3.3f, -2.25f));
    Piece(w, *house, "Lintel", Primitives::Box(Vector3(5.3f, 0.4f, 0.42f)), trim, Vector3(0, 2.95f, -2.3f));
    Piece(w, *house, "Inside", Primitives::Box(Vector3(4.5f, 2.7f, 0.05f)), dark, Vector3(0, 1.4f, 2.06f));
    // The wares inside: shelves with hats and saws, and the counter at the opening.
    Piece(w, *house, "Shelf", Primitives::Box(Vector3(4.2f, 0.1f, 0.6f)), wood, Vector3(0, 1.6f, 1.7f));
    for (int i = 0; i < 4; ++i) {
        if (i % 2 == 0)
            Piece(w, *house, "Hat", Primitives::Cone(0.24f, 0.4f, 12), i == 0 ? Colors::FromHex(0xff7eb6) : Colors::FromHex(0x9b6bff),
                  Vector3(-1.5f + i, 1.85f, 1.7f));
        else
            Piece(w, *house, "Saw", Primitives::Cylinder(0.28f, 0.06f, 16), Colors::FromHex(0xc8ccd0), Vector3(-1.5f + i, 1.95f, 1.7f), Vector3(80, 0, 0));
    }
    Piece(w, *house, "Counter", Primitives::Box(Vector3(3.6f, 1.0f, 0.6f)), wood, Vector3(0, 0.5f, -1.6f));
    Piece(w, *house, "CounterTop", Primitives::Box(Vector3(3.8f, 0.1f, 0.75f)), trim, Vector3(0, 1.05f, -1.6f));
    // The awning over the opening, striped.
    for (int i = 0; i < 7; ++i)
        Piece(w, *house, "Awning", Primitives::Box(Vector3(0.72f, 0.07f, 1.3f)), i % 2 ? Colors::kWhite : roof, Vector3(-2.16f + i * 0.72f, 2.7f, -2.9f),
              Vector3(-16, 0, 0));
    // The roller shutter hangs from the lintel: wound up it is a thin roll, let down it shuts the
    // opening.
    Node* shutter = w.CreateNode("Shutter", &root);
    shutter->SetLocalPosition(Vector3(0, 2.8f, -2.36f));
    Piece(w, *shutter, "Panel", Primitives::Box(Vector3(4.5f, 2.7f, 0.1f)), Colors::FromHex(0x9aa3ad), Vector3(0, -1.35f, 0));
    for (int r = 0; r < 6; ++r)
        Piece(w, *shutter, "Rib", Primitives::Box(Vector3(4.54f, 0.06f, 0.14f)), Colors::FromHex(0x7d8690), Vector3(0, -0.25f - r * 0.45f, 0));
    // The sign: a golden coin on a post over the roof.
    Node* sign = w.CreateNode("Sign", &root);
    sign->SetLocalPosition(Vector3(0, 5.0f, 0));
    Piece(w, *sign, "Coin", Primitives::Cylinder(0.7f, 0.16f, 24), Colors::FromHex(0xffc93a), Vector3(0), Vector3(90, 0, 0));
    Piece(w, *sign, "Mark", Primitives::Box(Vector3(0.22f, 0.8f, 0.2f)), Colors::FromHex(0xe0a020), Vector3(0, 0, -0.05f));
    sign->AddComponent<SignSpin>();
    // The salesman in front of his counter, facing the fields.
    Node* salesman = w.CreateNode("Salesman", &root);
    salesman->SetLocalPosition(Vector3(0.9f, 0, -3.1f));
    salesman->SetLocalRotation(Math::AngleAxis(180, Math::kUp));
    PersonLook look;
    look.shirt = trim;
    look.pants = Colors::FromHex(0x3b4a5c);
    look.hair = Colors::FromHex(0x2a1d14);
    look.cap = true;
    BuildPerson(*salesman, look, WorldController(w.Assets(), "salesman"));
    shop._salesman = Ref<Node>(salesman);
    shop._door = Ref<Node>(shutter);
    content::AddMovingPartSound(*shutter, "door");
    shop._spriteObject = Ref<Node>(sign);
}

}  // namespace

void AddShopGarage(World& world) {
    auto* placed = Channel<Vector3Event>(world, kShopBusReplaced);
    auto* tradeStart = Channel<VoidEvent>(world, "ShopGarageTrade");
    auto* called = Channel<VoidEvent>(world, "ShopGarageCalled");
    auto* tradeFinished = Channel<VoidEvent>(world, props::kTradeFinished);
    // The holder listens all the time; the shop under it is shown at a shop crossroad.
    world.Construct("ShopGarageScene", [&](Node& holder) {
        Node& root = *world.CreateNode("ShopGarage", &holder);
        root.SetPosition(Vector3(0, 0, -200));
        // The forecourt: the whole crossing, from the near edge of the fields to their far
        // fence, so that a player passing anywhere comes into the shop. It is on the props
        // layer: only the saw's cutting volume (the player) walks into it; cars, pedestrians
        // and pickups do not.
        root.SetLayer(Layers::kProps);
        auto* forecourt = root.AddComponent<BoxCollider>();
        forecourt->SetTrigger(true);
        forecourt->SetSize(Vector3(16, 3, 43));
        forecourt->SetCenter(Vector3(-2.5f, 1.5f, -12.5f));
        auto* shop = root.AddComponent<GarageShop>();
        shop->_tradeStart = Ref<VoidEvent>(tradeStart);
        shop->_onPlayerCalled = Ref<VoidEvent>(called);
        BuildShop(root, *shop);
        // Calling, the salesman thinks of coins.
        const Ref<CloudPopUp> cloud(AddThoughtCloud(world, *shop->_salesman.Get(), Vector3(0.6f, 2.5f, 0), GetUISprites(world).coin));
        auto* onCalled = holder.AddComponent<VoidListener>();
        onCalled->SetGameEvent(called);
        onCalled->Response().AddListener([cloud] {
            if (CloudPopUp* c = cloud.Get()) c->PopUp();
        });
        const Ref<GarageShop> self(shop);
        const Ref<Node> node(&root);
        // Put where the shop crossroad's spot is, and opened afresh.
        auto* onPlaced = holder.AddComponent<Vector3Listener>();
        onPlaced->SetGameEvent(placed);
        onPlaced->Response().AddListener([node](const Vector3& p) {
            Node* n = node.Get();
            if (!n) return;
            n->SetActive(false);
            n->SetPosition(Vector3(p.x, 0, p.z));
            n->SetActive(true);
            RunReport::Increment("shop_garage");
        });
        auto* onTrade = holder.AddComponent<VoidListener>();
        onTrade->SetGameEvent(tradeStart);
        onTrade->Response().AddListener([&world] {
            if (Node* w = props::TradeWindow(world)) {
                w->SetActive(true);
                if (auto* d = w->GetComponent<UIDialogueHandler>()) d->Enable();
            }
        });
        auto* onFinished = holder.AddComponent<VoidListener>();
        onFinished->SetGameEvent(tradeFinished);
        onFinished->Response().AddListener([self] {
            if (GarageShop* s = self.Get()) s->OnTradeFinish();
        });
        // Hidden until the first shop crossroad.
        root.SetActive(false);
    });
}

}  // namespace gr::content::world
