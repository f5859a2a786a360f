/*
 * Splits a money award over packs that fly to the money counter and credits each share as its pack
 * lands. OnMoneyReceived wakes the node, settles whatever is still in flight, deals out the shares
 * and starts one PackFlight per pack; the last to land switches the node off. A pack's amount is
 * cleared whenever it is credited, so landing, a new award and OnDisable do not pay the same share
 * twice.
 */
#include "game/collectables/UIFlyingMoneysHandler.h"

#include "engine/core/Random.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/core/Extensions.h"
#include "game/core/LevelManager.h"

namespace gr {

void UIFlyingMoneysHandler::OnEnable() {
    if (BoolEvent* e = _renderCamera.Get()) e->Raise(true);
}

void UIFlyingMoneysHandler::OnDisable() {
    if (BoolEvent* e = _renderCamera.Get()) e->Raise(false);
    // Packs cut short (the handler switched off mid-flight) still pay.
    for (Pack& p : _packs) {
        if (p.amount != 0) Credit(p.amount);
        p.amount = 0;
    }
    _packsCount = 0;
}

void UIFlyingMoneysHandler::Credit(int amount) {
    if (LevelManager* m = LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance())
        m->SetMoneysCount(m->MoneysCount() + amount);
}

void UIFlyingMoneysHandler::OnMoneyReceived(std::int32_t amount) {
    if (!node().ActiveSelf()) node().SetActive(true);
    // Still inactive after switching itself on means a parent is off; no flight is started then
    // and the award is paid at once.
    if (!node().ActiveInHierarchy()) {
        Credit(amount);
        return;
    }
    LevelManager* manager = LevelManager::Instance();
    if (RectTransform* counter = manager ? manager->GetCollectableUIRect(CollectableType::Money) : nullptr)
        _moneyIconPosition = Extensions::GetScreenPosition(*counter);
    // Rest positions are recorded once, before the first flight moves a pack. A null pack still
    // gets an entry, which keeps the indices of both lists aligned.
    if (_initialPositions.empty())
        for (auto& p : _moneysPacks) _initialPositions.push_back(p ? p->anchoredPosition : Vector2(0));
    const int count = static_cast<int>(_moneysPacks.size());
    if (count == 0) {
        Credit(amount);
        return;
    }
    _packs.resize(count);
    // What the packs in flight carry is paid now; they start over with the new award.
    for (Pack& p : _packs) {
        // The old flight must stop before its pack is dealt a new share, or it would land early
        // with the new amount and lower the new count.
        StopRoutine(p.flight);
        if (p.amount != 0) Credit(p.amount);
        p.amount = 0;
    }
    _packsCount = count;
    // With five packs, an award of 23 gives a share of 4 and a remainder of 3: pack 0 carries 7
    // and the others 4 each.
    const int share = amount / 5;
    const int remainder = amount % 5;
    for (int i = 0; i < count; ++i) {
        _packs[i].amount = share + (i == 0 ? remainder : 0);
        if (RectTransform* r = _moneysPacks[i].Get()) {
            r->node().SetActive(true);
            r->SetLocalScale(1);
            r->anchoredPosition = _initialPositions[i];
        }
        _packs[i].flight = StartRoutine(PackFlight(i));
    }
}

Routine UIFlyingMoneysHandler::PackFlight(int index) {
    // A random delay of up to half a second staggers the packs.
    co_await RealSeconds(Random::Global().Range(0.0f, 0.5f));
    RectTransform* rect = _moneysPacks[index].Get();
    const Vector3 start = rect ? Extensions::GetScreenPosition(*rect) : _moneyIconPosition;
    const Vector3 target = _moneyIconPosition;
    // The layout places a pack from its anchored position: screen pixels become canvas units.
    const Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
    // With a scale factor of 2, a distance of 300 pixels becomes 150 canvas units. A missing
    // canvas or a factor that is not positive counts as 1.
    const float perUnit = canvas && canvas->ScaleFactor() > 0 ? canvas->ScaleFactor() : 1.0f;
    const Vector2 home = _initialPositions[index];
    for (float t = 0; t < _duration; t += Time::UnscaledDeltaTime()) {
        const float a = Math::SmoothStep01(_duration > 0 ? t / _duration : 1.0f);
        if ((rect = _moneysPacks[index].Get())) {
            rect->anchoredPosition = home + Vector2(target - start) * (a / perUnit);
            rect->SetLocalScale(1 - 0.2f * a);
        }
        co_await NextFrame();
    }
    // The amount is taken and cleared before the node can be switched off below, so OnDisable
    // finds nothing left to pay for this pack.
    const int amount = _packs[index].amount;
    _packs[index].amount = 0;
    Credit(amount);
    if ((rect = _moneysPacks[index].Get())) rect->node().SetActive(false);
    if (--_packsCount <= 0) {
        _packsCount = 0;
        node().SetActive(false);
    }
}

}  // namespace gr
