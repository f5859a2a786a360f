// Kept apart from Extensions.cpp: the user-interface and camera headers cannot share a file.
#include "engine/ui/RectTransform.h"
#include "game/core/Extensions.h"

namespace gr {

Vector3 Extensions::GetScreenPosition(const RectTransform& rect) { return GetScreenPosition(rect.WorldCorners()); }

}  // namespace gr
