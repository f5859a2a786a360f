// A closed ad, interstitial or rewarded, is one plain notification for the game (its sound).
#include "AdsFixture.h"

#include "game/ads/AdClosedRelay.h"

namespace gr::test {
namespace {

// The test emits straight into the service's event lists, so no ad has to be loaded or shown
// first.
TEST_F(AdsTest, EveryClosedAdIsOneNotificationWhileTheRelayIsOn) {
    auto* closed = world.Assets().Create<VoidEvent>("AdClosed");
    Recorder<Void> heard;
    closed->RegisterListener(&heard);
    Node* n = world.CreateNode("Relay");
    n->AddComponent<AdClosedRelay>()->_onAdClosed = Ref<VoidEvent>(closed);
    Step(world);
    ads->InterstitialEvents.Hidden.Emit("inter", AdInfo{});
    ads->RewardedEvents.Hidden.Emit("rewarded", AdInfo{});
    ads->RewardedEvents.Displayed.Emit("rewarded", AdInfo{});  // not a close
    // One close of each format gives two values. The Displayed above would have made it three if
    // the relay passed on more than closes.
    EXPECT_EQ(heard.values.size(), 2u);
    n->SetActive(false);
    ads->InterstitialEvents.Hidden.Emit("inter", AdInfo{});
    EXPECT_EQ(heard.values.size(), 2u) << "a relay switched off hears nothing";
    // An empty list shows that switching off unsubscribes, rather than leaving a listener that
    // ignores what it gets.
    EXPECT_EQ(ads->InterstitialEvents.Hidden.Count(), 0u) << "and holds no subscription";
    n->SetActive(true);
    Step(world);
    ads->InterstitialEvents.Hidden.Emit("inter", AdInfo{});
    EXPECT_EQ(heard.values.size(), 3u);
    // The recorder lives on this stack frame while the channel belongs to the world's assets, so
    // it has to be taken off before the frame ends.
    closed->UnregisterListener(&heard);
}

}  // namespace
}  // namespace gr::test
