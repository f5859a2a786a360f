// The unlock pop-up and the item analytics: what answers the item channels of the inventory tabs
// and the first-pet window.
#include "content/inventory/InventoryContent.h"

#include "content/pets/PetContent.h"
#include "content/ui_showcase/UnlockCard.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "game/ads/AnaliticEventsHandler.h"
#include "game/core/GameEventListener.h"
#include "game/inventory/InventoryItem.h"
#include "game/inventory/UIItemUnlockedHandler.h"

#include <functional>

namespace gr::content::inventory {

namespace {

const Color kOrange = Colors::FromHex(0xFFB52E);
const Color kOrangeDark = Colors::FromHex(0xC88612);
const UnlockCardLook kCard{.canvasName = "UnlockPopupUI", .cardName = "UnlockPopup", .size = Vector2(720, 620), .y = 200,
                           .header = "UNLOCKED!", .ribbonWidth = 560, .ribbonFace = kOrange, .ribbonBase = kOrangeDark,
                           .pictureY = 10, .beams = 600, .glow = 340, .lock = 150, .checkAt = Vector2(-150, -190),
                           .titleSize = Vector2(600, 100), .titleY = 80, .titleName = "Name", .title = "", .titleFontSize = 50};

// Finds or creates the asset under its name, so the side that raises an event and the side that
// listens may be built in either order and still meet on one channel.
DataAssetEvent* Channel(World& w, const char* name) {
    if (auto* e = w.Assets().Find<DataAssetEvent>(name)) return e;
    return w.Assets().Create<DataAssetEvent>(name);
}

// Adds a new listener component on every call, so one node can listen to several channels, one
// component for each. The callback is moved into the listener and may run long after this returns,
// so it must not hold references to the caller's locals.
void Listen(Node& n, const char* channel, std::function<void(DataAsset*)> f) {
    auto* l = n.AddComponent<DataAssetListener>();
    l->ListenTo(Channel(n.GetWorld(), channel));
    l->Response().AddListener([f = std::move(f)](DataAsset* const& a) { f(a); });
}

}  // namespace

// Answers saws and pets only; a bought outfit has no pop-up. An existing canvas of this name is
// returned as it is, so a second call adds no second set of listeners.
Node* AddUnlockPopup(World& world) {
    if (Node* n = world.FindNode("UnlockPopupUI", true)) return n;
    // The item's icon, given by Show, comes up as the lock opens.
    Image* icon = nullptr;
    // The callback fills the local `icon` by reference, and the handler takes that value below, so
    // the callback has to run before BuildUnlockCard returns.
    const UnlockCard card = BuildUnlockCard(world, kCard, [&](UIBuilder& b, Node& popup) {
        icon = b.Img(b.Rect(&popup, "Icon", Vector2(0.5f), Vector2(260), Vector2(0, 10)), nullptr, Color::White());
        icon->preserveAspect = true;
    });
    Node* canvas = card.canvas;
    auto* handler = card.AddHandler<UIItemUnlockedHandler>();
    handler->_titleText = Ref<Text>(card.titleText);
    handler->_icon = Ref<Image>(icon);
    card.popup->SetActive(false);

    // The listeners stay on the canvas, which stays active while the pop-up is hidden.
    const Ref<UIItemUnlockedHandler> h(handler);
    for (const char* channel : {kSawUnlocked, pets::kPetUnlocked})
        Listen(*canvas, channel, [h](DataAsset* a) {
            // The handler is reached through its Ref at each event, and the event is dropped when
            // the Ref yields null.
            if (UIItemUnlockedHandler* u = h.Get()) u->Show(a);
        });
    return canvas;
}

void WireItemAnalytics(World& world) {
    // The node's name marks the wiring as done; without this check a second call would report each
    // event twice.
    if (world.FindNode("ItemAnalytics", true)) return;
    world.Construct("ItemAnalytics", [&](Node& n) {
        World& w = n.GetWorld();
        using Report = void (AnaliticEventsHandler::*)(const InventoryItem*);
        auto route = [&](const char* channel, Report report) {
            Listen(n, channel, [&w, report](DataAsset* a) {
                // The analytics handler is looked up when the event comes, so it may be created
                // after this wiring; with none in the world nothing is reported. An asset that is
                // not an InventoryItem reaches the report method as null.
                if (AnaliticEventsHandler* h = w.FindObjectOfType<AnaliticEventsHandler>()) (h->*report)(dynamic_cast<InventoryItem*>(a));
            });
        };
        // The pets' unlocks (eggs and the first-pet window) are reported by the pets' own wiring.
        route(kOutfitUnlocked, &AnaliticEventsHandler::OnOutfitUnlocked);
        route(kSawUnlocked, &AnaliticEventsHandler::OnSawUnlocked);
        route(kOutfitSelected, &AnaliticEventsHandler::OnOutfitSelected);
        route(kSawSelected, &AnaliticEventsHandler::OnSawSelected);
        // The choice on the first-pet window travels on kPetFirstSelected, which AddPetShop
        // reports itself.
        route(kPetSelected, &AnaliticEventsHandler::OnPetSelected);
    });
}

}  // namespace gr::content::inventory
