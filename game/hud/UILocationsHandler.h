#pragma once
// UILocationsHandler: the map of locations. A location spans five levels, shown as five dots
// under the icons of the current and the next location; three locations repeat every 15
// levels. After a completion the map slides down, the finished level's dot fills green, the
// next one pulses, and after the fifth dot the map switches to the next location; then it slides
// back up. Its sequences run on game time.
#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gr {

class CanvasGroup;
class Image;
class RectTransform;
class Sprite;
class Text;

class UILocationsHandler : public Component {
public:
    static constexpr int kLevelsPerLocation = 5;
    static constexpr int kLevelCycle = 15;

    float _fadeTime = 1;
    float _duration = 5;
    Ref<CanvasGroup> _slider;
    Ref<CanvasGroup> _locationsCanvas;
    Ref<CanvasGroup> _levelsCanvas;
    Ref<Text> _locationLabel;
    Ref<Image> _currentLocation, _nextLocation, _switchLocation;
    std::vector<std::string> _locationsNames;
    std::vector<Ref<Sprite>> _locationsSpites;
    std::vector<Ref<Image>> _dots;
    Color _transparentGreen{0, 1, 0, 0};

    static int LocationOf(int level) { return ((level - 1) % kLevelCycle) / kLevelsPerLocation; }
    static int DotOf(int level) { return (level - 1) % kLevelsPerLocation; }
    // The dot of a completed level: a multiple of five is the last dot.
    static int CompletedDot(int level) { return level % kLevelsPerLocation == 0 ? kLevelsPerLocation - 1 : level % kLevelsPerLocation - 1; }

    void ShowLocationsUI(std::int32_t value);

    int LocationIndex() const { return _locationIndex; }
    Vector2 HiddenPosition() const;
    // The dot being pulsed, or -1.
    int PulsingDot() const { return _pulsingDot; }

    void Start() override;

private:
    Routine MarkPassed(int k);
    Routine Pulse(int i);
    Routine SwitchLocation();
    Routine Unhide();
    Routine Hide();
    void StopSequences();
    void SetIcons();
    void SetDotScale(int i, float scale);
    void SetLabelAlpha(float a);
    static Color Green() { return Color(0, 1, 0, 1); }

    int _locationIndex = 0;
    Ref<RectTransform> _panel;
    Vector2 initialPosition{0};
    int _pulsingDot = -1;
};

}  // namespace gr
