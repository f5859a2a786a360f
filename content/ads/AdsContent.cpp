/*
 * Connects the ad and analytics components of a scene to the integer channels that drive them.
 * AddAdsAndAnalytics makes sure the rate-us channel exists, then builds two nodes whose listeners
 * pass each channel's number on to a component. The field-completed channel is only looked up
 * here, so it must already be among the world's assets. Callbacks hold Refs and test Get() before
 * each use, so a callback that outlives its component does nothing.
 */
#include "content/ads/AdsContent.h"

#include "content/ads/AdsUI.h"
#include "content/game/GameChannels.h"
#include "engine/scene/Node.h"
#include "game/ads/AnaliticEventsHandler.h"
#include "game/ads/Interstitial.h"
#include "game/ads/Rewarded.h"
#include "game/ads/UIAdCheck.h"
#include "game/core/GameEventListener.h"
#include "game/ui/UIDialogueHandler.h"

namespace gr::content::ads {

void LoadAdsChannels(World& world) {
    // Looking first keeps an existing channel, and whatever is already subscribed to it, when this
    // runs again.
    if (!world.Assets().Find<IntEvent>(kRateUsAnswer)) world.Assets().Create<IntEvent>(kRateUsAnswer);
}

namespace {

// The consent window: a short text, the privacy-policy link and the confirm button. The confirm
// button comes first, so that it is the window's first choice.
Node* BuildConsentWindow(World& world, Interstitial& ads) {
    // The builder lives only for this call, so the button callbacks below capture Refs by value
    // and nothing of `b`.
    Builder b{world, GetUISprites(world)};
    Window w = BuildWindow(b, "ConsentWindow", Vector2(900, 820));
    b.Header(w.panel, "Your privacy", Palette::kBlue, Palette::kBlueDark, 700);
    auto* body = b.Label(b.Rect(w.panel, "Body", Vector2(0.5f, 1), Vector2(780, 330), Vector2(0, -300)),
                         "We show ads to keep Grassroad free. Our partners may use data from your device to choose the ads you see. "
                         "You can read how in our privacy policy.",
                         40, Palette::kInkSoft, FontStyle::Normal);
    body->lineSpacing = 1.1f;
    auto* accept = b.ChunkyButton(w.panel, "AcceptButton", "Accept", Vector2(0.5f, 0), Vector2(560, 130), Vector2(0, 230), Palette::kGreen,
                                  Palette::kGreenDark);
    // Only the accept button carries the tag, so the autopilot confirms instead of opening the
    // policy.
    accept->node().tag = kChoiceTag;
    auto* policy = b.ChunkyButton(w.panel, "PolicyButton", "Privacy policy", Vector2(0.5f, 0), Vector2(460, 100), Vector2(0, 90),
                                  Palette::kGrey, Palette::kGreyDark);
    auto* gdpr = w.root->AddComponent<UIGDPRHandler>();
    const Ref<Interstitial> controller(&ads);
    const Ref<UIDialogueHandler> handler(w.handler);
    // The consent is passed on before the window is dismissed. The two checks are independent: the
    // window still closes if the controller is gone.
    accept->onClick.AddListener([controller, handler] {
        if (Interstitial* i = controller.Get()) i->OnConfirmGDPR();
        if (UIDialogueHandler* h = handler.Get()) h->Diasable();
    });
    // Leaves the window open, so the player can still accept after reading the policy.
    policy->onClick.AddListener([g = Ref<UIGDPRHandler>(gdpr)] {
        if (UIGDPRHandler* h = g.Get()) h->GoToPolicy();
    });
    // BuildWindow returns an active root, so the window is hidden here once it is complete.
    w.root->SetActive(false);
    return w.root;
}

}  // namespace

void AddAdsAndAnalytics(World& world) {
    LoadAdsChannels(world);
    world.Construct("Ads", [&](Node& n) {
        auto* interstitial = n.AddComponent<Interstitial>();
        n.AddComponent<Rewarded>();
        // The controller has to exist first, because the accept button keeps a Ref to it; the
        // finished window is then stored in the controller, which links the two both ways.
        interstitial->_gdprWindow = Ref<Node>(BuildConsentWindow(world, *interstitial));
        auto* completed = n.AddComponent<IntListener>();
        completed->SetGameEvent(world.Assets().Find<IntEvent>(channels::kFieldCompleted));
        completed->Response().AddListener([self = Ref<Interstitial>(interstitial)](const std::int32_t& level) {
            if (Interstitial* i = self.Get()) i->OnLevelCompleted(level);
        });
    });
    // Registered last, so that it answers a completed field first: the level's finish is
    // reported before anything the completion sets off.
    world.Construct("Analytics", [&](Node& n) {
        auto* analytics = n.AddComponent<AnaliticEventsHandler>();
        // Both listeners below copy this one Ref.
        const Ref<AnaliticEventsHandler> self(analytics);
        auto* completed = n.AddComponent<IntListener>();
        completed->SetGameEvent(world.Assets().Find<IntEvent>(channels::kFieldCompleted));
        completed->Response().AddListener([self](const std::int32_t& level) {
            if (AnaliticEventsHandler* a = self.Get()) a->OnLevelComplete(level);
        });
        // A listener is set to one channel, so the second channel needs a listener of its own on
        // the same node.
        auto* rate = n.AddComponent<IntListener>();
        rate->SetGameEvent(world.Assets().Find<IntEvent>(kRateUsAnswer));
        rate->Response().AddListener([self](const std::int32_t& answer) {
            if (AnaliticEventsHandler* a = self.Get()) a->OnRateUs(answer);
        });
    });
}

}  // namespace gr::content::ads
