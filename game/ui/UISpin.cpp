#include "game/ui/UISpin.h"

#include "engine/physics/Physics.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"

namespace gr {

// Starting from the node's own up axis, the first frame has no outside turn to undo.
void UISpin::Start() { _previousUp = GetNode()->Up(); }

void UISpin::Update() {
    Node* n = GetNode();
    const float undo = Math::SignedAngle(n->Up(), _previousUp, n->Forward());
    n->Rotate(Math::kForward, undo + _speed * Time::DeltaTime(), Space::Self);
    Physics::SyncTransforms();
    _previousUp = n->Up();
}

void UIBeamsRotation::Update() { GetNode()->Rotate(Math::kForward, _speed * Time::UnscaledDeltaTime(), Space::Self); }

void FxRotation::Update() { GetNode()->Rotate(Math::kUp, static_cast<float>(dir) * 25.0f * Time::DeltaTime(), Space::Self); }

}  // namespace gr
