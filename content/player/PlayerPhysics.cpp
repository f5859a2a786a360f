#include "engine/scene/Node.h"

#include "engine/physics/CharacterController.h"

// The capsule mover on its own: the physics and the renderer each have their own bounds type.
namespace gr::content::player {

void AddCharacterMover(Node& root);

void AddCharacterMover(Node& root) {
    auto* mover = root.AddComponent<CharacterController>();
    mover->SetRadius(0.45f);
    mover->SetHeight(1.9f);
    mover->SetCenter(Vector3(0, 0.95f, 0));
}

}  // namespace gr::content::player
