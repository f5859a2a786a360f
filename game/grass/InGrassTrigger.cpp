/*
 * Sets a character's OnGrass flag when its collider enters the volume and clears it on exit,
 * looking for the controller through the collider itself.
 */
#include "game/grass/InGrassTrigger.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Node.h"
#include "game/player/CharacterControll.h"

namespace gr {

void InGrassTrigger::OnTriggerEnter(Collider& other) {
    if (auto* character = other.GetComponent<CharacterControll>()) character->OnGrass = true;
}

void InGrassTrigger::OnTriggerExit(Collider& other) {
    if (auto* character = other.GetComponent<CharacterControll>()) character->OnGrass = false;
}

}  // namespace gr
