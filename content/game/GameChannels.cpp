/*
 * Creates the game's event channels as named assets in a world and hands them to the level manager
 * as one bundle of references. LoadGameChannels has to run first, because LevelManagerChannels
 * only looks channels up and creates none. Both go through the asset store by event type and name,
 * so the two lists must agree on each channel's type.
 */
#include "content/game/GameChannels.h"

#include "engine/scene/World.h"

namespace gr::content {
namespace {
// An asset already found under the name is left in place, so references taken before a second call
// still lead to the channel in use.
template <class E>
void Ensure(World& world, const char* name) {
    if (!world.Assets().Find<E>(name)) world.Assets().Create<E>(name);
}
// Gives an empty reference, with no error logged, when the channel has not been created yet.
template <class E>
Ref<E> Get(World& world, const char* name) {
    return Ref<E>(world.Assets().Find<E>(name));
}
}  // namespace

void LoadGameChannels(World& world) {
    using namespace channels;
    for (const char* n : {kFieldCompleted, kStarCollect, kMoneyCollect, kVegetableCollect, kRewardedOffering, kNotEnoughMoneyAmount})
        Ensure<IntEvent>(world, n);
    for (const char* n : {kRateUs, kRemoveAds, kEnergyFull, kEnergyEmpty, kEnergyHalf, kEnergyAlmostEmpty, kMovingToNextLevel,
                          kDifferentVersion, kAutoSave})
        Ensure<VoidEvent>(world, n);
    Ensure<ActionEvent>(world, kNotEnoughMoney);
    Ensure<Vector3Event>(world, kCrossroadReplace);
}

// A new channel needs a line here as well as in LoadGameChannels.
LevelManager::Channels LevelManagerChannels(World& world) {
    using namespace channels;
    LevelManager::Channels c;
    c.fieldCompleted = Get<IntEvent>(world, kFieldCompleted);
    c.starCollect = Get<IntEvent>(world, kStarCollect);
    c.moneyCollect = Get<IntEvent>(world, kMoneyCollect);
    c.vegetableCollect = Get<IntEvent>(world, kVegetableCollect);
    c.rewardedOffering = Get<IntEvent>(world, kRewardedOffering);
    c.rateUs = Get<VoidEvent>(world, kRateUs);
    c.removeAds = Get<VoidEvent>(world, kRemoveAds);
    c.onEnergyFull = Get<VoidEvent>(world, kEnergyFull);
    c.onEnergyEmpty = Get<VoidEvent>(world, kEnergyEmpty);
    c.onEnergyHalf = Get<VoidEvent>(world, kEnergyHalf);
    c.onEnergyAlmostEmpty = Get<VoidEvent>(world, kEnergyAlmostEmpty);
    c.movingToNextLevel = Get<VoidEvent>(world, kMovingToNextLevel);
    c.differentVersionEvent = Get<VoidEvent>(world, kDifferentVersion);
    c.autoSaveEvent = Get<VoidEvent>(world, kAutoSave);
    c.notEnoughMoney = Get<ActionEvent>(world, kNotEnoughMoney);
    c.notEnoughMoneyAmount = Get<IntEvent>(world, kNotEnoughMoneyAmount);
    c.crossroadReplace = Get<Vector3Event>(world, kCrossroadReplace);
    return c;
}

}  // namespace gr::content
