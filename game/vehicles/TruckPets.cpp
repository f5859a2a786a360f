#include "game/vehicles/TruckPets.h"

namespace gr::TruckPets {

// The pets join with their state machine; until then no pet rides.
bool PetRides(World&) { return false; }

}  // namespace gr::TruckPets
