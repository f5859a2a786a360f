/*
 * Hands a component's enable switch and routine calls to its node's world: the flag is kept here,
 * while the world runs the callbacks and its scheduler holds the routines.
 */
#include "engine/scene/Component.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

namespace gr {

Component::~Component() = default;

World& Component::GetWorld() const { return _node->GetWorld(); }

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled || IsDying()) return;
    _enabled = enabled;
    // Without an active node only the flag changes.
    if (!_node || !_node->ActiveInHierarchy()) return;
    if (enabled) _node->GetWorld().EnableComponent(this);
    else _node->GetWorld().DisableComponent(this);
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && _node && _node->ActiveInHierarchy() && !IsDestroyed();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // A refused routine runs none of its body: it was created suspended, and its frame is
    // destroyed with the parameter.
    if (!_node || IsDestroyed() || !_node->ActiveInHierarchy()) {
        Log::Error("Routine couldn't be started because the node '{}' is inactive", _node ? _node->Name() : std::string("?"));
        return {};
    }
    return _node->GetWorld().Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) {
    if (_node) _node->GetWorld().Routines().Stop(handle);
}

void Component::StopAllRoutines() {
    if (_node) _node->GetWorld().Routines().StopAll(this);
}

}  // namespace gr
