#pragma once
// Shared pieces of the world-life tests: a fixture (the base fixture, which also starts the
// roadside's random source again), a full field at the origin, a level manager with one field,
// and a stand-in saw on the saw layer that the boxes react to.
#include "game/core/CoreTestSupport.h"
#include "game/mowing/MowingFixture.h"
#include "engine/physics/Collider.h"
#include "engine/scene/World.h"
#include "game/world/WorldCommon.h"
#include "support/TestWorld.h"

namespace gr::test {

class WorldLifeTest : public CoreTest {
protected:
    // A level manager with one (red) field.
    static LevelManager* AddOneFieldLevelManager(World& world) {
        LevelManager::Settings s;
        s.fieldColors = {Color(1, 0, 0, 1)};
        return AddLevelManager(world, s);
    }
    // A small trigger sphere on the saw layer at `p`.
    Node* MakeSaw(World& world, const Vector3& p, float radius = 0.3f) {
        Node* saw = world.CreateNode("Saw");
        saw->SetLayer(WorldLayers::kSaw);
        saw->SetPosition(p);
        auto* s = saw->AddComponent<SphereCollider>();
        s->SetTrigger(true);
        s->SetRadius(radius);
        return saw;
    }
    // Cuts the cells of columns c0..c1 and rows r0..r1 (inclusive).
    static void CutBlock(FieldData& f, int c0, int c1, int r0, int r1) {
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) f.Params.grassColors[Cell(c, r)].w = 0;
    }
};

}  // namespace gr::test
