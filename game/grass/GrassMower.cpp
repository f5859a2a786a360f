/*
 * Cuts grass over a collider's area each frame by setting the alpha of the cells it reaches to
 * zero. Start caches the collider, and LateUpdate passes it to Mow, which both components share:
 * GrassMower cuts the current field with a height test and can report the count, while
 * GrassMowerTMP cuts the fields it found at Start without either.
 */
#include "game/grass/GrassMower.h"

#include "engine/core/RunReport.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/World.h"
#include "game/core/Layers.h"
#include "game/core/LevelManager.h"
#include "engine/scene/Node.h"
#include "game/grass/FieldData.h"
#include "game/grass/GrassGenerator.h"

#include <utility>

namespace gr {

int GrassMower::Mow(FieldData& field, const Collider& collider, bool heightTest) {
    const Bounds box = collider.bounds();
    FieldParams& params = field.Params;
    const std::vector<int>& candidates = params.GetIndicesBetwen(box.Min(), box.Max());
    int cut = 0;
    RaycastHit hit;
    for (int index : candidates) {
        // Skips cells that are already empty, so the returned count holds only those cut by this
        // call.
        if (!(std::as_const(params.grassColors)[index].w > 0.0f)) continue;
        const Vector3 p = params.GetPosition(index);
        // The box only narrows the choice: an upward ray from kRayDepth below the cell must also
        // hit something on the cutting layer, so a cell inside the box but outside the shape can
        // stay uncut.
        if (!Physics::Raycast(p - Vector3(0, kRayDepth, 0), Math::kUp, hit, kRayLength, Layers::Mask(Layers::kCutting)))
            continue;
        if (heightTest && hit.point.y <= kMinHitHeight) continue;
        params.grassColors[index].w = 0.0f;
        params.MarkAsPotentialScraps(index);
        ++cut;
    }
    return cut;
}

void GrassMower::Start() { _collider = Ref<Collider>(GetComponent<Collider>()); }

void GrassMower::LateUpdate() {
    LevelManager* manager = LevelManager::Instance();
    FieldData* field = manager ? manager->CurrentField() : nullptr;
    Collider* collider = _collider.Get();
    if (!field || !collider || !collider->InWorld()) return;
    const int cut = Mow(*field, *collider, true);
    if (cut > 0 && !_reportCounter.empty()) RunReport::Increment(_reportCounter, cut);
}

void GrassMowerTMP::Start() {
    _collider = Ref<Collider>(GetComponent<Collider>());
    // Fields generated after this point do not enter the list.
    for (GrassGenerator* g : GetWorld().FindObjectsOfType<GrassGenerator>())
        if (FieldData* f = g->Field.Get()) _filedDatasList.emplace_back(f);
}

void GrassMowerTMP::LateUpdate() {
    Collider* collider = _collider.Get();
    if (!collider || !collider->InWorld()) return;
    for (auto& f : _filedDatasList)
        if (FieldData* field = f.Get()) GrassMower::Mow(*field, *collider, false);
}

}  // namespace gr
