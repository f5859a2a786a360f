/*
 * Groups placeholder nodes by parent and spawns props at randomly drawn ones, remembering what it
 * spawned so that Clear can destroy it. Setup collects the groups and then calls the virtual Fill,
 * so a derived placer changes the choice of props but keeps the collecting and spawning. Filling
 * only adds to the list of spawned props; a refill meant to replace them needs Clear first.
 */
#include "game/grass/EntitiesPlacer.h"

#include "engine/core/Random.h"
#include "engine/scene/World.h"
#include "game/collectables/LootBoxIterator.h"
#include "game/core/LevelManager.h"

namespace gr {

void EntitiesPlacer::Setup(int level) {
    _levelSector = level;
    Setup();
}

void EntitiesPlacer::Setup() {
    _placeHolders.clear();
    for (auto& child : node().Children()) {
        Group g;
        for (auto& holder : child->Children()) g.push_back(Ref<Node>(holder.get()));
        _placeHolders.push_back(std::move(g));
    }
    Fill();
}

// Reuses the groups from the last Setup. The level is stored first because an overriding Fill may
// depend on it.
void EntitiesPlacer::Fill(int level) {
    _levelSector = level;
    Fill();
}

void EntitiesPlacer::Fill() {
    // Empty slots are dropped before the draw, so they do not lower the chance that a group gets a
    // prop.
    std::vector<const Template*> prefabs;
    for (auto& p : _prefabs)
        if (p) prefabs.push_back(p.Get());
    if (prefabs.empty()) return;
    Random& random = Random::Global();
    for (const Group& g : _placeHolders) {
        if (g.empty()) continue;
        if (random.Value() < _spawnRate) SpawnEntity(g, *prefabs[random.Range(0, static_cast<int>(prefabs.size()))]);
    }
}

void EntitiesPlacer::SpawnEntity(const Group& group, const Template& prefab) { SpawnEntity(group, prefab, Random::Global()); }

void EntitiesPlacer::SpawnEntity(const Group& group, const Template& prefab, Random& random) {
    if (group.empty()) return;
    Node* holder = group[random.Range(0, static_cast<int>(group.size()))].Get();
    if (!holder) return;
    const Quaternion turn = Math::AngleAxis(random.Range(0.0f, 360.0f), Math::kUp);
    Node* spawned = GetWorld().Instantiate(prefab, holder->Position(), turn, node().Parent());
    if (spawned) _entitiesList.push_back(Ref<Node>(spawned));
}

void EntitiesPlacer::Clear() {
    // A prop may already have been destroyed elsewhere; its reference then gives null and is
    // skipped.
    for (auto& e : _entitiesList)
        if (Node* n = e.Get()) GetWorld().Destroy(n);
    _entitiesList.clear();
}

void LootBoxPlacer::Fill() {
    // Levels 1 to 5 and odd levels stop here; 6, 8 and 10 go on.
    if (_levelSector <= 5 || _levelSector % 2 != 0) return;
    if (_levelSector == 6) {
        for (const Group& g : _placeHolders) {
            if (g.empty()) continue;
            if (const Template* box = NextLootBox()) SpawnEntity(g, *box, LootBoxRandom());
            // Level 6 makes no chance draw: the first non-empty group is used, and the fill ends
            // even if no box came.
            return;
        }
        return;
    }
    Random& random = Random::Global();
    for (const Group& g : _placeHolders) {
        if (g.empty()) continue;
        if (random.Value() < _spawnRate) {
            if (const Template* box = NextLootBox()) SpawnEntity(g, *box, LootBoxRandom());
            // Ends the fill whether or not a box was placed, so the iterator steps at most once
            // per fill. With a rate of 0.5 and three non-empty groups, a box is tried with a
            // chance of 1 - 0.5 * 0.5 * 0.5 = 0.875.
            return;
        }
    }
}

// The level manager's iterator's next loot box (its step forward).
const Template* LootBoxPlacer::NextLootBox() {
    LevelManager* manager = LevelManager::IsShuttingDown() ? nullptr : GetWorld().FindObjectOfType<LevelManager>();
    const Ref<Template>* box = manager ? manager->LootBoxIterator.MoveNext() : nullptr;
    return box ? box->Get() : nullptr;
}

}  // namespace gr
