#pragma once
// EntitiesPlacer: spawns a sector's props. Each child of the placer's node is a group; the
// group's own children are its placeholders. Every group gets at most one prop per fill, at one
// of its placeholders. The placer owns what it spawned and destroys it on Clear.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"

#include <vector>

namespace gr {

class Node;
class Random;

class EntitiesPlacer : public Component {
public:
    using Group = std::vector<Ref<Node>>;

    // Stores the level, collects the groups and fills.
    void Setup(int level);
    void Setup();
    void Fill(int level);
    // Spawns a template at a random placeholder of the group, turned by a random angle about
    // the vertical, as a child of the placer's parent node. Empty groups spawn nothing.
    void SpawnEntity(const Group& group, const Template& prefab);
    // The same with the draws taken from `random`.
    void SpawnEntity(const Group& group, const Template& prefab, Random& random);
    void Clear();

    int LevelSector() const { return _levelSector; }
    const std::vector<Group>& PlaceHolders() const { return _placeHolders; }
    const std::vector<Ref<Node>>& Entities() const { return _entitiesList; }

    float _spawnRate = 0.5f;
    std::vector<Ref<Template>> _prefabs;

protected:
    // One draw per non-empty group: below the spawn rate, a random prop at a random placeholder.
    virtual void Fill();

    std::vector<Group> _placeHolders;
    int _levelSector = 0;
    std::vector<Ref<Node>> _entitiesList;
};

// Places at most one loot box per field: the first on level 6, then on later even levels by
// chance, never on odd levels or before level 6. Loot boxes come from the level manager's
// iterator, in its order; while that yields nothing no loot box is placed.
class LootBoxPlacer : public EntitiesPlacer {
protected:
    void Fill() override;
    // The next loot box to place (null when there is none).
    virtual const Template* NextLootBox();
};

}  // namespace gr
