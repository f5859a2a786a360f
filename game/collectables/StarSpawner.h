#pragma once
// Producers of pickups. StarSpawner throws a fan of stars; FieldCompleteReward a ring of
// pickups when a field is completed, around the character (where the player finished), or
// around itself when there is no character.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"
#include "engine/ui/UIEvent.h"

#include <cstdint>

namespace gr {

class StarSpawner : public Component {
public:
    Ref<Template> starPrefab;
    int spawnCount = 5;

    void Spawn();
};

class FieldCompleteReward : public Component {
public:
    Ref<Template> _collectablePrefab;
    int _amount = 8;
    // After each ring: the total its pickups credit once they reach their counter.
    UIEvent<std::int32_t> onRewarded;

    void OnFieldCompleted(std::int32_t level);
};

}  // namespace gr
