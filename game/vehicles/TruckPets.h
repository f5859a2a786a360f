#pragma once
// What the truck asks of the pets: whether the player's pet rides on the truck now.
namespace gr {

class World;

namespace TruckPets {
bool PetRides(World& world);
}

}  // namespace gr
