#include "content/ads/BoostersContent.h"

#include "content/ads/AdsContent.h"
#include "content/ads/AdsUI.h"
#include "content/collectables/CollectablesContent.h"
#include "content/game/GameChannels.h"
#include "content/pets/PetContent.h"
#include "content/player/PlayerContent.h"
#include "content/props/PropsContent.h"
#include "engine/core/RunReport.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "game/ads/UIAdCheck.h"
#include "game/ads/UIBoosterHandler.h"
#include "game/core/GameEventListener.h"
#include "game/hud/UICompleteHandler.h"
#include "game/inventory/InventoryCollection.h"
#include "game/inventory/InventoryItem.h"
#include "game/ui/UIDialogueHandler.h"

namespace gr::content::ads {
namespace {

// Adds a new listener component to the node, points it at the event asset registered under the
// channel name, and hooks the response to it. Calling it twice with the same L on one node gives
// two separate listeners, as happens with the two IntListeners on the booster canvas. The event
// has to be in the asset registry by then, and its payload must suit both L and the response's
// parameter, such as IntEvent with IntListener and a std::int32_t.
template <class L, class E, class F>
void Listen(World& world, Node& node, const char* channel, F response) {
    auto* listener = node.AddComponent<L>();
    listener->SetGameEvent(world.Assets().Find<E>(channel));
    listener->Response().AddListener(std::move(response));
}

// A side panel's canvas: above the HUD and the play screen's buttons, below the windows (or,
// for the money offer, which stands beside the shop that raised it, just above them).
Node* SideCanvas(Builder& b, const char* name, int sortingOrder = kWindowSortingOrder - 5) {
    Node* root = b.world.CreateNode(name);
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    root->AddComponent<CanvasScaler>()->matchWidthOrHeight = 0;
    return root;
}

// A ride offer: the mower drawn large, what the ride gives, a button that plays the ad (with its
// loading state while none is ready) and one that declines; both close the dialogue.
struct RideOffer {
    const char* name;
    const char* title;
    const char* body;
    const char* watchLabel;
    const char* placement;
    Color body_colour;
    std::function<void()> watch, refuse;
};

Node* BuildRideDialogue(Builder& b, const RideOffer& offer) {
    Window w = BuildWindow(b, offer.name, Vector2(900, 1040));
    b.Header(w.panel, offer.title, Palette::kGreen, Palette::kGreenDark, 760);
    // The mower: a coloured body on dark wheels with a seat, drawn from rounded shapes.
    auto* art = b.Rect(w.panel, "Mower", Vector2(0.5f, 1), Vector2(520, 340), Vector2(0, -330));
    b.Img(b.Rect(&art->node(), "Glow", Vector2(0.5f), Vector2(420, 420)), b.s.circle, Colors::FromHex(0xDFF5D8));
    b.Img(b.Rect(&art->node(), "Deck", Vector2(0.5f), Vector2(380, 70), Vector2(0, -70)), b.s.panelSmall, Colors::FromHex(0x2B2F33), true);
    b.Img(b.Rect(&art->node(), "Body", Vector2(0.5f), Vector2(340, 130), Vector2(10, 10)), b.s.panel, offer.body_colour, true);
    b.Img(b.Rect(&art->node(), "Hood", Vector2(0.5f), Vector2(150, 90), Vector2(110, 50)), b.s.panel, offer.body_colour * Color(0.75f, 0.75f, 0.75f, 1), true);
    b.Img(b.Rect(&art->node(), "Seat", Vector2(0.5f), Vector2(90, 110), Vector2(-90, 90)), b.s.panelSmall, Colors::FromHex(0x222222), true);
    b.Img(b.Rect(&art->node(), "Wheel", Vector2(0.5f), Vector2(130, 130), Vector2(-120, -90)), b.s.circle, Colors::FromHex(0x2B2F33));
    b.Img(b.Rect(&art->node(), "Hub", Vector2(0.5f), Vector2(50, 50), Vector2(-120, -90)), b.s.circle, Palette::kGrey);
    b.Img(b.Rect(&art->node(), "FrontWheel", Vector2(0.5f), Vector2(90, 90), Vector2(140, -100)), b.s.circle, Colors::FromHex(0x2B2F33));
    b.Img(b.Rect(&art->node(), "FrontHub", Vector2(0.5f), Vector2(34, 34), Vector2(140, -100)), b.s.circle, Palette::kGrey);
    auto* body = b.Label(b.Rect(w.panel, "Body", Vector2(0.5f, 1), Vector2(780, 140), Vector2(0, -575)), offer.body, 36, Palette::kInkSoft, FontStyle::Normal);
    body->lineSpacing = 1.1f;
    auto* time = b.Title(b.Rect(w.panel, "Time", Vector2(0.5f, 1), Vector2(150, 80), Vector2(0, -680)), "30 s", 60, Palette::kOutline);
    time->color = Colors::FromHex(0xFFD93B);
    auto* handler = w.root->AddComponent<UIBoosterDialogueHandler>();
    handler->_dialogueHandler = Ref<UIDialogueHandler>(w.handler);
    handler->_text = Ref<Text>(time);
    handler->_firstTimeInactive = {Ref<Node>(&art->node())};

    Button* watch = b.ChunkyButton(w.panel, "WatchButton", offer.watchLabel, Vector2(0.5f, 0), Vector2(600, 150), Vector2(0, 250), Palette::kGreen,
                                   Palette::kGreenDark);
    watch->node().tag = kChoiceTag;
    b.AdBadge(watch->node().FindChild("Face"), Vector2(70, 0));
    auto* waiting = b.Rect(w.panel, "LoadingButton", Vector2(0.5f, 0), Vector2(600, 150), Vector2(0, 250));
    b.Img(waiting, b.s.panel, Palette::kGrey, true);
    b.Label(b.Fill(&waiting->node(), "Label"), "Loading ad...", 52, Color(1, 1, 1, 1))->wrap = false;
    // A tap on the waiting button tells whether an ad is there for this offer.
    auto* waitingTap = waiting->node().AddComponent<Button>();
    waitingTap->targetGraphic = waiting->node().GetComponent<Image>();
    auto* loading = waiting->node().AddComponent<UIButtonLoadingAds>();
    loading->_sourcePlacement = offer.placement;
    waitingTap->onClick.AddListener([l = Ref<UIButtonLoadingAds>(loading)] {
        if (l) l->Click();
    });
    handler->_loadedAdBtn = Ref<Node>(&watch->node());
    handler->_notLoadedAdBtn = Ref<Node>(&waiting->node());
    Button* later = b.ChunkyButton(w.panel, "LaterButton", "No, thanks", Vector2(0.5f, 0), Vector2(420, 100), Vector2(0, 100), Palette::kGrey,
                                   Palette::kGreyDark);
    const Ref<UIDialogueHandler> dialog(w.handler);
    watch->onClick.AddListener([dialog, f = offer.watch] {
        if (f) f();
        if (UIDialogueHandler* d = dialog.Get()) d->Diasable();
    });
    later->onClick.AddListener([dialog, f = offer.refuse] {
        if (f) f();
        if (UIDialogueHandler* d = dialog.Get()) d->Diasable();
    });
    w.root->SetActive(false);
    return w.root;
}

Node* BuildBoosterDialogue(Builder& b, UIBoosterHandler& booster) {
    const Ref<UIBoosterHandler> panel(&booster);
    return BuildRideDialogue(b, {"BoosterDialogue", "Ride-on mower!", "Watch a short video and ride a mower that cuts a wide strip for 30 seconds!",
                                 "   Ride it!", "booster", Palette::kGreen,
                                 [panel] {
                                     if (UIBoosterHandler* p = panel.Get()) p->OnBoosterActivate();
                                 },
                                 [panel] {
                                     if (UIBoosterHandler* p = panel.Get()) p->OnBoosterRefuse();
                                 }});
}

Node* BuildCarDialogue(Builder& b, UIBoosterCarHandler& car) {
    const Ref<UIBoosterCarHandler> panel(&car);
    return BuildRideDialogue(b, {"CarBoosterDialogue", "Mower car!", "You found the mower car! Watch a short video and drive it for 30 seconds!",
                                 "   Drive it!", "boostercar", Palette::kOrange,
                                 [panel] {
                                     if (UIBoosterCarHandler* p = panel.Get()) p->OnBoosterActivate();
                                 },
                                 [panel] {
                                     if (UIBoosterCarHandler* p = panel.Get()) p->OnBoosterRefuse();
                                 }});
}

// The right edge's column, from the middle of the screen: the PET and SAW buttons above (down to
// 85 over the middle), the booster panel, the BONUS button under it (with its price down to 385
// under the middle), then the car booster's badge and the pet-energy badge, clear of the sound
// toggle at the bottom.
constexpr float kBoosterPanelY = -40;
constexpr float kCarPanelY = -480;
constexpr float kEnergyBadgeY = -640;

// A panel's place in the column: it slides between (-10, 0) and 200 to its right within it.
Node* Place(Builder& b, Node* canvas, const char* name, float y) {
    return &b.Rect(canvas, name, Vector2(1, 0.5f), Vector2(0, 0), Vector2(0, y), Vector2(1, 0.5f))->node();
}

// The booster panel: a round mower button at the right edge, and the running badge with the
// seconds left in its place while the booster runs.
UIBoosterHandler* BuildBoosterPanel(Builder& b, Node* canvas) {
    // 180 wide: hidden 200 to the right of its place, it is wholly off the screen. Under the SAW
    // button, not over it: a tap meant for one never lands on the other.
    auto* rt = b.Rect(Place(b, canvas, "BoosterPlace", kBoosterPanelY), "BoosterPanel", Vector2(1, 0.5f), Vector2(180, 180), Vector2(-10, 0), Vector2(1, 0.5f));
    auto* booster = rt->node().AddComponent<UIBoosterHandler>();
    booster->_rect = Ref<RectTransform>(rt);
    booster->_boosterEvent = Ref<BoolEvent>(b.world.Assets().Find<BoolEvent>(player::kBoosterChannel));
    Button* activate = b.ChunkyButton(&rt->node(), "Activate", "", Vector2(0.5f), Vector2(170, 170), Vector2(0), Palette::kOrange, Palette::kOrangeDark);
    b.Img(b.Rect(activate->node().FindChild("Face"), "Icon", Vector2(0.5f), Vector2(104, 70), Vector2(8, 6)), b.s.panel, Palette::kGreen, true);
    b.Img(b.Rect(activate->node().FindChild("Face"), "WheelA", Vector2(0.5f), Vector2(48, 48), Vector2(-24, -30)), b.s.circle, Palette::kInk);
    b.Img(b.Rect(activate->node().FindChild("Face"), "WheelB", Vector2(0.5f), Vector2(36, 36), Vector2(44, -34)), b.s.circle, Palette::kInk);
    b.AdBadge(&activate->node(), Vector2(34, 52));
    Button* running = b.ChunkyButton(&rt->node(), "Running", "30", Vector2(0.5f), Vector2(170, 170), Vector2(0), Palette::kGreen, Palette::kGreenDark);
    running->interactable = false;
    booster->_text = Ref<Text>(running->node().GetComponentInChildren<Text>());
    booster->_buttons = {Ref<Button>(running), Ref<Button>(activate)};
    return booster;
}

// The car booster's badge: hidden off the edge until the car runs, then the seconds left.
UIBoosterCarHandler* BuildCarPanel(Builder& b, Node* canvas) {
    auto* rt = b.Rect(Place(b, canvas, "CarBoosterPlace", kCarPanelY), "CarBoosterPanel", Vector2(1, 0.5f), Vector2(170, 150), Vector2(-10, 0), Vector2(1, 0.5f));
    auto* car = rt->node().AddComponent<UIBoosterCarHandler>();
    car->_rect = Ref<RectTransform>(rt);
    car->_boosterEvent = Ref<BoolEvent>(b.world.Assets().Find<BoolEvent>(player::kBoosterChannel));
    b.Img(b.Rect(&rt->node(), "Shadow", Vector2(0.5f), Vector2(190, 170), Vector2(0, -8)), b.s.shadow, Color(0, 0, 0, 0.3f), true);
    auto* face = b.Img(b.Fill(&rt->node(), "Face"), b.s.panel, Palette::kOrange, true);
    Node* f = &face->node();
    b.Img(b.Rect(f, "Body", Vector2(0.5f, 1), Vector2(84, 40), Vector2(-20, -38)), b.s.panelSmall, Palette::kGreen, true);
    b.Img(b.Rect(f, "Wheel", Vector2(0.5f, 1), Vector2(34, 34), Vector2(-44, -62)), b.s.circle, Palette::kInk);
    b.Img(b.Rect(f, "FrontWheel", Vector2(0.5f, 1), Vector2(26, 26), Vector2(6, -64)), b.s.circle, Palette::kInk);
    car->_text = Ref<Text>(b.Title(b.Rect(f, "Seconds", Vector2(0.5f, 0), Vector2(150, 70), Vector2(0, 38)), "30", 54, Palette::kOutline));
    return car;
}

// The pet-energy badge: the equipped pet's picture and the seconds of energy it has left.
UITimerHandler* BuildEnergyBadge(Builder& b, Node* canvas) {
    // 186 wide: before its first showing it waits 200 to the right of its shown place at -10,
    // that is 190 past the edge, so anything wider left a sliver of the pill on the screen.
    auto* rt = b.Rect(Place(b, canvas, "EnergyBadgePlace", kEnergyBadgeY), "EnergyBadge", Vector2(1, 0.5f), Vector2(186, 110), Vector2(-10, 0), Vector2(1, 0.5f));
    auto* badge = rt->node().AddComponent<UITimerHandler>();
    badge->_rect = Ref<RectTransform>(rt);
    b.Img(b.Fill(&rt->node(), "Face"), b.s.panel, Palette::kPill, true);
    auto* ring = b.Rect(&rt->node(), "IconRing", Vector2(0, 0.5f), Vector2(84, 84), Vector2(46, 0));
    b.Img(ring, b.s.circle, Colors::FromHex(0xFFFFFF, 0.95f));
    auto* icon = b.Img(b.Rect(&ring->node(), "Icon", Vector2(0.5f), Vector2(64, 64)), b.s.paw, Palette::kOrange);
    icon->preserveAspect = true;
    badge->_icon = Ref<Image>(icon);
    auto* seconds = b.Title(b.Rect(&rt->node(), "Seconds", Vector2(1, 0.5f), Vector2(100, 80), Vector2(-50, 0)), "0", 44, Palette::kOutline);
    badge->_text = Ref<Text>(seconds);
    return badge;
}

UIRewardedOfferHandler* BuildOfferPanel(Builder& b, Node* canvas) {
    // At the left edge; hidden at the mirror position, just off the screen.
    auto* rt = b.Rect(canvas, "MoneyOffer", Vector2(0, 0.45f), Vector2(300, 250), Vector2(175, 0));
    auto* group = rt->node().AddComponent<CanvasGroup>();
    auto* offer = rt->node().AddComponent<UIRewardedOfferHandler>();
    offer->_group = Ref<CanvasGroup>(group);
    offer->_moneyReceiving = Ref<IntEvent>(b.world.Assets().Find<IntEvent>(collectables::kMoneyReceived));
    b.Img(b.Rect(&rt->node(), "Shadow", Vector2(0.5f), Vector2(340, 290), Vector2(0, -10)), b.s.shadow, Color(0, 0, 0, 0.3f), true);
    Button* confirm = b.ChunkyButton(&rt->node(), "Confirm", "", Vector2(0.5f), Vector2(300, 250), Vector2(0), Palette::kPurple, Palette::kPurpleDark);
    confirm->node().tag = kChoiceTag;
    Node* face = confirm->node().FindChild("Face");
    b.Img(b.Rect(face, "Coin", Vector2(0.5f, 1), Vector2(110, 110), Vector2(-60, -70)), b.s.coin, Color(1, 1, 1, 1))->preserveAspect = true;
    auto* amount = b.Title(b.Rect(face, "Amount", Vector2(0.5f, 1), Vector2(170, 90), Vector2(55, -70)), "100", 58, Palette::kOutline);
    offer->_amount = Ref<Text>(amount);
    b.AdBadge(face, Vector2(50, -55));
    b.Title(b.Rect(face, "Free", Vector2(0.5f, 0), Vector2(200, 70), Vector2(20, 55)), "FREE", 46, Palette::kOutline);
    // The glowing rim shown while the offer can be taken.
    auto* mask = b.Rect(&rt->node(), "Mask", Vector2(0.5f), Vector2(320, 270));
    b.Img(mask, b.s.panel, Color(1, 1, 1, 0.35f), true);
    mask->node().SetSiblingIndex(0);
    offer->_mask = Ref<Node>(&mask->node());
    offer->_adCheck = Ref<UIAdCheck>(AddAdCheck(b.world, confirm->node(), "offer"));
    confirm->onClick.AddListener([o = Ref<UIRewardedOfferHandler>(offer)] {
        if (o) o->OnConfirm();
    });
    return offer;
}

Node* BuildExtraMoneyDialogue(Builder& b) {
    Window w = BuildWindow(b, "ExtraMoneyDialogue", Vector2(860, 860));
    b.Header(w.panel, "Need more coins?", Palette::kPurple, Palette::kPurpleDark, 720);
    b.Img(b.Rect(w.panel, "Coin", Vector2(0.5f, 1), Vector2(240, 240), Vector2(0, -300)), b.s.coin, Color(1, 1, 1, 1))->preserveAspect = true;
    auto* amount = b.Title(b.Rect(w.panel, "Amount", Vector2(0.5f, 1), Vector2(500, 110), Vector2(0, -490)), "+0", 90, Palette::kOutline);
    amount->color = Colors::FromHex(0xFFD93B);
    auto* handler = w.root->AddComponent<UIGetExtraMoneyHandler>();
    handler->_amountLabel = Ref<Text>(amount);
    handler->_moneyReceiving = Ref<IntEvent>(b.world.Assets().Find<IntEvent>(collectables::kMoneyReceived));
    Button* get = b.ChunkyButton(w.panel, "GetButton", "   Get them", Vector2(0.5f, 0), Vector2(560, 140), Vector2(0, 230), Palette::kGreen,
                                 Palette::kGreenDark);
    get->node().tag = kChoiceTag;
    b.AdBadge(get->node().FindChild("Face"), Vector2(70, 0));
    Button* close = b.ChunkyButton(w.panel, "CloseButton", "Close", Vector2(0.5f, 0), Vector2(380, 100), Vector2(0, 90), Palette::kGrey,
                                   Palette::kGreyDark);
    handler->_closeButton = Ref<Button>(close);
    handler->_adCheck = Ref<UIAdCheck>(AddAdCheck(b.world, get->node(), "extra_money"));
    get->onClick.AddListener([h = Ref<UIGetExtraMoneyHandler>(handler)] {
        if (h) h->OnGetDiscount();
    });
    close->onClick.AddListener([d = Ref<UIDialogueHandler>(w.handler)] {
        if (d) d->Diasable();
    });
    // Opening is the shops' business: they raise the two not-enough-money channels.
    const Ref<Node> root(w.root);
    const Ref<UIDialogueHandler> dialog(w.handler);
    Node* listeners = b.world.CreateNode("ExtraMoneyListeners");
    Listen<ActionListener, ActionEvent>(b.world, *listeners, channels::kNotEnoughMoney,
                                        [h = Ref<UIGetExtraMoneyHandler>(handler), root, dialog](const std::function<void()>& purchase) {
                                            if (!h || !root) return;
                                            h->OnNotEmoughMoney(purchase);
                                            root->SetActive(true);
                                            if (dialog) dialog->Enable();
                                        });
    Listen<IntListener, IntEvent>(b.world, *listeners, channels::kNotEnoughMoneyAmount, [h = Ref<UIGetExtraMoneyHandler>(handler)](const std::int32_t& v) {
        if (h) h->OnNotEmoughMoney(static_cast<int>(v));
    });
    w.root->SetActive(false);
    return w.root;
}

// The prompt comes with a completed field, whose COMPLETE pop-up and star reward the player is
// to see first: the window opens once that pop-up has slid out (at once when none plays).
class RateUsOpener : public Component {
public:
    Ref<Node> window;
    void Open() {
        StopRoutine(_opening);
        _opening = StartRoutine(Opening());
    }

private:
    Routine Opening() {
        // The prompt is raised just before the field-completed channel starts the pop-up.
        co_await NextFrame();
        const Ref<UICompleteHandler> complete(GetWorld().FindObjectOfType<UICompleteHandler>());
        while (complete && complete->IsPlaying()) co_await NextFrame();
        if (Node* w = window.Get()) w->SetActive(true);
    }
    RoutineHandle _opening;
};

Node* BuildRateUsDialogue(Builder& b) {
    Window w = BuildWindow(b, "RateUsDialogue", Vector2(900, 860));
    b.Header(w.panel, "Enjoying Grassroad?", Palette::kBlue, Palette::kBlueDark, 760);
    b.Label(b.Rect(w.panel, "Body", Vector2(0.5f, 1), Vector2(760, 140), Vector2(0, -250)), "Tap a star to tell us how you like mowing!", 42,
            Palette::kInkSoft, FontStyle::Normal);
    auto* handler = w.root->AddComponent<UIRateUsDialogueHandler>();
    handler->_dialogueHandler = Ref<UIDialogueHandler>(w.handler);
    handler->_rateEvent = Ref<IntEvent>(b.world.Assets().Find<IntEvent>(kRateUsAnswer));
    // The rate button comes first: once a star is chosen it is the window's choice.
    Button* rate = b.ChunkyButton(w.panel, "RateButton", "Rate", Vector2(0.5f, 0), Vector2(520, 140), Vector2(0, 220), Palette::kGreen, Palette::kGreenDark);
    rate->node().tag = kChoiceTag;
    handler->_button = Ref<Node>(&rate->node());
    auto* row = b.Rect(w.panel, "Stars", Vector2(0.5f, 1), Vector2(800, 150), Vector2(0, -430));
    for (int i = 0; i < 5; ++i) {
        auto* slot = b.Rect(&row->node(), "Star" + std::to_string(i + 1), Vector2(0.1f + 0.2f * i, 0.5f), Vector2(140, 140));
        b.Img(slot, b.s.star, Colors::FromHex(0x1E2B47, 0.25f), false, true)->preserveAspect = true;
        auto* lit = b.Img(b.Fill(&slot->node(), "Lit"), b.s.star, Color(1, 1, 1, 0));
        lit->preserveAspect = true;
        handler->_stars.emplace_back(lit);
        auto* button = slot->node().AddComponent<Button>();
        button->targetGraphic = lit;
        // The autopilot gives four stars: an honest mark, and no store page opens.
        if (i == 3) slot->node().tag = kChoiceTag;
        button->onClick.AddListener([h = Ref<UIRateUsDialogueHandler>(handler), n = i + 1] {
            if (h) h->OnStarClick(n);
        });
    }
    Button* later = b.ChunkyButton(w.panel, "NotNow", "Not now", Vector2(0.5f, 0), Vector2(360, 96), Vector2(0, 80), Palette::kGrey, Palette::kGreyDark);
    rate->onClick.AddListener([h = Ref<UIRateUsDialogueHandler>(handler)] {
        if (h) h->OnRate();
    });
    later->onClick.AddListener([h = Ref<UIRateUsDialogueHandler>(handler)] {
        if (h) h->OnRefuse();
    });
    Node* listener = b.world.CreateNode("RateUsListener");
    auto* opener = listener->AddComponent<RateUsOpener>();
    opener->window = Ref<Node>(w.root);
    Listen<VoidListener, VoidEvent>(b.world, *listener, channels::kRateUs, [o = Ref<RateUsOpener>(opener)](const Void&) {
        if (RateUsOpener* r = o.Get()) r->Open();
    });
    w.root->SetActive(false);
    return w.root;
}

}  // namespace

BoosterNodes AddBoostersAndOffers(World& world) {
    LoadAdsChannels(world);
    Builder b{world, GetUISprites(world)};
    BoosterNodes out;
    out.panel = SideCanvas(b, "BoosterCanvas");
    UIBoosterHandler* booster = BuildBoosterPanel(b, out.panel);
    out.dialogue = BuildBoosterDialogue(b, *booster);
    // The activate button opens the dialogue; a completed field may press it once (first offer).
    booster->_buttons[1]->onClick.AddListener([d = Ref<Node>(out.dialogue)] {
        if (Node* n = d.Get()) n->SetActive(true);
    });
    Listen<IntListener, IntEvent>(world, *out.panel, channels::kFieldCompleted, [h = Ref<UIBoosterHandler>(booster)](const std::int32_t& level) {
        if (h) h->OnFieldCompleted(level);
    });
    // The car of a booster garage offers its ride when the player walks up to it.
    UIBoosterCarHandler* car = BuildCarPanel(b, out.panel);
    out.carDialogue = BuildCarDialogue(b, *car);
    if (!world.Assets().Find<VoidEvent>(props::kCarBoosterOffer)) world.Assets().Create<VoidEvent>(props::kCarBoosterOffer);
    Listen<VoidListener, VoidEvent>(world, *out.panel, props::kCarBoosterOffer, [d = Ref<Node>(out.carDialogue)](const Void&) {
        Node* n = d.Get();
        if (!n || n->ActiveSelf() || UIBoosterCarHandler::isCarEnabled) return;
        RunReport::Increment("car_offers");
        n->SetActive(true);
    });
    // The pet-energy badge comes with the pet, counts its energy down, and goes when it is spent;
    // a fed pet brings it back.
    UITimerHandler* badge = BuildEnergyBadge(b, out.panel);
    out.energyBadge = &badge->node();
    if (!world.Assets().Find<BoolEvent>(kEnergyBadgeShown)) world.Assets().Create<BoolEvent>(kEnergyBadgeShown);
    badge->_activateUpgradeAction = Ref<BoolEvent>(world.Assets().Find<BoolEvent>(kEnergyBadgeShown));
    const Ref<UITimerHandler> timer(badge);
    badge->OnTimerHided.Add([timer] {
        if (UITimerHandler* t = timer.Get()) t->HideTimer(true);
    });
    Listen<ComponentListener, ComponentEvent>(world, *out.panel, pets::kPetsInitialized, [timer](Component* const&) {
        if (UITimerHandler* t = timer.Get()) t->ShowTimer();
    });
    Listen<VoidListener, VoidEvent>(world, *out.panel, pets::kPetChanged, [timer](const Void&) {
        if (UITimerHandler* t = timer.Get()) t->UpdateImage();
    });
    Listen<VoidListener, VoidEvent>(world, *out.panel, channels::kEnergyFull, [timer](const Void&) {
        if (UITimerHandler* t = timer.Get()) t->ShowTimer();
    });

    UIRewardedOfferHandler* offer = BuildOfferPanel(b, SideCanvas(b, "OfferCanvas", kWindowSortingOrder + 1));
    out.offer = &offer->node();
    Listen<IntListener, IntEvent>(world, *out.panel, channels::kRewardedOffering, [o = Ref<UIRewardedOfferHandler>(offer)](const std::int32_t& v) {
        if (o) o->OnReceiveOffer(static_cast<int>(v));
    });
    out.extraMoney = BuildExtraMoneyDialogue(b);
    out.rateUs = BuildRateUsDialogue(b);
    return out;
}

}  // namespace gr::content::ads
