// The hay-truck driver's ride offer: once he has climbed out he offers the player a ride on his
// ride-on mower for 10 vegetables. The window shows what the player has and the ride button
// only when that is enough; a ride takes the vegetables and mounts the player for 30 seconds.
#include "content/player/PlayerContent.h"
#include "content/ui_showcase/UIBuilder.h"
#include "content/ui_showcase/UIColors.h"
#include "content/ui_showcase/UISprites.h"
#include "content/world/RoadLayout.h"
#include "engine/core/RunReport.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "game/core/LevelManager.h"
#include "game/player/CharacterControll.h"
#include "game/ui/UIDialogueHandler.h"
#include "game/vehicles/MowerRide.h"
#include "game/world/Crossroad.h"

namespace gr::content::world {

namespace {

using namespace palette;
const Color kHay = Colors::FromHex(0xE8B64A);
const Color kHayDark = Colors::FromHex(0xB8862A);

// It has no constructor because AddRideWindow fills the base's members directly with Builder
// b{world, sprites}; a constructor with other parameters would break that line.
struct Builder : UIBuilder {
    // A raised button face over its darker base, with a label; `button` false makes the same
    // look without a button (the greyed "not enough" plate).
    RectTransform* Chunky(Node* parent, const std::string& name, const std::string& text, Vector2 size, Vector2 pos, Color face, Color base, Button** out) {
        auto* root = Rect(parent, name, Vector2(0.5f, 0), size, pos);
        Img(root, s.panel, base, true, true);
        auto* faceRt = Fill(&root->node(), "Face", Vector2(0, 12), Vector2(0, 0));
        auto* faceImg = Img(faceRt, s.panel, face, true);
        // The text size follows the button: 140 high gives 56, 100 gives 40. The outline is the
        // base colour with each channel at 60%, so it suits whatever colours are passed in.
        auto* t = Outlined(Label(Fill(&faceRt->node(), "Label", Vector2(10, 4), Vector2(10, 0)), text, size.y * 0.4f, Color(1, 1, 1, 1)),
                           Color(base.r * 0.6f, base.g * 0.6f, base.b * 0.6f, 0.9f));
        t->wrap = false;
        // Null means a plate that cannot be pressed, with no Button added. Otherwise the caller's
        // pointer is filled and the button acts on the face, leaving the base alone.
        if (out) {
            *out = root->node().AddComponent<Button>();
            (*out)->targetGraphic = faceImg;
        }
        return root;
    }
};

}  // namespace

// Puts a MowerRide on the truck, builds the window on a canvas of its own and returns it switched
// off, for the caller to show. Each call adds another ride component and canvas, so call it once
// per truck.
Node* AddRideWindow(World& world, Node& truck) {
    const UISprites& sprites = GetUISprites(world);
    Builder b{world, sprites};
    auto* ride = truck.AddComponent<MowerRide>();
    // Only looked up, not created as the two ride events further down are, so the channel must
    // already be in the assets when this runs.
    ride->_booster = Ref<BoolEvent>(world.Assets().Find<BoolEvent>(player::kBoosterChannel));

    Node* canvasNode = world.CreateNode("RideOfferUI");
    canvasNode->AddComponent<RectTransform>();
    canvasNode->AddComponent<Canvas>()->sortingOrder = 20;
    canvasNode->AddComponent<CanvasScaler>()->matchWidthOrHeight = 0;
    Node* window = b.Window(canvasNode, "RideOffer");
    Node* p = &b.WindowPanel(window, Vector2(840, 1040), Vector2(0, 20), kCream)->node();
    b.Ribbon(p, "HAY RIDE!", 40, 640, {.face = kHay, .base = kHayDark, .outline = kHayDark});
    // The farmer's mower drawn from rounded shapes, under a sun.
    auto* art = b.Rect(p, "Mower", Vector2(0.5f, 1), Vector2(480, 300), Vector2(0, -300));
    // The pieces go back to front, the wheels last so that they cover the deck's lower edge. The
    // mower faces right: small wheel at x 125, big one near the seat at -110.
    b.Img(b.Rect(&art->node(), "Sun", Vector2(0.5f), Vector2(380, 380), Vector2(0, 10)), sprites.circle, Colors::FromHex(0xFFF0C0));
    b.Img(b.Rect(&art->node(), "Deck", Vector2(0.5f), Vector2(340, 60), Vector2(0, -60)), sprites.panelSmall, Colors::FromHex(0x2B2F33), true);
    b.Img(b.Rect(&art->node(), "Body", Vector2(0.5f), Vector2(300, 120), Vector2(10, 10)), sprites.panel, Colors::FromHex(0xD8473A), true);
    b.Img(b.Rect(&art->node(), "Seat", Vector2(0.5f), Vector2(80, 100), Vector2(-80, 80)), sprites.panelSmall, Colors::FromHex(0x222222), true);
    b.Img(b.Rect(&art->node(), "Wheel", Vector2(0.5f), Vector2(120, 120), Vector2(-110, -80)), sprites.circle, Colors::FromHex(0x2B2F33));
    b.Img(b.Rect(&art->node(), "FrontWheel", Vector2(0.5f), Vector2(84, 84), Vector2(125, -90)), sprites.circle, Colors::FromHex(0x2B2F33));
    auto* body = b.Label(b.Rect(p, "Body", Vector2(0.5f, 1), Vector2(740, 140), Vector2(0, -530)),
                         "The farmer lends you his ride-on mower for 30 seconds, for a basket of vegetables.", 38, kInk, FontStyle::Normal);
    body->lineSpacing = 1.1f;
    // What it costs and what the player has.
    auto* price = b.Rect(p, "Price", Vector2(0.5f, 1), Vector2(600, 90), Vector2(0, -650));
    b.Img(price, sprites.panelSmall, Colors::FromHex(0x1E2B47, 0.1f), true);
    b.Img(b.Rect(&price->node(), "Carrot", Vector2(0, 0.5f), Vector2(70, 70), Vector2(60, 0)), sprites.carrot, Color(1, 1, 1, 1))->preserveAspect = true;
    auto* have = b.Label(b.Rect(&price->node(), "Have", Vector2(0.5f), Vector2(200, 80), Vector2(-40, 0)), "0", 52, kInk);
    b.Label(b.Rect(&price->node(), "Slash", Vector2(0.5f), Vector2(40, 80), Vector2(60, 0)), "/", 52, kGreyDark);
    // Starting text only. The price charged is the handler's requiredAmount, read at the click, so
    // changing this 10 does not change the cost.
    auto* need = b.Label(b.Rect(&price->node(), "Need", Vector2(0.5f), Vector2(120, 80), Vector2(140, 0)), "10", 52, kGreenDark);
    // Ride when there is enough, else the greyed plate; no, thanks under them.
    Button* rideButton = nullptr;
    auto* rideRt = b.Chunky(p, "RideButton", "Ride it!", Vector2(520, 140), Vector2(0, 225), kGreen, kGreenDark, &rideButton);
    rideRt->node().tag = "AutopilotChoice";
    // Same size and place as the ride button, so only one of the two may be active at a time; the
    // handler is given both nodes below.
    auto* notEnough = b.Chunky(p, "NotEnough", "Not enough", Vector2(520, 140), Vector2(0, 225), kGrey, kGreyDark, nullptr);
    Button* refuse = nullptr;
    b.Chunky(p, "NoThanksButton", "No, thanks", Vector2(340, 100), Vector2(0, 80), kBlue, kBlueDark, &refuse);

    auto* handler = window->AddComponent<DriverWindowHandler>();
    handler->requiredAmountView = Ref<Text>(need);
    handler->curentAmountView = Ref<Text>(have);
    handler->availableButton = Ref<Node>(&rideRt->node());
    handler->unavailableButton = Ref<Node>(&notEnough->node());
    handler->dialogueHandler = Ref<UIDialogueHandler>(window->GetComponent<UIDialogueHandler>());
    // Found by name or else created, so this window and other users of the event can be set up in
    // either order.
    auto* accept = world.Assets().Find<VoidEvent>("RideAccepted");
    if (!accept) accept = world.Assets().Create<VoidEvent>("RideAccepted");
    auto* refused = world.Assets().Find<VoidEvent>("RideRefused");
    if (!refused) refused = world.Assets().Create<VoidEvent>("RideRefused");
    handler->onRideAccept = Ref<VoidEvent>(accept);
    handler->onRideRefuse = Ref<VoidEvent>(refused);
    // The click handlers hold refs and test them at each click, because the window or the truck
    // may be gone by then.
    const Ref<DriverWindowHandler> self(handler);
    const Ref<MowerRide> mower(ride);
    rideButton->onClick.AddListener([self, mower] {
        DriverWindowHandler* h = self.Get();
        if (!h) return;
        // Runs ahead of the checks, so an early return below skips the payment and the ride but
        // not the acceptance itself.
        h->Accept();
        // The window takes nothing; the ride takes the vegetables, once the mower is free.
        LevelManager* m = LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance();
        MowerRide* r = mower.Get();
        // Counted at the click, since the stock may have changed after the button was shown. Check
        // and payment cast the amount the same way, so they agree: 10.5 would be 10 in both.
        if (!m || !r || !m->CheckCollectableCost(CollectableType::Vegetable, static_cast<int>(h->requiredAmount))) return;
        // With no player, or one already mounted, it ends here, before vegetables are taken.
        const CharacterControll* c = CharacterControll::Player();
        if (!c || c->IsMount) return;
        m->PayCollectables(
            CollectableType::Vegetable, static_cast<int>(h->requiredAmount),
            [mower] {
                // Runs when the payment calls back, so the mower is fetched from its ref again.
                // The ride is counted only if Ride() returns true.
                if (MowerRide* r = mower.Get(); r && r->Ride()) RunReport::Increment("hay_rides");
            },
            "hay_ride");
    });
    refuse->onClick.AddListener([self] {
        if (DriverWindowHandler* h = self.Get()) h->Refuse();
    });
    window->SetActive(false);
    return window;
}

}  // namespace gr::content::world
