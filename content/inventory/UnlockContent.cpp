// The unlock pop-up and the item analytics: what answers the item channels of the inventory tabs
// and the first-pet window.
#include "content/inventory/InventoryContent.h"

#include "content/effects/EffectsContent.h"
#include "content/pets/PetContent.h"
#include "content/ui_showcase/UIBuilder.h"
#include "content/ui_showcase/UISprites.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/ads/AnaliticEventsHandler.h"
#include "game/core/GameEventListener.h"
#include "game/inventory/InventoryItem.h"
#include "game/inventory/UIItemUnlockedHandler.h"
#include "game/ui/UIFading.h"

#include <functional>

namespace gr::content::inventory {

namespace {

const Color kInk = Colors::FromHex(0x34405A);
const Color kCream = Colors::FromHex(0xFFF8EC);
const Color kOrange = Colors::FromHex(0xFFB52E);
const Color kOrangeDark = Colors::FromHex(0xC88612);
const Color kGreenDark = Colors::FromHex(0x2E9E4A);

DataAssetEvent* Channel(World& w, const char* name) {
    if (auto* e = w.Assets().Find<DataAssetEvent>(name)) return e;
    return w.Assets().Create<DataAssetEvent>(name);
}

void Listen(Node& n, const char* channel, std::function<void(DataAsset*)> f) {
    auto* l = n.AddComponent<DataAssetListener>();
    l->SetGameEvent(Channel(n.GetWorld(), channel));
    // Added to a live node, the listener was enabled before it had its channel.
    if (n.ActiveInHierarchy()) {
        l->SetEnabled(false);
        l->SetEnabled(true);
    }
    l->Response().AddListener([f = std::move(f)](DataAsset* const& a) { f(a); });
}

}  // namespace

Node* AddUnlockPopup(World& world) {
    if (Node* n = world.FindNode("UnlockPopupUI", true)) return n;
    const UISprites& s = GetUISprites(world);
    UIBuilder b{world, s};
    // Over the inventory (22) and the windows, under the save notice.
    Node* canvas = world.Construct("UnlockPopupUI", [](Node& root) {
        root.AddComponent<RectTransform>();
        root.AddComponent<Canvas>()->sortingOrder = 30;
        root.AddComponent<CanvasScaler>()->matchWidthOrHeight = 0;
    });
    // A card in the upper half, under the HUD and above the player: it takes no taps (nothing in it is a raycast target), so play
    // and the screen under it go on while it shows.
    auto* card = b.Rect(canvas, "UnlockPopup", Vector2(0.5f), Vector2(720, 620), Vector2(0, 200));
    Node* popup = &card->node();
    b.Img(b.Rect(popup, "Shadow", Vector2(0.5f), Vector2(760, 660), Vector2(0, -12)), s.shadow, Color(0, 0, 0, 0.35f), true);
    b.Img(b.Fill(popup, "Panel"), s.panel, kCream, true);
    auto* ribbon = b.Rect(popup, "Ribbon", Vector2(0.5f, 1), Vector2(560, 120), Vector2(0, -10));
    b.Img(b.Rect(&ribbon->node(), "Base", Vector2(0.5f), Vector2(560, 120), Vector2(0, -10)), s.panel, kOrangeDark, true);
    b.Img(b.Fill(&ribbon->node(), "Face", Vector2(0, 10), Vector2(0, 0)), s.panel, kOrange, true);
    b.Outlined(b.Label(b.Fill(&ribbon->node(), "Header", Vector2(0, 10), Vector2(0, 0)), "UNLOCKED!", 56, Color::White()), kInk);
    effects::AddRewardBeams(world, popup, Vector2(0.5f), Vector2(600), Vector2(0, 10), Color(1, 0.8f, 0.35f, 0.75f));
    auto* glow = b.Img(b.Rect(popup, "Glow", Vector2(0.5f), Vector2(340), Vector2(0, 10)), s.circle, Color(1, 0.86f, 0.5f, 0.55f));
    (void)glow;
    auto* icon = b.Img(b.Rect(popup, "Icon", Vector2(0.5f), Vector2(260), Vector2(0, 10)), nullptr, Color::White());
    icon->preserveAspect = true;
    auto* closed = b.Img(b.Rect(popup, "LockClosed", Vector2(0.5f), Vector2(150), Vector2(0, 10)), s.lock, Color::White());
    closed->preserveAspect = true;
    auto* open = b.Rect(popup, "LockOpen", Vector2(1, 1), Vector2(90), Vector2(-150, -190));
    b.Img(open, s.circle, kGreenDark);
    b.Img(b.Fill(&open->node(), "Check", Vector2(14), Vector2(14)), s.check, Color::White())->preserveAspect = true;
    auto* title = b.Rect(popup, "Title", Vector2(0.5f, 0), Vector2(600, 100), Vector2(0, 80));
    b.Img(title, s.panelSmall, Colors::FromHex(0x1E2B47, 0.75f), true);
    Text* name = b.Outlined(b.Label(b.Fill(&title->node(), "Name"), "", 50, Color::White()), Colors::FromHex(0x1E2B47));

    auto* fading = popup->AddComponent<UIFading>();
    // It shows over whatever is open and leaves the game's timers and sound alone.
    fading->_isSubWindow = true;
    fading->_isMuteAudio = false;
    fading->_fadeTime = 0.25f;
    auto* handler = popup->AddComponent<UIItemUnlockedHandler>();
    handler->_uiFading = Ref<UIFading>(fading);
    handler->_title = Ref<Node>(&title->node());
    handler->_titleText = Ref<Text>(name);
    handler->_lockClose = Ref<Node>(&closed->node());
    handler->_loclOpen = Ref<Node>(&open->node());
    handler->_icon = Ref<Image>(icon);
    popup->SetActive(false);

    // The listeners stay on the canvas, which stays active while the pop-up is hidden.
    const Ref<UIItemUnlockedHandler> h(handler);
    for (const char* channel : {kSawUnlocked, pets::kPetUnlocked})
        Listen(*canvas, channel, [h](DataAsset* a) {
            if (UIItemUnlockedHandler* u = h.Get()) u->Show(a);
        });
    return canvas;
}

void WireItemAnalytics(World& world) {
    if (world.FindNode("ItemAnalytics", true)) return;
    world.Construct("ItemAnalytics", [&](Node& n) {
        World& w = n.GetWorld();
        using Report = void (AnaliticEventsHandler::*)(const InventoryItem*);
        auto route = [&](const char* channel, Report report) {
            Listen(n, channel, [&w, report](DataAsset* a) {
                if (AnaliticEventsHandler* h = w.FindObjectOfType<AnaliticEventsHandler>()) (h->*report)(dynamic_cast<InventoryItem*>(a));
            });
        };
        // The pets' unlocks (eggs and the first-pet window) are reported by the pets' own wiring.
        route(kOutfitUnlocked, &AnaliticEventsHandler::OnOutfitUnlocked);
        route(kSawUnlocked, &AnaliticEventsHandler::OnSawUnlocked);
        route(kOutfitSelected, &AnaliticEventsHandler::OnOutfitSelected);
        route(kSawSelected, &AnaliticEventsHandler::OnSawSelected);
        route(kPetSelected, &AnaliticEventsHandler::OnPetSelected);
    });
}

}  // namespace gr::content::inventory
