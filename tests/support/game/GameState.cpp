// The game's class-wide state joins the base fixture's reset in every test program that links
// the game (this file is linked into each of them whole, so its registration always runs).
#include "support/Fixture.h"

#include "game/ads/Interstitial.h"
#include "game/ads/Rewarded.h"
#include "game/ads/UIBoosterHandler.h"
#include "game/collectables/LootBoxField.h"
#include "game/collectables/UILootBoxView.h"
#include "game/core/DateTimeText.h"
#include "game/core/ObjectPooler.h"
#include "game/core/Singleton.h"
#include "game/inventory/UIPetHandler.h"
#include "game/inventory/UITradeDialogueHandlerV2.h"
#include "game/player/MountHold.h"
#include "game/player/Saw.h"
#include "game/vehicles/Garages.h"
#include "game/world/WorldCommon.h"

namespace gr::test {
namespace {

void ResetGameState() {
    SingletonRegistry::ResetAllForTesting();
    ObjectPooler::ResetForTesting();
    Rewarded::ResetForTesting();
    Interstitial::ResetForTesting();
    UIBoosterCarHandler::ResetForTesting();
    MountHold::ResetForTesting();
    ResetGarageStatics();
    LootBoxField::ResetStatics();
    UITradeSlot::ResetSelectionStatic();
    UIPetSlot::ResetStatics();
    UILootBoxView::ResetForTesting();
    DateTimeText::SetClockForTesting({});
    Saw::SetGrassLeftSource({});
    ResetWorldRandomForTesting();
}

const bool kRegistered = (AddProcessReset(&ResetGameState), true);

}  // namespace
}  // namespace gr::test
