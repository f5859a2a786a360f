// The chest offer and the trade dialogue windows, and the wiring of the van and the garages'
// channels in the game scene.
#include "content/props/PropsContent.h"

#include "content/ads/AdsUI.h"
#include "content/game/GameChannels.h"
#include "content/inventory/InventoryContent.h"
#include "content/ui_showcase/UIBuilder.h"
#include "content/ui_showcase/UIColors.h"
#include "content/ui_showcase/UISprites.h"
#include "content/vehicles/TruckContent.h"
#include "engine/core/RunReport.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/ads/Rewarded.h"
#include "game/collectables/LootBoxField.h"
#include "game/core/GameEventListener.h"
#include "game/core/LevelManager.h"
#include "game/inventory/CharacterInventory.h"
#include "game/inventory/UITradeDialogueHandlerV2.h"
#include "game/ads/UIAdCheck.h"
#include "game/player/SawInventory.h"
#include "game/ui/UIDialogueHandler.h"
#include "game/ui/UIFlareHandler.h"
#include "game/vehicles/BusShop.h"

#include <typeindex>

namespace gr::content::props {

namespace {

using namespace palette;
// Both windows hand this look to their title ribbon, so a change here recolours the chest offer
// and the trade dialogue together.
const RibbonLook kRibbon{.face = kOrange, .base = kOrangeDark, .outline = kOrangeDark};

// Adds a two-tone button to the base builder. It declares no constructor on purpose of use: the
// lines that say Builder b{world, sprites} initialise the base's members straight through the
// braces, and a constructor added here would stop them from compiling unless it took the same
// arguments.
struct Builder : UIBuilder {
    // Stacks the button from the back to the front: a root image in the base colour, a face on top
    // of it, then a gloss strip and a shadowed label as children of the face. Sizes follow the
    // height, so a button 140 high gets a gloss inset of 58.8 and a label of size 56. Pass
    // labelOut only when the caption must change later; a null one is skipped.
    Button* ChunkyButton(Node* parent, const std::string& name, const std::string& text, Vector2 anchor, Vector2 size, Vector2 pos, Color face, Color base,
                         Text** labelOut = nullptr) {
        auto* root = Rect(parent, name, anchor, size, pos);
        Img(root, s.panel, base, true, true)->pixelsPerUnitMultiplier = 1.3f;
        // The inset of 12 on one edge leaves a strip of the darker root showing, which gives the
        // button its thick look. Without it the face would cover the base colour completely.
        auto* faceRt = Fill(&root->node(), "Face", Vector2(0, 12), Vector2(0, 0));
        auto* faceImg = Img(faceRt, s.panel, face, true);
        faceImg->pixelsPerUnitMultiplier = 1.3f;
        Img(Fill(&faceRt->node(), "Gloss", Vector2(14, size.y * 0.42f), Vector2(14, 8)), s.panelSmall, Color(1, 1, 1, 0.22f), true);
        auto* t = Label(Fill(&faceRt->node(), "Label", Vector2(10, 4), Vector2(10, 0)), text, size.y * 0.4f, Color(1, 1, 1, 1));
        t->effect = Text::Effect::Shadow;
        // The shadow is the base colour at 60 percent brightness, so a base channel of 0.5 gives
        // 0.3 and each button's shadow keeps its own hue.
        t->effectColor = Color(base.r * 0.6f, base.g * 0.6f, base.b * 0.6f, 0.9f);
        t->effectDistance = Vector2(0, -4);
        if (labelOut) *labelOut = t;
        auto* b = root->node().AddComponent<Button>();
        // The button's graphic is the face, not the root, so the dark strip below it is no part of
        // what the button treats as its own picture.
        b->targetGraphic = faceImg;
        return b;
    }
};

// Finds the channel by type and name, or makes it when nobody has yet. Whoever asks first creates
// it and later callers get the same object, so the windows and the listeners can be wired in
// either order.
template <class E>
E* Channel(World& w, const char* name) {
    if (auto* e = w.Assets().Find<E>(name)) return e;
    return w.Assets().Create<E>(name);
}

// May return null, both while the level manager is shutting down and when the world holds none, so
// callers test the result before use. Passing true lets the search take in inactive objects, too.
LevelManager* Manager(World& w) { return LevelManager::IsShuttingDown() ? nullptr : w.FindObjectOfType<LevelManager>(true); }

// Registers the run summary's "props" field at start, after the run's own fields.
class PropsReport : public Component {
public:
    // Hands the report a function instead of finished text, so the counters are read whenever that
    // function is called. The result is a comma-separated list such as
    // "props_cut:3,crates:1,carrots:0". Each name must match the string given to
    // RunReport::Increment, as "chains" and "trades" do in AddShopAndOffers; a new counter shows
    // up only once it is added to this list.
    void Start() override {
        RunReport::AddSummaryField("props", [] {
            std::string s;
            for (const char* k : {"props_cut", "crates", "carrots", "chains", "chest_offers", "chests_paid", "chests_ad", "chests_opened", "shards", "garage_normal",
                                  "garage_booster", "garage_loot", "garage_truck", "van_visits", "trades", "shop_garage",
                                  "hay_rides"})
                s += (s.empty() ? "" : ",") + std::string(k) + ":" + std::to_string(RunReport::Counter(k));
            return s;
        });
    }
};

// Keeps the pay button usable only while the stars are there, and the advertisement button
// while an ad is ready and none plays.
class ChestPayState : public Component {
public:
    // ChestOfferWindow fills these in after adding the component. Update checks each one on its
    // own, so a missing widget is passed over and the others still get their state.
    Ref<Button> _button, _adButton;
    Ref<Text> _hint;
    void Update() override {
        LevelManager* m = Manager(GetWorld());
        // Without a level manager this is false, so the pay button stays unusable. The state is
        // worked out afresh on each update, and the staged puzzle scene waits for the button to
        // become interactable before it clicks.
        const bool can = m && m->CheckCollectableCost(CollectableType::Star, UIChestHandler::kChestPrice);
        const bool ad = Rewarded::IsReady() && !Rewarded::IsInFlight();
        if (Button* b = _button.Get()) b->interactable = can;
        if (Button* b = _adButton.Get()) b->interactable = ad;
        // One way to open the chest is enough for the inviting text; the player is told to collect
        // stars only when there are neither enough stars nor an ad to watch.
        if (Text* t = _hint.Get()) t->text = can || ad ? "Open the garage and grab the loot!" : "Collect 30 stars to open it!";
    }
};

// Returns the one canvas that holds both windows, building it for whichever window is asked for
// first. The window functions then look for their own child by name, so the canvas and child names
// act as keys and must stay unique.
Node* CanvasFor(World& world) {
    // Inactive nodes count: while the scene is being built every node is still inactive.
    if (Node* n = world.FindNode("PropsUI", true)) return n;
    return world.Construct("PropsUI", [](Node& root) {
        root.AddComponent<RectTransform>();
        root.AddComponent<Canvas>()->sortingOrder = 20;
        root.AddComponent<CanvasScaler>()->matchWidthOrHeight = 0;
    });
}

// The slot template of the trade dialogue.
Ref<Template> SlotTemplate(World& world) {
    // The template is stored in the world's assets under this name, so a second call returns the
    // first one and both trade previews share it.
    if (Template* t = world.Assets().Find<Template>("TradeSlot")) return Ref<Template>(t);
    auto* t = world.Assets().Create<Template>("TradeSlot");
    // The function captures nothing and takes the world and the sprites from the root it is given,
    // because it can run long after SlotTemplate has returned.
    t->build = [](Node& root) {
        World& w = root.GetWorld();
        const UISprites& sprites = GetUISprites(w);
        Builder b{w, sprites};
        auto* rt = root.AddComponent<RectTransform>();
        rt->Anchor(Vector2(0.5f), Vector2(270, 400));
        auto* le = root.AddComponent<LayoutElement>();
        // Repeats the anchored size for the layout row, which does not force its children to
        // expand. Change the two sizes together.
        le->preferredWidth = 270;
        le->preferredHeight = 400;
        auto* slot = root.AddComponent<UITradeSlot>();
        Node* r = &root;
        // The card: stroke (shown when selected), background by rarity, the icon.
        auto* stroke = b.Img(b.Fill(r, "Stroke", Vector2(-10), Vector2(-10)), sprites.panel, Color(1, 1, 1, 0), true);
        auto* card = b.Img(b.Fill(r, "Card"), sprites.panel, kBlue, true, true);
        b.Img(b.Fill(&card->node(), "Inner", Vector2(12, 110), Vector2(12, 12)), sprites.panel, Color(1, 1, 1, 0.9f), true);
        auto* icon = b.Img(b.Rect(&card->node(), "Icon", Vector2(0.5f, 1), Vector2(180, 180), Vector2(0, -110)), sprites.saw, Color(1, 1, 1, 1));
        icon->preserveAspect = true;
        auto* check = b.Img(b.Rect(&card->node(), "Check", Vector2(1, 1), Vector2(80, 80), Vector2(-40, -40)), sprites.check, kGreen);
        // The check mark, the discount badge, the greyed pill and the lock all start hidden. The
        // slot receives references to them below and is the one to reveal them, so a fresh card
        // shows only an ordinary offer.
        check->node().SetActive(false);
        // The discount badge.
        auto* discount = b.Rect(&card->node(), "Discount", Vector2(0, 1), Vector2(150, 60), Vector2(60, -26));
        b.Img(discount, sprites.panelSmall, Colors::FromHex(0xff4d6d), true);
        auto* discountLabel = b.Outlined(b.Label(b.Fill(&discount->node(), "Label"), "20% OFF", 28, Color(1, 1, 1, 1)), Colors::FromHex(0xa0203a), 2);
        discountLabel->wrap = false;
        discount->node().SetActive(false);
        auto* oldPrice = b.Label(b.Rect(&card->node(), "OldPrice", Vector2(0.5f, 0), Vector2(200, 40), Vector2(0, 150)), "", 30, kInkSoft, FontStyle::Normal);
        // The old price is struck through.
        b.Img(b.Rect(&oldPrice->node(), "Strike", Vector2(0.5f), Vector2(84, 4)), sprites.panelSmall, Color(0.85f, 0.2f, 0.3f, 0.9f), true);
        // The buy pill: currency icon and price; greyed when the money is short.
        auto* buyRt = b.Rect(&card->node(), "Buy", Vector2(0.5f, 0), Vector2(230, 96), Vector2(0, 64));
        auto* buyButton = buyRt->node().AddComponent<Button>();
        auto* price = b.Rect(&buyRt->node(), "Price", Vector2(0.5f), Vector2(230, 96));
        buyButton->targetGraphic = b.Img(price, sprites.panel, kGreen, true, true);
        auto* currency = b.Img(b.Rect(&price->node(), "Currency", Vector2(0, 0.5f), Vector2(64, 64), Vector2(42, 4)), sprites.coin, Color(1, 1, 1, 1));
        currency->preserveAspect = true;
        // A shine sweeps across the pill, clipped to it, and starts again.
        price->node().AddComponent<RectMask>();
        // Anchored to the pill's left edge by its own right edge, the strip starts just outside
        // the pill, where the mask hides it. Its height of 150 against the pill's 96 lets it span
        // the full height even when tilted by 20 degrees.
        auto* flare = b.Rect(&price->node(), "Flare", Vector2(0, 0.5f), Vector2(46, 150), Vector2(0), Vector2(1, 0.5f));
        flare->node().SetLocalEulerAngles(Vector3(0, 0, -20));
        b.Img(flare, sprites.panelSmall, Color(1, 1, 1, 0.35f), true);
        flare->node().AddComponent<UIFlareHandler>()->_speed = 400;
        auto* priceLabel = b.Outlined(b.Label(b.Fill(&price->node(), "Label", Vector2(70, 0), Vector2(10, 0)), "0", 44, Color(1, 1, 1, 1)), kGreenDark);
        // Same size and place as the green pill and added after it, so it covers that pill when
        // switched on. It carries its own icon and label, which is why the slot is given two sets
        // of price widgets.
        auto* inactive = b.Rect(&buyRt->node(), "Inactive", Vector2(0.5f), Vector2(230, 96));
        b.Img(inactive, sprites.panel, kGrey, true);
        auto* inactiveCurrency = b.Img(b.Rect(&inactive->node(), "Currency", Vector2(0, 0.5f), Vector2(64, 64), Vector2(42, 4)), sprites.coin, Color(1, 1, 1, 0.7f));
        inactiveCurrency->preserveAspect = true;
        auto* inactiveLabel = b.Outlined(b.Label(b.Fill(&inactive->node(), "Label", Vector2(70, 0), Vector2(10, 0)), "0", 44, Color(1, 1, 1, 1)), kGreyDark);
        inactive->node().SetActive(false);
        // An offer paid with an ad waits under a loading pill until one is ready.
        slot->_adCheck = Ref<UIAdCheck>(ads::AddAdCheck(w, buyRt->node(), "trade_buy"));
        // The lock over offers of a later level.
        auto* lock = b.Rect(&card->node(), "Lock", Vector2(0.5f), Vector2(120, 120), Vector2(0, 40));
        b.Img(lock, sprites.lock, Color(1, 1, 1, 1))->preserveAspect = true;
        auto* lockLabel = b.Outlined(b.Label(b.Rect(&lock->node(), "Level", Vector2(0.5f, 0), Vector2(120, 50), Vector2(0, -20)), "", 36, Color(1, 1, 1, 1)), kInk);
        lock->node().SetActive(false);
        slot->_image = Ref<Image>(card);
        slot->_stroke = Ref<Image>(stroke);
        slot->_rarityLevelColors = {kBlue, Colors::FromHex(0x7b6cff), Colors::FromHex(0xd35cff), Colors::FromHex(0xffb52e)};
        slot->_outfitIcon = Ref<Image>(icon);
        slot->_checkIcon = Ref<Node>(&check->node());
        slot->_discountObj = Ref<Node>(&discount->node());
        slot->_discountLabel = Ref<Text>(discountLabel);
        slot->_oldPriceLabel = Ref<Text>(oldPrice);
        slot->_priceLabel = Ref<Text>(priceLabel);
        slot->_currencyIcon = Ref<Image>(currency);
        slot->_inactiveCurrencyIcon = Ref<Image>(inactiveCurrency);
        slot->_inactivePriceLabel = Ref<Text>(inactiveLabel);
        slot->_inactiveBuy = Ref<Node>(&inactive->node());
        slot->_lockObj = Ref<Node>(&lock->node());
        slot->_lockLabel = Ref<Text>(lockLabel);
        slot->_buyButton = Ref<Button>(buyButton);
        slot->_discountPattern = "% OFF";
        // By currency: none (an advertisement), stars, money, vegetables.
        for (Sprite* s : {sprites.gem, sprites.star, sprites.coin, sprites.carrot}) {
            // Position in the list is the key, so the order must stay as it is. Both lists take
            // the same sprites in the same order, letting one currency index pick the icon for the
            // live pill and the greyed one.
            slot->_currencySprites.emplace_back(s);
            slot->_inactiveCurrencySprites.emplace_back(s);
        }
        // Selecting a card: a tap anywhere on it.
        auto* select = card->node().AddComponent<Button>();
        select->targetGraphic = card;
        slot->_selectButton = Ref<Button>(select);
    };
    return Ref<Template>(t);
}

}  // namespace

// Builds the offer on the first call and returns the same node afterwards, open or closed, so it
// can be called repeatedly just to look the window up. The buttons only pass the choice to the
// UIChestHandler; closing after payment happens through the paid channel, and opening through the
// kChestOffer listener in AddShopAndOffers.
Node* ChestOfferWindow(World& world) {
    Node* canvas = CanvasFor(world);
    if (Node* n = canvas->FindChild("ChestOffer")) return n;
    const UISprites& sprites = GetUISprites(world);
    Builder b{world, sprites};
    Node* window = b.Window(canvas, "ChestOffer");
    auto* handler = window->AddComponent<UIChestHandler>();
    // This has to be the same channel the listener further down waits on. The pay and ad buttons
    // do not close the window themselves, so with two different channels a paid offer would stay
    // open.
    handler->OnRewardReceivedLootBox = Ref<VoidEvent>(Channel<VoidEvent>(world, kChestPaid));
    Node* p = &b.WindowPanel(window, Vector2(860, 1040), Vector2(0, 20), kCream)->node();
    b.Ribbon(p, "TREASURE GARAGE", 40, 760, kRibbon);
    // A chest drawn in the middle, with a glow and sparkles.
    auto* glow = b.Rect(p, "Glow", Vector2(0.5f, 1), Vector2(520, 520), Vector2(0, -380));
    b.Img(glow, sprites.circle, Color(1, 0.85f, 0.3f, 0.35f));
    auto* chest = b.Rect(p, "Chest", Vector2(0.5f, 1), Vector2(360, 300), Vector2(0, -400));
    b.Img(b.Rect(&chest->node(), "Body", Vector2(0.5f, 0), Vector2(340, 170), Vector2(0, 85)), sprites.panelSmall, Colors::FromHex(0xc8453a), true);
    b.Img(b.Rect(&chest->node(), "Lid", Vector2(0.5f, 0), Vector2(360, 120), Vector2(0, 210)), sprites.panel, Colors::FromHex(0xe05a4a), true);
    b.Img(b.Rect(&chest->node(), "BandV", Vector2(0.5f, 0), Vector2(54, 290), Vector2(0, 145)), sprites.panelSmall, Colors::FromHex(0xffc93a), true);
    b.Img(b.Rect(&chest->node(), "BandH", Vector2(0.5f, 0), Vector2(360, 36), Vector2(0, 160)), sprites.panelSmall, Colors::FromHex(0xffc93a), true);
    b.Img(b.Rect(&chest->node(), "Lock", Vector2(0.5f, 0), Vector2(80, 90), Vector2(0, 150)), sprites.panelSmall, Colors::FromHex(0xffe07a), true);
    // Each entry is x, y and size, measured from the bottom centre of the chest: the first puts a
    // star of 70 at 200 to the left and 260 up. Only the first entry spells out the tuple type;
    // the others are converted to it.
    for (auto [x, y, size] : {std::tuple{-200.0f, 260.0f, 70.0f}, {210.0f, 230.0f, 56.0f}, {-170.0f, 40.0f, 44.0f}, {190.0f, 60.0f, 50.0f}})
        b.Img(b.Rect(&chest->node(), "Sparkle", Vector2(0.5f, 0), Vector2(size), Vector2(x, y)), sprites.star, Color(1, 1, 1, 1))->preserveAspect = true;
    auto* hint = b.Label(b.Rect(p, "Hint", Vector2(0.5f, 1), Vector2(800, 80), Vector2(0, -620)), "Open the garage and grab the loot!", 36, kInk);
    auto* extra = b.Rect(p, "Extra", Vector2(0.5f, 1), Vector2(620, 70), Vector2(0, -690));
    b.Img(b.Rect(&extra->node(), "Gem", Vector2(0, 0.5f), Vector2(60, 60), Vector2(40, 0)), sprites.gem, Color(1, 1, 1, 1))->preserveAspect = true;
    b.Label(b.Fill(&extra->node(), "Label", Vector2(70, 0), Vector2(0, 0)), "Coins, stars and a puzzle piece", 34, kInkSoft, FontStyle::Normal);
    // Pay first, then watch an ad for it, then no thanks: the stars when they are there, else
    // an ad, else the offer is turned down.
    Text* payLabel = nullptr;
    // The leading spaces push the number to the right to make room for the star placed at x -60.
    // The 30 is plain text, here and in the hint of ChestPayState, so a change to kChestPrice must
    // be carried over to both by hand.
    auto* pay = b.ChunkyButton(p, "PayButton", "     30", Vector2(0.5f, 0), Vector2(360, 140), Vector2(-200, 215), kGreen, kGreenDark, &payLabel);
    b.Img(b.Rect(&pay->node(), "Star", Vector2(0.5f), Vector2(90, 90), Vector2(-60, 10)), sprites.star, Color(1, 1, 1, 1))->preserveAspect = true;
    auto* watch = b.ChunkyButton(p, "AdButton", "     FREE", Vector2(0.5f, 0), Vector2(360, 140), Vector2(200, 215), kOrange, kOrangeDark);
    b.Img(b.Rect(&watch->node(), "Ad", Vector2(0.5f), Vector2(84, 84), Vector2(-92, 10)), sprites.gem, Color(1, 1, 1, 1))->preserveAspect = true;
    auto* later = b.ChunkyButton(p, "NoThanksButton", "No, thanks", Vector2(0.5f, 0), Vector2(340, 100), Vector2(0, 80), kBlue, kBlueDark);
    auto* state = window->AddComponent<ChestPayState>();
    state->_button = Ref<Button>(pay);
    state->_adButton = Ref<Button>(watch);
    state->_hint = Ref<Text>(hint);
    // The listeners live on after this function returns, so they capture these references by value
    // and resolve them again at each click.
    const Ref<Node> self(window);
    const Ref<UIChestHandler> chestHandler(handler);
    pay->onClick.AddListener([chestHandler] {
        if (UIChestHandler* h = chestHandler.Get()) h->PayToChest();
    });
    watch->onClick.AddListener([chestHandler] {
        if (UIChestHandler* h = chestHandler.Get()) h->WatchAdToChest();
    });
    // The offer goes once its chest is paid, by stars or at the ad's reward.
    auto* paidListener = window->AddComponent<VoidListener>();
    paidListener->SetGameEvent(Channel<VoidEvent>(world, kChestPaid));
    paidListener->Response().AddListener([self] { CloseWindow(self.Get()); });
    later->onClick.AddListener([self] { CloseWindow(self.Get()); });
    window->SetActive(false);
    return window;
}

// Builds the dialogue once and then returns the same node. The dialogue component is given the
// widgets, the slot template and one preview object per kind of item; the close button ends the
// visit by raising kTradeFinished, which AddShopAndOffers turns into the van's departure.
Node* TradeWindow(World& world) {
    Node* canvas = CanvasFor(world);
    if (Node* n = canvas->FindChild("TradeDialogue")) return n;
    const UISprites& sprites = GetUISprites(world);
    Builder b{world, sprites};
    Node* window = b.Window(canvas, "TradeDialogue");
    Node* p = &b.WindowPanel(window, Vector2(980, 1280), Vector2(0, 0), kCream)->node();
    // Close first: a person looks, then leaves; the offers are for the player's own taps.
    auto* close = b.ChunkyButton(p, "CloseButton", "X", Vector2(1, 1), Vector2(110, 110), Vector2(-20, -10), Colors::FromHex(0xff6b6b), Colors::FromHex(0xc8453a));
    Text* title = b.Ribbon(p, "SHOP", 40, 620, kRibbon);
    auto* content = b.Fill(p, "Content");
    // The group covers only what lies under Content. The ribbon and the close button are children
    // of the panel itself, so whatever the dialogue does to the group leaves them usable.
    auto* contentGroup = content->node().AddComponent<CanvasGroup>();
    // The preview: the selected item large, its name under it.
    auto* stage = b.Rect(&content->node(), "Stage", Vector2(0.5f, 1), Vector2(880, 500), Vector2(0, -370));
    b.Img(stage, sprites.panel, Colors::FromHex(0xdff3ff), true);
    b.Img(b.Rect(&stage->node(), "Sun", Vector2(0.5f), Vector2(440, 440), Vector2(0, 30)), sprites.circle, Color(1, 0.95f, 0.7f, 0.8f));
    auto* sawPreview = b.Img(b.Rect(&stage->node(), "SawPreview", Vector2(0.5f), Vector2(330, 330), Vector2(0, 40)), sprites.saw, Color(1, 1, 1, 1));
    sawPreview->preserveAspect = true;
    auto* outfitPreview = b.Img(b.Rect(&stage->node(), "OutfitPreview", Vector2(0.5f), Vector2(330, 330), Vector2(0, 40)), sprites.hat, Color(1, 1, 1, 1));
    outfitPreview->preserveAspect = true;
    auto* info = b.Rect(&stage->node(), "Info", Vector2(0.5f, 0), Vector2(520, 90), Vector2(0, 40));
    b.Img(info, sprites.panelSmall, Colors::FromHex(0x1E2B47, 0.7f), true);
    auto* name = b.Outlined(b.Label(b.Fill(&info->node(), "Name"), "", 46, Color(1, 1, 1, 1)), Colors::FromHex(0x1E2B47));
    auto* hint = b.Label(b.Rect(&content->node(), "Hint", Vector2(0.5f, 1), Vector2(860, 60), Vector2(0, -660)), "Special prices today only!", 40, kInk);
    (void)hint;
    auto* grid = b.Rect(&content->node(), "Grid", Vector2(0.5f, 0), Vector2(900, 440), Vector2(0, 330));
    // The row places the cards at their preferred width with a gap of 24. Three cards need 3 * 270
    // + 2 * 24 = 858 and fit the grid's 900; a fourth would need 1152 and run over.
    auto* row = grid->node().AddComponent<HorizontalLayoutGroup>();
    row->spacing = 24;
    row->childAlignment = TextAnchor::MiddleCenter;
    row->childForceExpandWidth = false;
    row->childForceExpandHeight = false;
    auto* dialog = window->AddComponent<UITradeDialogueHandlerV2>();
    dialog->Content = Ref<CanvasGroup>(contentGroup);
    dialog->_infoPanel = Ref<RectTransform>(info);
    dialog->_itemName = Ref<Text>(name);
    dialog->_grid = Ref<RectTransform>(grid);
    dialog->_discountModifier = 20;
    dialog->_purchaseMade = Ref<VoidEvent>(Channel<VoidEvent>(world, kPurchaseMade));
    // This list and the next one line up by position: the saw inventory goes with the saw picture,
    // the character inventory with the outfit picture. Both pictures sit on the same spot of the
    // stage, so add or reorder entries in both lists at once.
    dialog->_previewDummy = {std::type_index(typeid(SawInventory)), std::type_index(typeid(CharacterInventory))};
    dialog->_previews = {Ref<Image>(sawPreview), Ref<Image>(outfitPreview)};
    const Ref<Template> slotTemplate = SlotTemplate(world);
    // An item traded for is unlocked as one bought on the inventory screen: the same channel
    // brings the unlock pop-up and the analytics.
    for (auto [kind, unlocked] : {std::pair{"saw", inventory::kSawUnlocked}, std::pair{"outfit", inventory::kOutfitUnlocked}}) {
        // Creates without looking for an existing asset first. That works because the early return
        // at the top keeps this loop from running again while the window exists.
        auto* preview = world.Assets().Create<UITradePreview>(std::string("TradePreview:") + kind);
        preview->SourceBuyPlacement = kind;
        preview->ItemUnlocked = Ref<DataAssetEvent>(Channel<DataAssetEvent>(world, unlocked));
        preview->SlotPrefab = slotTemplate;
        preview->InfoPosition = Vector3(0, 40, 0);
        dialog->_previewUITrade.emplace_back(preview);
    }
    auto* buyAll = b.Label(b.Rect(&content->node(), "Footer", Vector2(0.5f, 0), Vector2(860, 60), Vector2(0, 60)), "Tap an offer to see it, the price to buy", 34,
                           kInkSoft, FontStyle::Normal);
    (void)buyAll;
    // The title tells what the van sells today.
    struct TitleByShop : Component {
        // Read on every enable, so the title follows the inventory of the current visit; that
        // inventory must be set before the window is made active. Whatever is not a SawInventory,
        // a null one included, gives "OUTFIT SHOP". The title is assigned after AddComponent, and
        // the null check covers an enable that comes before it.
        Ref<Text> title;
        void OnEnable() override {
            ItemInventory* h = UITradeDialogueHandlerV2::ShopInventory();
            if (Text* t = title.Get()) t->text = dynamic_cast<SawInventory*>(h) ? "SAW SHOP" : "OUTFIT SHOP";
        }
    };
    window->AddComponent<TitleByShop>()->title = Ref<Text>(title);
    const Ref<Node> self(window);
    // Closes first and raises afterwards, so listeners find the dialogue already closed. The
    // channel is only looked up, not made: if nobody has created it, nothing is raised. The world
    // is captured by reference and must outlive the button.
    close->onClick.AddListener([self, &world] {
        CloseWindow(self.Get());
        if (VoidEvent* e = world.Assets().Find<VoidEvent>(kTradeFinished)) e->Raise();
    });
    window->SetActive(false);
    return window;
}

// Wires one visit as a chain: a new level brings the van and arms the visit, reaching it opens the
// dialogue, and closing that sends the van off. Call it once per scene: the windows would be found
// again, but a second call would add another van and another set of listeners, doubling the
// counts.
void AddShopAndOffers(World& world) {
    Node* chest = ChestOfferWindow(world);
    Node* trade = TradeWindow(world);
    Node* van = world.Instantiate(*VanTemplate(world));
    // Parks the van 200 units back from the origin until a level with a shop moves it to the
    // road's edge.
    van->SetPosition(Vector3(0, 0, -200));
    Node* hub = world.CreateNode("PropsWiring");
    // Adds a separate listener component per call, so one channel can have several independent
    // responses, as kTradeFinished does below. It captures by reference and is for use inside this
    // function only; the functions passed to it must hold their own copies.
    auto listen = [&](const char* channel, std::function<void()> f) {
        auto* l = hub->AddComponent<VoidListener>();
        l->SetGameEvent(Channel<VoidEvent>(world, channel));
        l->Response().AddListener(std::move(f));
    };
    const Ref<Node> chestRef(chest), tradeRef(trade);
    const Ref<BusShop> shop(van->GetComponent<BusShop>());
    // A van visit opens the shop once, when the player first comes in range.
    auto visiting = std::make_shared<bool>(false);
    // The flag is shared by the listener that arms a visit and the one that uses it up, and both
    // outlive this function, hence the shared pointer in place of a local variable.
    listen(kChestOffer, [chestRef] { OpenWindow(chestRef.Get()); });
    listen(vehicles::kChainBroke, [] { RunReport::Increment("chains"); });
    // Counts closed dialogues, not purchases: the close button raises this channel whether or not
    // something was bought.
    listen(kTradeFinished, [] { RunReport::Increment("trades"); });
    // What a run met of the props, at the end of its summary line.
    hub->AddComponent<PropsReport>();
    // Does nothing unless a visit is armed. The flag is cleared before the window opens, so coming
    // into range again after closing it does not reopen the shop until the next arrival.
    listen(kShopInRange, [tradeRef, visiting, shop] {
        BusShop* s = shop.Get();
        if (!*visiting || !s) return;
        *visiting = false;
        OpenWindow(tradeRef.Get());
    });
    listen(kTradeFinished, [shop] {
        if (BusShop* s = shop.Get()) {
            // The door view is optional; the van drives off with or without it.
            if (auto* v = s->GetComponent<BusShopView>()) v->CloseDoor();
            s->StartDrive();
        }
    });
    // On every fifth level the van comes to the road's edge beside the new field.
    listen(channels::kMovingToNextLevel, [shop, visiting, &world] {
        BusShop* s = shop.Get();
        LevelManager* m = Manager(world);
        // A negative kind means no shop at this level. Returning here leaves the visiting flag
        // alone, so a visit the player has not used stays armed.
        if (!s || !m || BusShop::ShopKind(m->Level()) < 0) return;
        Node* sector = m->CurrentSector();
        const Vector3 at = sector ? sector->Position() : Vector3(0);
        s->node().SetRotation(Math::kIdentity);
        // The van is turned straight and put at its starting point before it is told to drive, and
        // the visit is armed last. With the sector at (0, 0, 60) that point is (20, 0, 39);
        // without a sector it is measured from the origin.
        s->Replace(at + Vector3(20.0f, 0, -21.0f));
        s->DriveToPosition();
        *visiting = true;
    });
}

}  // namespace gr::content::props
