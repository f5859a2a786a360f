#pragma once
// The services showcase (--scene services-showcase): the ad service is started with the SDK key
// from the settings, consent is settled, both ad units load with the retry back-off, and the
// ads are shown in turn over a small scene full of the game's sounds: a truck humming as it
// circles the camera, the saw's loop switching on and off, pops, coins and footsteps. Rewards
// ring coins, revenue goes to purchase analytics and every ad to event analytics.
// Keys: M sound on/off, D mediation debugger, P privacy policy, S store page.
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/services/AdMediation.h"

#include <string>

namespace gr {
class Scene;
class Text;
}

namespace gr::content {

class ServicesShowcase : public Component {
public:
    // Seconds of play between two ads.
    float adGap = 3;
    // The humming truck and the status label of the scene.
    void Bind(Node* truck, Text* status);

    int AdsShown() const { return _adsShown; }
    int Rewards() const { return _rewards; }
    int LoadFailures() const { return _loadFailures; }
    int SoundsPlayed() const { return _soundsPlayed; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct UnitLoader {
        AdFormat format;
        std::string id;
        int retryAttempt = 0;
        double retryAt = -1;  // unscaled time of the next load after a failure
    };
    void Subscribe();
    void OnInitialized(const SdkConfiguration& config);
    void OnLoadFailed(UnitLoader& unit);
    void OnHidden(AdFormat format);
    void Play(AudioSource* source, const std::string& clip, float volume = 1);
    void UpdateStatus();
    UnitLoader& Loader(AdFormat f) { return f == AdFormat::Rewarded ? _rewarded : _interstitial; }
    double Now() const;

    UnitLoader _interstitial{AdFormat::Interstitial, {}};
    UnitLoader _rewarded{AdFormat::Rewarded, {}};
    bool _adsReady = false;
    bool _showing = false;
    bool _rewardEarned = false;
    bool _clicked = false;
    AdFormat _next = AdFormat::Interstitial;
    double _lastAdEnd = 0;
    double _nextPop = 1, _nextStep = 0.5, _nextSawSwitch = 2;
    int _popIndex = 0, _stepIndex = 0;
    std::string _country;
    std::vector<std::function<void()>> _unsubscribe;
    int _adsShown = 0, _rewards = 0, _loadFailures = 0, _soundsPlayed = 0;

    Ref<AudioSource> _sfx, _saw, _truck, _jingle;
    Ref<Node> _truckNode;
    Ref<Text> _status;
};

// The scene builder registered as "services-showcase" (ShowcaseScene.cpp).
void BuildServicesShowcase(Scene& scene);
// The status label's canvas (kept apart from the camera code: the two toolkits' headers
// both define a Rect).
Text* BuildShowcaseLabel(World& world);

}  // namespace gr::content
