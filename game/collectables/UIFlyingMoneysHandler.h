#pragma once
// UIFlyingMoneysHandler: money won in a lump sum flies to the money counter as five packs on
// screen, each crediting its share on arrival. An award that comes while packs still fly first
// credits what those packs carry, so every award is credited in full.
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/core/GameEvent.h"

#include <cstdint>
#include <vector>

namespace gr {

class RectTransform;

class UIFlyingMoneysHandler : public Component {
public:
    Ref<BoolEvent> _renderCamera;
    std::vector<Ref<RectTransform>> _moneysPacks;
    float _duration = 1;

    void OnMoneyReceived(std::int32_t amount);
    int PacksFlying() const { return _packsCount; }
    // What each pack carries now (0 for a pack at rest).
    int PackAmount(int i) const { return i < static_cast<int>(_packs.size()) ? _packs[i].amount : 0; }

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Pack {
        int amount = 0;
        RoutineHandle flight;
    };
    Routine PackFlight(int index);
    void Credit(int amount);

    Vector3 _moneyIconPosition{0};
    std::vector<Vector2> _initialPositions;
    std::vector<Pack> _packs;
    int _packsCount = 0;
};

}  // namespace gr
