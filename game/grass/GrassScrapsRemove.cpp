#include "game/grass/GrassScrapsRemove.h"

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "game/grass/FieldData.h"
#include "game/grass/GrassGenerator.h"

namespace gr {

void GrassScrapsRemove::SetFieldData(FieldData* field) { _fieldData = Ref<FieldData>(field); }

void GrassScrapsRemove::Start() {
    // Room for a good many small patches at once, so that the queue does not grow in play.
    _indicesList.reserve(256);
    if (!_fieldData)
        if (GrassGenerator* g = GetComponent<GrassGenerator>()) _fieldData = g->Field;
    const Vector2Int screen = Input::ScreenSize();
    _screenRect = Rect(-_screenOffset.x / 2, -_screenOffset.y / 2, static_cast<float>(screen.x) + _screenOffset.x,
                       static_cast<float>(screen.y) + _screenOffset.y);
}

bool GrassScrapsRemove::IsOffScreen(const Camera& camera, const Vector3& world) const {
    return IsOffScreen(camera.GetScreenMapping(), world);
}

bool GrassScrapsRemove::IsOffScreen(const Camera::ScreenMapping& screen, const Vector3& world) const {
    const Vector3 s = screen.WorldToScreenPoint(world);
    if (!(s.z > 0.0f)) return true;
    return !(s.x >= _screenRect.x && s.x <= _screenRect.x + _screenRect.width && s.y >= _screenRect.y &&
             s.y <= _screenRect.y + _screenRect.height);
}

void GrassScrapsRemove::Update() {
    if (Camera* camera = Camera::Main()) Tick(*camera);
}

void GrassScrapsRemove::Tick(const Camera& camera) {
    FieldData* field = _fieldData.Get();
    if (!field) return;
    FieldParams& params = field->Params;
    // The camera stays where it is during the tick: its mapping is worked out once.
    const Camera::ScreenMapping screen = camera.GetScreenMapping();
    // At most one patch a frame. GetScrapsIndices takes the visited cells out of the candidates,
    // so the walk stops right after calling it.
    for (std::size_t i = 0; i < params.potentialScrapsList.size(); ++i) {
        const int candidate = params.potentialScrapsList[i];
        if (!IsOffScreen(screen, params.GetPosition(candidate))) continue;
        const std::vector<int>& patch = params.GetScrapsIndices(candidate, _isScrapsCount);
        _indicesList.insert(_indicesList.end(), patch.begin(), patch.end());
        break;
    }
    for (std::size_t i = _indicesList.size(); i-- > 0;) {
        const int index = _indicesList[i];
        if (!IsOffScreen(screen, params.GetPosition(index))) continue;
        _indicesList.erase(_indicesList.begin() + static_cast<std::ptrdiff_t>(i));
        params.grassColors[index].w = 0.0f;
    }
}

}  // namespace gr
