#pragma once
// GrassScrapsRemove: on each field's grass node. Small patches of uncut grass that mowing has cut
// off from the rest are queued once one of their cells is off screen, and each queued cell is
// cut on the first frame it is off screen, so the player never sees grass vanish.
#include "engine/core/Math.h"
#include "engine/core/Rect.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <vector>

namespace gr {

class Camera;
class FieldData;

class GrassScrapsRemove : public Component {
public:
    // Designer values: the screen grows by half of _screenOffset on every side (shrinks when
    // negative); only patches smaller than _isScrapsCount cells are taken.
    Vector2 _screenOffset{0};
    int _isScrapsCount = 10;

    void SetFieldData(FieldData* field);
    const std::vector<int>& Waiting() const { return _indicesList; }
    const Rect& ScreenRect() const { return _screenRect; }

    // A point behind the camera counts as off screen.
    bool IsOffScreen(const Camera& camera, const Vector3& world) const;
    bool IsOffScreen(const Camera::ScreenMapping& screen, const Vector3& world) const;
    // One frame's work with this camera (the frame tick uses the main camera).
    void Tick(const Camera& camera);

    void Start() override;
    void Update() override;
    // A recycled field comes back with new grass: cells queued for the old grass are dropped.
    void OnDisable() override { _indicesList.clear(); }

private:
    Ref<FieldData> _fieldData;
    Rect _screenRect;
    std::vector<int> _indicesList;
};

}  // namespace gr
