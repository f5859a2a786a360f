/*
 * Spawns pickups at evenly spaced angles from a random starting angle. Both producers draw from
 * the global random stream, so changing how often they draw shifts the later draws of that stream.
 */
#include "game/collectables/StarSpawner.h"

#include "engine/core/Random.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "game/collectables/FlyingCollectables.h"
#include "game/core/LevelManager.h"
#include "game/player/CharacterControll.h"

namespace gr {

void StarSpawner::Spawn() {
    Template* tpl = starPrefab.Get();
    if (!tpl || spawnCount <= 0) return;
    Random& random = Random::Global();
    int angle = random.Range(0, 360);
    LevelManager* manager = LevelManager::Instance();
    CharacterControll* character = manager ? manager->Character.Get() : nullptr;
    const Vector3 c = character ? character->node().Position() : Vector3(0);
    for (int i = 0; i < spawnCount; ++i) {
        Node* star = GetWorld().Instantiate(*tpl, node().Position(), Math::AngleAxis(static_cast<float>(angle), Math::kUp));
        if (auto* pickup = star->GetComponent<FlyingCollectables>()) pickup->JumpInDirection(1, Vector3(-c.x, c.y, -c.z));
        // The division is whole-numbered: 5 stars stand 72 degrees apart, while 7 get steps of 51
        // and a last gap of 54.
        angle += 360 / spawnCount;
    }
}

void FieldCompleteReward::OnFieldCompleted(std::int32_t) {
    Template* tpl = _collectablePrefab.Get();
    if (!tpl || _amount <= 0) return;
    LevelManager* manager = LevelManager::Instance();
    CharacterControll* character = manager ? manager->Character.Get() : nullptr;
    const Vector3 at = character ? character->node().Position() + Vector3(0, 0.5f, 0) : node().Position();
    Random& random = Random::Global();
    float angle = static_cast<float>(random.Range(0, 360));
    std::int32_t total = 0;
    for (int i = 0; i < _amount; ++i) {
        // The jitter goes into turn and not into angle, so it does not add up: with 8 pickups the
        // 45-degree step keeps neighbours at least 25 degrees apart.
        const float turn = angle + random.Range(-10.0f, 10.0f);
        Node* pickup = GetWorld().Instantiate(*tpl, at, Math::AngleAxis(turn, Math::kUp));
        // A pickup without the component still appears but adds nothing to the total.
        if (auto* p = pickup ? pickup->GetComponent<FlyingCollectables>() : nullptr) total += p->amount;
        angle += static_cast<float>(360 / _amount);
    }
    onRewarded.Invoke(total);
}

}  // namespace gr
