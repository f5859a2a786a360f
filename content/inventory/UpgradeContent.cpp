// The saw and pet upgrade windows, the floating buttons of the play screen that open them, and
// the first-pet window.
#include "content/inventory/InventoryContent.h"

#include "content/game/GameChannels.h"
#include "content/pets/PetContent.h"
#include "game/ads/AnaliticEventsHandler.h"
#include "game/pets/PetHandler.h"
#include "content/ui_showcase/UIBuilder.h"
#include "content/ui_showcase/UIColors.h"
#include "content/ui_showcase/UISprites.h"
#include "engine/ui/Layout.h"
#include "game/core/GameEventListener.h"
#include "game/inventory/UIPetHandler.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "content/ads/AdsUI.h"
#include "game/ads/UIAdCheck.h"
#include "game/core/LevelManager.h"
#include "game/inventory/UIUpgradeWindowView.h"
#include "game/pets/PetInventory.h"
#include "game/ui/UIDialogueHandler.h"

#include <memory>
#include <string>

namespace gr::content::inventory {

namespace {

using namespace palette;
// Shared by both upgrade windows and the first-pet window, so a change here shows on all three.
const RibbonLook kRibbon{.face = kOrange, .base = kOrangeDark, .outline = kInk, .fontSize = 60, .outlineWidth = 3};

// Labels here are outlined in ink unless told otherwise.
struct Builder : UIBuilder {
    // The text goes on the node of `rt` itself, so callers pass a fresh rect for each label. Text
    // that is already ink coloured is drawn with `outline` false, since an ink outline would only
    // thicken it.
    Text* Label(RectTransform* rt, const std::string& text, float size, Color c, bool outline = true) {
        auto* t = rt->node().AddComponent<Text>();
        t->text = text;
        t->fontSize = size;
        t->color = c;
        t->fontStyle = FontStyle::Bold;
        t->alignment = TextAnchor::MiddleCenter;
        if (outline) {
            t->effect = Text::Effect::Outline;
            t->effectColor = kInk;
            t->effectDistance = Vector2(3, -3);
        }
        return t;
    }
};

// One upgrade window; `stats` names its rows (one for the saw, three for the pet).
template <class View>
Node* UpgradeWindow(World& world, Node* canvas, const std::string& name, const std::string& title, const std::vector<std::string>& stats) {
    // Siblings draw in the order they are built, so the backdrop comes first and the panel lies
    // over it. `View` is the saw's or the pet's view class; its fields are set by name below, so
    // both classes must have all of them.
    const UISprites& s = GetUISprites(world);
    Builder b{world, s};
    auto* rt = b.Fill(canvas, name);
    Node* window = &rt->node();
    // A tap on the dimmed play screen beside the window closes it.
    auto* backdrop = b.Fill(window, "Backdrop");
    b.Img(backdrop, nullptr, Color(0.05f, 0.08f, 0.16f, 0.6f), false, true);
    auto* bgButton = backdrop->node().AddComponent<Button>();
    // The backdrop only catches taps; without a transition it keeps its look when pressed.
    bgButton->transition = Selectable::Transition::None;
    auto* group = window->AddComponent<CanvasGroup>();
    auto* dialog = window->AddComponent<UIDialogueHandler>();
    dialog->_canvasGroup = Ref<CanvasGroup>(group);
    auto* opener = window->AddComponent<UpgradeWindowHandler>();
    // The backdrop, the close button and the floating button all go through this handler's
    // UpgradeWindowOpen, which has the window, its background and the fading dialogue to work
    // with. Switching the window node directly would go past it.
    opener->_window = Ref<Node>(window);
    opener->_bgBtn = Ref<Node>(&backdrop->node());
    opener->_fading = Ref<UIDialogueHandler>(dialog);
    bgButton->onClick.AddListener([o = Ref<UpgradeWindowHandler>(opener)] {
        if (UpgradeWindowHandler* h = o.Get()) h->UpgradeWindowOpen(false);
    });
    // The panel grows by one row pitch per stat, so the space between the last row and the button
    // stays the same. One row gives 1110 and three give 1330. With three, the last row ends 985
    // below the top and the highlight starts at 1330 - 235 = 1095, a gap of 110; with one row it
    // is 875 - 765, again 110.
    const float height = 1000 + 110 * static_cast<float>(stats.size());
    auto* panel = b.Rect(window, "Panel", Vector2(0.5f), Vector2(900, height), Vector2(0, 0));
    b.Img(panel, s.panel, kCream, true, true);
    dialog->_rect = Ref<RectTransform>(panel);
    Node* p = &panel->node();
    b.Ribbon(p, title, 30, 620, kRibbon);
    auto* view = window->AddComponent<View>();
    // The item, its name and level.
    b.Img(b.Rect(p, "Glow", Vector2(0.5f, 1), Vector2(340), Vector2(0, -240)), s.circle, Color(1, 0.9f, 0.55f, 0.7f));
    auto* image = b.Img(b.Rect(p, "Item", Vector2(0.5f, 1), Vector2(260), Vector2(0, -240)), nullptr, Color::White());
    image->preserveAspect = true;
    auto* itemName = b.Label(b.Rect(p, "Name", Vector2(0.5f, 1), Vector2(800, 70), Vector2(0, -480)), "", 52, Color::White());
    auto* level = b.Label(b.Rect(p, "Level", Vector2(0.5f, 1), Vector2(400, 56), Vector2(0, -550)), "Level 1", 40, kInk, false);
    auto* barBack = b.Rect(p, "Bar", Vector2(0.5f, 1), Vector2(700, 46), Vector2(0, -620));
    b.Img(barBack, s.panelSmall, Colors::FromHex(0x1E2B47, 0.25f), true);
    // The inset of 6 on each side leaves a 688 by 34 bar inside the 700 by 46 frame.
    auto* bar = b.Img(b.Fill(&barBack->node(), "Fill", Vector2(6), Vector2(6)), s.panelSmall, kGreen);
    // A filled image shows part of itself by its fill amount, so the level's progress needs no
    // change to the rect.
    bar->type = Image::Type::Filled;
    bar->fillMethod = Image::FillMethod::Horizontal;
    view->_itemImage = Ref<Image>(image);
    view->_itemName = Ref<Text>(itemName);
    view->_itemLevelLbl = Ref<Text>(level);
    view->_levelBar = Ref<Image>(bar);
    // The stats: name, current value, arrow, next value.
    for (std::size_t i = 0; i < stats.size(); ++i) {
        // Rows are 110 apart and 90 high, which leaves 20 between them: the centres lie 720, 830
        // and 940 below the panel's top.
        auto* row = b.Rect(p, "Stat" + stats[i], Vector2(0.5f, 1), Vector2(780, 90), Vector2(0, -720 - 110.0f * static_cast<float>(i)));
        b.Img(row, s.panelSmall, Colors::FromHex(0x1E2B47, 0.12f), true);
        b.Label(b.Rect(&row->node(), "Name", Vector2(0, 0.5f), Vector2(260, 80), Vector2(150, 0)), stats[i], 40, kInk, false);
        auto* from = b.Label(b.Rect(&row->node(), "From", Vector2(0.5f), Vector2(200, 80), Vector2(40, 0)), "100%", 44, Color::White());
        auto* arrow = b.Label(b.Rect(&row->node(), "Arrow", Vector2(0.5f), Vector2(80, 80), Vector2(170, 0)), ">", 48, kGreenDark, false);
        // The next value is a child of its own layout node because the view takes the two
        // separately: the node in _statToLayout and the text in _statToPercent.
        auto* toLayout = b.Rect(&row->node(), "To", Vector2(0.5f), Vector2(200, 80), Vector2(300, 0));
        auto* to = b.Label(b.Fill(&toLayout->node(), "Value"), "101%", 44, kGreen);
        // These four lists grow together, so one index means the same row in each of them. The
        // order of `stats` decides which index belongs to which stat; reordering the names in
        // AddUpgradeWindows would move the captions but not the values the view writes by index.
        view->_statFromPercent.emplace_back(from);
        view->_statToPercent.emplace_back(to);
        view->_statToLayout.emplace_back(&toLayout->node());
        view->_arrows.emplace_back(&arrow->node());
    }
    // The upgrade button: a price banner with the currency; "MAX" at the top level.
    // Centres from the panel's bottom: the button (160 high) stands 50 above the edge.
    const float buttonY = 130;
    // Built before the button so that it lies behind it. At 560 by 210 around a button of 500 by
    // 160, it shows as a rim 30 wide at the sides and 25 above and below.
    auto* highlight = b.Img(b.Rect(p, "Highlight", Vector2(0.5f, 0), Vector2(560, 210), Vector2(0, buttonY)), s.panel, Color(1, 0.92f, 0.4f, 0.55f), true);
    auto* btnRt = b.Rect(p, "UpgradeButton", Vector2(0.5f, 0), Vector2(500, 160), Vector2(0, buttonY));
    // The close button further down carries the same tag and is built later, which keeps the
    // upgrade ahead of it in the node order.
    btnRt->node().tag = "AutopilotChoice";
    auto* face = b.Img(btnRt, s.panel, kGreen, true, true);
    b.Label(b.Rect(&btnRt->node(), "Caption", Vector2(0.5f, 1), Vector2(480, 60), Vector2(0, -42)), "UPGRADE", 46, Color::White());
    auto* banner = b.Rect(&btnRt->node(), "Banner", Vector2(0.5f, 0), Vector2(300, 70), Vector2(0, 46));
    auto* bannerImg = b.Img(banner, s.panelSmall, Colors::FromHex(0x1E2B47, 0.45f), true);
    auto* currency = b.Img(b.Rect(&banner->node(), "Currency", Vector2(0, 0.5f), Vector2(60), Vector2(40, 0)), s.coin, Color::White());
    currency->preserveAspect = true;
    auto* amount = b.Label(b.Fill(&banner->node(), "Amount", Vector2(70, 0), Vector2(10, 0)), "0", 42, Color::White());
    auto* button = btnRt->node().AddComponent<Button>();
    button->targetGraphic = face;
    // The window's name also picks the label of the advertisement check: any name other than
    // "SawUpgrade" counts as the pet's. Renaming the saw window would change this label too, and
    // the preview scene looks the window up by that name.
    UIAdCheck* adCheck = ads::AddAdCheck(world, btnRt->node(), name == "SawUpgrade" ? "saw_upgrade" : "pet_upgrade");
    // Same size and place as the upgrade button, so one can stand in for the other. It starts
    // switched off, and the view holds both nodes.
    auto* inactive = b.Rect(p, "MaxLevel", Vector2(0.5f, 0), Vector2(500, 160), Vector2(0, buttonY));
    b.Img(inactive, s.panel, kGrey, true);
    b.Label(b.Fill(&inactive->node(), "Label"), "MAX LEVEL", 50, Color::White());
    inactive->node().SetActive(false);
    view->_upgradeBtn = Ref<Button>(button);
    view->_inactiveUpgradeBtn = Ref<Node>(&inactive->node());
    view->_upgradeImage = Ref<Image>(face);
    view->_currencyImage = Ref<Image>(currency);
    view->_currencyBannerImage = Ref<Image>(bannerImg);
    view->_currencyAmount = Ref<Text>(amount);
    view->_btnHighlight = Ref<Node>(&highlight->node());
    view->_adCheck = Ref<UIAdCheck>(adCheck);
    // Only the position in the list ties a sprite to a currency, so the order must stay the same
    // here and in PetSlotTemplate. The inactive list repeats the same sprites; a button that can't
    // be used differs by its colours, not by its icon.
    for (Sprite* c : {s.gem, s.star, s.coin, s.carrot}) {
        view->_currencySprites.emplace_back(c);
        view->_inactiveCurrencySprites.emplace_back(c);
    }
    // Three face colours for the button, then two strengths of one navy for the price banner. In
    // spite of its name, _bannerSprites holds colours.
    view->_backgrounds = {kPurple, kGreen, kGrey};
    view->_bannerSprites = {Colors::FromHex(0x1E2B47, 0.45f), Colors::FromHex(0x1E2B47, 0.25f)};
    // Keys are time and scale: the button swells to 1.15 at a quarter of the time, dips to 0.95 at
    // 0.6 and comes back to 1. First and last key are both 1, so a finished pulse leaves the
    // button at its own size.
    view->_btnScaleCurve = Curve(std::vector<CurveKey>{{0.0f, 1.0f}, {0.25f, 1.15f}, {0.6f, 0.95f}, {1.0f, 1.0f}});
    // Both windows end up with the one shared event: whichever is built first creates it if nobody
    // has, and the other finds it.
    if (auto* e = world.Assets().Find<VoidEvent>(kItemUpgraded)) view->_onItemUpgraded = Ref<VoidEvent>(e);
    else view->_onItemUpgraded = Ref<VoidEvent>(world.Assets().Create<VoidEvent>(kItemUpgraded));
    // The centre lies 20 in and 10 down from the panel's corner, so the 110 square button sticks
    // out 35 to the right and 45 above.
    auto* close = b.Rect(p, "CloseButton", Vector2(1, 1), Vector2(110, 110), Vector2(-20, -10));
    b.Img(close, s.panel, kRedDark, true, true);
    // The face stops 10 short of the bottom, and the darker image behind shows there as the
    // button's thick edge.
    auto* closeFace = b.Img(b.Fill(&close->node(), "Face", Vector2(0, 10), Vector2(0, 0)), s.panel, kRed, true);
    b.Label(b.Fill(&closeFace->node(), "X"), "X", 50, Color::White());
    auto* closeButton = close->node().AddComponent<Button>();
    closeButton->targetGraphic = closeFace;
    // The autopilot's second choice after the upgrade: the background's centre lies under the
    // panel, so a tap there would reach no button.
    close->node().tag = "AutopilotChoice";
    closeButton->onClick.AddListener([o = Ref<UpgradeWindowHandler>(opener)] {
        if (UpgradeWindowHandler* h = o.Get()) h->UpgradeWindowOpen(false);
    });
    // Switched off last, when every component and reference is in place; the window waits for
    // UpgradeWindowOpen(true).
    window->SetActive(false);
    return window;
}

// A round floating button with an icon and a caption.
Button* FloatingButton(Builder& b, Node* parent, const char* name, Sprite* icon, const char* caption, Vector2 pos, Image** iconOut) {
    // `pos` is measured from the middle of the parent's right edge, so a negative x moves the
    // button into the screen.
    auto* rt = b.Rect(parent, name, Vector2(1, 0.5f), Vector2(150, 150), pos);
    b.Img(rt, b.s.panel, kOrangeDark, true, true);
    auto* face = b.Img(b.Fill(&rt->node(), "Face", Vector2(0, 10), Vector2(0, 0)), b.s.panel, kOrange, true);
    auto* img = b.Img(b.Rect(&face->node(), "Icon", Vector2(0.5f), Vector2(96), Vector2(0, 10)), icon, Color::White());
    img->preserveAspect = true;
    b.Label(b.Rect(&face->node(), "Label", Vector2(0.5f, 0), Vector2(150, 40), Vector2(0, 18)), caption, 28, Color::White());
    // The green badge and its plus sign hang on the button's root and are built after the face, so
    // they draw over its corner.
    b.Img(b.Rect(&rt->node(), "Up", Vector2(1, 1), Vector2(54), Vector2(-8, -8)), b.s.circle, kGreen);
    b.Label(b.Rect(&rt->node(), "Arrow", Vector2(1, 1), Vector2(54), Vector2(-8, -8)), "+", 40, Color::White(), false);
    auto* button = rt->node().AddComponent<Button>();
    button->targetGraphic = face;
    // Hands the icon back so that the caller can give it to the handler that changes it; null is
    // accepted when the icon stays fixed.
    if (iconOut) *iconOut = img;
    return button;
}

// Keeps the floating buttons current: the pet button only while a pet is owned, the saw button
// sliding down out of its way then.
class UpgradeButtonsState : public Component {
public:
    Ref<UISawUpgradeBtnHandler> _saw;
    Ref<UIPetUpgradeBtn> _pet;
    void Update() override {
        // Looked up anew each frame, so a manager that appears later is picked up. During shutdown
        // the lookup is skipped, and a missing manager or inventory reads as no pet.
        LevelManager* m = LevelManager::IsShuttingDown() ? nullptr : GetWorld().FindObjectOfType<LevelManager>(true);
        PetInventory* pets = m ? m->PetInventory.Get() : nullptr;
        const bool hasPet = pets && pets->CurrentItem();
        if (UISawUpgradeBtnHandler* s = _saw.Get()) {
            // EnableBtn is called once, on the first update that finds the handler.
            if (!_sawShown) {
                s->EnableBtn();
                _sawShown = true;
            }
            // Acts on a change only, except on the first update. Without `_started` a player with
            // no pet would never get the first call, since `_hadPet` starts false and equals
            // `hasPet`.
            if (hasPet != _hadPet || !_started) s->MoveOverBtn(hasPet);
            ++_frames;
            // The icon is refreshed on every 30th update, about twice a second at 60 frames, and
            // not on each one.
            if (_frames % 30 == 0) s->UpdateImage();
        }
        if (UIPetUpgradeBtn* p = _pet.Get(); p && (hasPet != _hadPet || !_started)) p->EnableBtn(hasPet);
        // Stored only after both handlers have compared against the old value; set any earlier,
        // the pet button would miss the change.
        _hadPet = hasPet;
        _started = true;
    }

private:
    bool _sawShown = false, _hadPet = false, _started = false;
    int _frames = 0;
};

}  // namespace

void AddUpgradeWindows(World& world) {
    // The windows live on the inventory's canvas, which is built here when AddInventory has not
    // run yet. Nothing checks for windows already present, so call this once for each world.
    Node* canvas = world.FindNode("InventoryUI", true);
    if (!canvas) canvas = AddInventory(world);
    const UISprites& s = GetUISprites(world);
    Builder b{world, s};
    // The floating buttons at the right edge above the middle, clear of the joystick's finger and
    // of the sound toggle; built before the windows so that the windows draw over them.
    Node* playButtons = world.FindNode(kPlayButtonsCanvas, true);
    // A rect without size at the middle of the right edge, so the buttons' own right-edge anchors
    // fall on the same point. If the play screen's canvas is not there yet, the buttons go on the
    // inventory's canvas.
    auto* holder = b.Rect(playButtons ? playButtons : canvas, "UpgradeButtons", Vector2(1, 0.5f), Vector2(0, 0), Vector2(0, 0));
    Image* sawIcon = nullptr;
    Image* petIcon = nullptr;
    // The pet button's centre is 180 above the saw's; with both 150 high that leaves 30 between
    // them.
    Button* petButton = FloatingButton(b, &holder->node(), "PetUpgradeButton", s.paw, "PET", Vector2(-100, 340), &petIcon);
    // The name is a shared constant because the preview scene finds the button by it.
    Button* sawButton = FloatingButton(b, &holder->node(), kSawUpgradeButton, s.saw, "SAW", Vector2(-100, 160), &sawIcon);
    Node* sawWindow = UpgradeWindow<UISawUpgradeWindowView>(world, canvas, "SawUpgrade", "SAW UPGRADE", {"WIDTH"});
    Node* petWindow = UpgradeWindow<UIPetUpgradeWindowView>(world, canvas, "PetUpgrade", "PET UPGRADE", {"RADIUS", "POWER", "ENERGY"});
    auto* sawHandler = sawButton->node().AddComponent<UISawUpgradeBtnHandler>();
    sawHandler->_activeBtn = Ref<Node>(&sawButton->node());
    sawHandler->_petUpgradeBtn = Ref<Node>(&petButton->node());
    sawHandler->_imageActiveBtn = Ref<Image>(sawIcon);
    // The pet's handler and the state component sit on the holder, which stays active. The pet
    // button itself is switched off while no pet is owned, so it can't be the node that waits to
    // switch itself on.
    auto* petHandler = holder->node().AddComponent<UIPetUpgradeBtn>();
    petHandler->_activeBtn = Ref<Node>(&petButton->node());
    petHandler->_image = Ref<Image>(petIcon);
    auto* state = holder->node().AddComponent<UpgradeButtonsState>();
    state->_saw = Ref<UISawUpgradeBtnHandler>(sawHandler);
    state->_pet = Ref<UIPetUpgradeBtn>(petHandler);
    // Each button opens its own window, through the handler that UpgradeWindow put on the window's
    // node.
    for (auto [button, window] : {std::pair{sawButton, sawWindow}, std::pair{petButton, petWindow}})
        button->onClick.AddListener([o = Ref<UpgradeWindowHandler>(window->GetComponent<UpgradeWindowHandler>())] {
            if (UpgradeWindowHandler* h = o.Get()) h->UpgradeWindowOpen(true);
        });
    // Hidden from the start; the first update of UpgradeButtonsState then sets it by whether a pet
    // is owned.
    petButton->node().SetActive(false);
}

namespace {

// One offer of the first-pet window: a card by rarity with the pet's icon and name, and a pill
// that reads FREE, the price, or FREE with the advertisement icon.
Ref<Template> PetSlotTemplate(World& world) {
    // The template is kept as an asset under its name, so later calls reuse it.
    if (Template* t = world.Assets().Find<Template>("PetShopSlot")) return Ref<Template>(t);
    auto* t = world.Assets().Create<Template>("PetShopSlot");
    // Runs once for each slot made from the template, possibly long after PetSlotTemplate has
    // returned. It therefore captures nothing and takes the world from the root node.
    t->build = [](Node& root) {
        World& w = root.GetWorld();
        const UISprites& s = GetUISprites(w);
        Builder b{w, s};
        auto* rt = root.AddComponent<RectTransform>();
        rt->Anchor(Vector2(0.5f), Vector2(270, 420));
        auto* le = root.AddComponent<LayoutElement>();
        // The row doesn't stretch its children, so the card's size is given to the layout as well
        // as to the rect; the two must be changed together.
        le->preferredWidth = 270;
        le->preferredHeight = 420;
        auto* slot = root.AddComponent<UIPetSlot>();
        // Reaches 10 beyond the card on each side and is built first, so only a rim can show. Its
        // alpha is 0, so nothing is seen until the slot colours it.
        auto* stroke = b.Img(b.Fill(&root, "Stroke", Vector2(-10), Vector2(-10)), s.panel, Color(1, 1, 1, 0), true);
        auto* card = b.Img(b.Fill(&root, "Card"), s.panel, Colors::FromHex(0x4AA8FF), true, true);
        // The 130 left free at the bottom holds the buy button, whose top edge is at 66 + 48 =
        // 114.
        b.Img(b.Fill(&card->node(), "Inner", Vector2(12, 130), Vector2(12, 12)), s.panel, Color(1, 1, 1, 0.85f), true);
        auto* icon = b.Img(b.Rect(&card->node(), "Icon", Vector2(0.5f, 1), Vector2(170), Vector2(0, -110)), s.paw, Color::White());
        icon->preserveAspect = true;
        auto* name = b.Label(b.Rect(&card->node(), "Name", Vector2(0.5f, 0), Vector2(250, 50), Vector2(0, 160)), "", 34, kInk, false);
        auto* buyRt = b.Rect(&card->node(), "Buy", Vector2(0.5f, 0), Vector2(230, 96), Vector2(0, 66));
        buyRt->node().tag = "AutopilotChoice";
        auto* buyFace = b.Img(buyRt, s.panel, kGreen, true, true);
        auto* buy = buyRt->node().AddComponent<Button>();
        buy->targetGraphic = buyFace;
        // Free, Rewarded and Paid fill the same button, so only one may be active at a time. The
        // slot starts on Free and holds all three nodes to switch between them.
        auto* free = b.Fill(&buyRt->node(), "Free");
        b.Label(free, "FREE", 44, Color::White());
        auto* rewarded = b.Fill(&buyRt->node(), "Rewarded");
        b.Img(b.Rect(&rewarded->node(), "Ad", Vector2(0, 0.5f), Vector2(60), Vector2(44, 0)), s.gem, Color::White())->preserveAspect = true;
        b.Label(b.Fill(&rewarded->node(), "Label", Vector2(70, 0), Vector2(8, 0)), "FREE", 40, Color::White());
        rewarded->node().SetActive(false);
        auto* paid = b.Fill(&buyRt->node(), "Paid");
        auto* currency = b.Img(b.Rect(&paid->node(), "Currency", Vector2(0, 0.5f), Vector2(60), Vector2(44, 0)), s.coin, Color::White());
        currency->preserveAspect = true;
        auto* price = b.Label(b.Fill(&paid->node(), "Price", Vector2(70, 0), Vector2(8, 0)), "0", 42, Color::White());
        paid->node().SetActive(false);
        auto* check = b.Img(b.Rect(&card->node(), "Check", Vector2(1, 1), Vector2(80), Vector2(-40, -40)), s.check, kGreen);
        check->node().SetActive(false);
        auto* lock = b.Rect(&card->node(), "Lock", Vector2(0.5f), Vector2(120), Vector2(0, 40));
        b.Img(lock, s.lock, Color::White())->preserveAspect = true;
        auto* lockLabel = b.Label(b.Rect(&lock->node(), "Level", Vector2(0.5f, 0), Vector2(120, 50), Vector2(0, -20)), "", 36, Color::White());
        lock->node().SetActive(false);
        slot->_image = Ref<Image>(card);
        // Colours in spite of the name, looked up by position. The first is the blue the card is
        // built with.
        slot->_rarityLevelSprites = {Colors::FromHex(0x4AA8FF), Colors::FromHex(0x7B6CFF), Colors::FromHex(0xD35CFF), Colors::FromHex(0xFFB52E)};
        slot->_petIcon = Ref<Image>(icon);
        slot->_stroke = Ref<Image>(stroke);
        slot->_buyBtn = Ref<Button>(buy);
        slot->_checkIcon = Ref<Node>(&check->node());
        slot->_freePrice = Ref<Node>(&free->node());
        slot->_rewardedPrice = Ref<Node>(&rewarded->node());
        slot->_paidPrice = Ref<Node>(&paid->node());
        slot->_paidLabel = Ref<Text>(price);
        slot->_paidCurrency = Ref<Image>(currency);
        for (Sprite* c : {s.gem, s.star, s.coin, s.carrot}) slot->_currencySprites.emplace_back(c);
        slot->_adCheck = Ref<UIAdCheck>(ads::AddAdCheck(w, buyRt->node(), "pet_buy"));
        slot->_lockObj = Ref<Node>(&lock->node());
        slot->_lockLabel = Ref<Text>(lockLabel);
        // The name follows the pet.
        struct SlotName : Component {
            Ref<UIPetSlot> slot;
            Ref<Text> label;
            // The pet isn't known while the template is being built, so the name is read when the
            // component starts. It is read just once: the slot must have its pet by then, or the
            // label stays empty.
            void Start() override {
                UIPetSlot* s2 = slot.Get();
                if (Text* l = label.Get(); l && s2 && s2->Pet.Get()) l->text = s2->Pet->Name;
            }
        };
        auto* sn = root.AddComponent<SlotName>();
        sn->slot = Ref<UIPetSlot>(slot);
        sn->label = Ref<Text>(name);
        buy->onClick.AddListener([sr = Ref<UIPetSlot>(slot)] {
            if (UIPetSlot* x = sr.Get()) x->OnBuy();
        });
        // The whole card is a second button that selects the pet. The buy button is a child drawn
        // above it and handles its own taps.
        auto* select = card->node().AddComponent<Button>();
        select->targetGraphic = card;
        select->onClick.AddListener([sr = Ref<UIPetSlot>(slot)] {
            if (UIPetSlot* x = sr.Get()) x->OnSelect();
        });
    };
    return Ref<Template>(t);
}

}  // namespace

void AddPetShop(World& world) {
    Node* canvas = world.FindNode("InventoryUI", true);
    if (!canvas) canvas = AddInventory(world);
    const UISprites& s = GetUISprites(world);
    Builder b{world, s};
    Node* window = b.Window(canvas, "PetShop");
    // Used without a null check, so b.Window has to supply the dialogue handler.
    auto* dialog = window->GetComponent<UIDialogueHandler>();
    auto* panel = b.Rect(window, "Panel", Vector2(0.5f), Vector2(980, 900), Vector2(0, 0));
    b.Img(panel, s.panel, kCream, true, true);
    dialog->_rect = Ref<RectTransform>(panel);
    Node* p = &panel->node();
    // Close first among the untagged buttons: a player who takes no pet leaves.
    auto* close = b.Rect(p, "CloseButton", Vector2(1, 1), Vector2(110, 110), Vector2(-20, -10));
    b.Img(close, s.panel, kRedDark, true, true);
    auto* closeFace = b.Img(b.Fill(&close->node(), "Face", Vector2(0, 10), Vector2(0, 0)), s.panel, kRed, true);
    b.Label(b.Fill(&closeFace->node(), "X"), "X", 50, Color::White());
    auto* closeButton = close->node().AddComponent<Button>();
    closeButton->targetGraphic = closeFace;
    b.Ribbon(p, "PICK A PET", 30, 660, kRibbon);
    b.Label(b.Rect(p, "Hint", Vector2(0.5f, 1), Vector2(860, 70), Vector2(0, -170)), "A friend to help you mow!", 42, kInk, false);
    // The offers have a node of their own inside the panel, so the toggle can switch them apart
    // from the window.
    auto* content = b.Fill(p, "Content");
    auto* contentGroup = content->node().AddComponent<CanvasGroup>();
    auto* grid = b.Rect(&content->node(), "Grid", Vector2(0.5f, 0), Vector2(920, 480), Vector2(0, 330));
    auto* row = grid->node().AddComponent<HorizontalLayoutGroup>();
    // Three cards take 3 * 270 + 2 * 24 = 858 of the grid's 920; a fourth would need 1152 and not
    // fit.
    row->spacing = 24;
    row->childAlignment = TextAnchor::MiddleCenter;
    row->childForceExpandWidth = false;
    row->childForceExpandHeight = false;
    auto* shop = content->node().AddComponent<UIPetHandler>();
    shop->Content = Ref<CanvasGroup>(contentGroup);
    shop->_slotPrefab = PetSlotTemplate(world);
    shop->_grid = Ref<RectTransform>(grid);
    auto channel = [&](const char* name) {
        auto* e = world.Assets().Find<DataAssetEvent>(name);
        return Ref<DataAssetEvent>(e ? e : world.Assets().Create<DataAssetEvent>(name));
    };
    // A pet chosen here is unlocked like one from an egg (the same channel, the same pop-up and
    // analytics), and is also reported as the first pet.
    shop->_petUnlocked = channel(pets::kPetUnlocked);
    shop->_petFirstSelected = channel(kPetFirstSelected);
    auto* toggle = window->AddComponent<UIPetToggle>();
    // The toggle works on the content, not on the whole window, so opening takes two steps:
    // EnableWindow for the content, then OpenWindow for the window.
    toggle->_window = Ref<Node>(&content->node());
    const Ref<Node> self(window);
    closeButton->onClick.AddListener([self] { CloseWindow(self.Get()); });
    // Once a pet is chosen the window closes a moment later.
    struct CloseLater : Component {
        Ref<Node> window;
        // Seconds until the window closes; a negative value means that no close is pending.
        float left = -1;
        void Update() override {
            // Zero is not idle: a delay of 0 closes the window on the next update. `left` goes
            // back to -1 before CloseWindow is called, so each choice closes it once.
            if (left < 0) return;
            left -= Time::DeltaTime();
            if (left <= 0) {
                left = -1;
                CloseWindow(window.Get());
            }
        }
    };
    // The timer and the listeners sit on the canvas, not on the window, so they don't depend on
    // the window being active.
    auto* later = canvas->AddComponent<CloseLater>();
    later->window = self;
    auto* chosen = canvas->AddComponent<DataAssetListener>();
    chosen->ListenTo(shop->_petFirstSelected.Get());
    // The delay is copied while building; a later change of _disableDelay has no effect here.
    // Another choice before the time is up starts the count again.
    chosen->Response().AddListener([l = Ref<CloseLater>(later), delay = shop->_disableDelay](DataAsset*) {
        if (CloseLater* c = l.Get()) c->left = delay;
    });
    auto* firstReport = canvas->AddComponent<DataAssetListener>();
    firstReport->ListenTo(shop->_petFirstSelected.Get());
    firstReport->Response().AddListener([&world](DataAsset* item) {
        if (AnaliticEventsHandler* a = world.FindObjectOfType<AnaliticEventsHandler>()) a->OnPetFirstUnlocked(dynamic_cast<InventoryItem*>(item));
    });
    // The first egg to break while no pet is owned opens the window: the player picks the pet.
    auto offer = [self, t = Ref<UIPetToggle>(toggle)](int level) {
        Node* w = self.Get();
        UIPetToggle* tg = t.Get();
        // An open window is left alone, so an egg and a finished field can't open it twice.
        if (!w || !tg || w->ActiveSelf()) return;
        bool any = false;
        // Asks whether at least one of the kinds 4 to 6 has a pet to offer at this level, and
        // stops asking at the first that does. With none the window stays shut rather than opening
        // empty.
        for (int kind = 4; kind <= 6; ++kind) any = any || UIPetHandler::ChoosePet(kind, UIPetHandler::Holder(), {}, level);
        if (!any) return;
        // EnableWindow can refuse by returning false, and the window then stays closed. It comes
        // first so that the content is ready before the window shows.
        if (tg->EnableWindow()) OpenWindow(w);
    };
    // The hook is set only on a handler that already exists, inactive ones included, so the pets
    // must be built before this call.
    PetHandler* petHandler = world.FindObjectOfType<PetHandler>(true);
    if (petHandler)
        petHandler->_chooseFirstPet = [offer](PetHandler&) {
            LevelManager* m = LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance();
            // With no level manager the offer is made as for level 1.
            offer(m ? m->Level() : 1);
        };
    // A player who closed it without a pet is offered it again after each field of the run.
    auto* fields = canvas->AddComponent<IntListener>();
    // The lambda is called on the spot to find or create the event, so its references to locals
    // don't outlive this statement.
    fields->ListenTo([&] {
        auto* e = world.Assets().Find<IntEvent>(channels::kFieldCompleted);
        return e ? e : world.Assets().Create<IntEvent>(channels::kFieldCompleted);
    }());
    fields->Response().AddListener([offer, h = Ref<PetHandler>(petHandler)](int level) {
        // The pets are chosen for the field that comes next: finishing field 3 offers those of
        // level 4. Nothing is offered while IsEggOpen is false or when no pet handler was found
        // above.
        if (PetHandler* p = h.Get(); p && p->IsEggOpen()) offer(level + 1);
    });
    // Both levels start switched off, the content as well as the window; `offer` turns them on in
    // the same order.
    content->node().SetActive(false);
    window->SetActive(false);
}

}  // namespace gr::content::inventory
