/*
 * Writes an amount after the label's original text and, for a gain, plays a short scale pulse.
 * OnCollected finds the parts on first use, sets the text and then restarts the pulse. The base
 * text and default scale are captured once by that lookup, so repeated calls neither pile up
 * numbers nor enlarge the counter.
 */
#include "game/collectables/UICollectableCounter.h"

#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/UIEasing.h"

#include <cstdlib>

namespace gr {

void UICollectableCounter::FindParts() {
    if (_found) return;
    _found = true;
    _label = Ref<Text>(GetComponentInChildren<Text>(true));
    if (Text* t = _label.Get()) _baseText = t->text;
    _rectTransform = Ref<RectTransform>(GetComponent<RectTransform>());
    if (RectTransform* r = _rectTransform.Get()) _defaultScale = r->localScale();
}

void UICollectableCounter::OnCollected(std::int32_t value) {
    FindParts();
    // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
    // bits; -250 is shown as 250.
    const long long shown = value <= 0 ? -static_cast<long long>(value) : value;
    if (Text* t = _label.Get()) t->text = _baseText + std::to_string(shown);
    if (value <= 0) return;
    // Stops a pulse still running, so that two routines never write the scale in the same frame.
    StopRoutine(_pulse);
    if (node().ActiveInHierarchy()) _pulse = StartRoutine(Pulse());
}

Routine UICollectableCounter::Pulse() {
    const float d = kPulseTime;
    for (float r = d; r > 0; r -= Time::UnscaledDeltaTime()) {
        // r / d falls from 1 to 0: the scale eases from the pulse back to the default.
        if (RectTransform* rect = _rectTransform.Get()) rect->SetLocalScale(UIEasing::SmoothStep(_defaultScale, _defaultScale * kPulseScale, r / d));
        co_await NextFrame();
    }
    if (RectTransform* rect = _rectTransform.Get()) rect->SetLocalScale(_defaultScale);
}

}  // namespace gr
