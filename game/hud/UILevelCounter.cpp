/*
 * Drives the counter on the same node that displays the level number. Start puts in the current
 * level at once; a completion goes through a delayed routine that puts in the next one.
 */
#include "game/hud/UILevelCounter.h"

#include "engine/scene/Node.h"
#include "engine/ui/Text.h"
#include "game/collectables/UICollectableCounter.h"
#include "game/core/LevelManager.h"

namespace gr {

void UILevelCounter::Start() {
    _label = Ref<Text>(GetComponentInChildren<Text>(true));
    _counter = Ref<UICollectableCounter>(GetComponent<UICollectableCounter>());
    LevelManager* m = LevelManager::Instance();
    if (UICollectableCounter* c = _counter.Get(); c && m) c->OnCollected(-m->Level());
}

void UILevelCounter::OnLevelComplete(std::int32_t value) {
    if (node().ActiveInHierarchy()) StartRoutine(ShowLater(value));
}

// Completing level 7 shows 8, 1.5 seconds later with the default delay.
Routine UILevelCounter::ShowLater(std::int32_t value) {
    co_await Seconds(3 * _delayDuration);
    if (UICollectableCounter* c = _counter.Get()) c->OnCollected(value + 1);
}

}  // namespace gr
