/*
 * Tells whether the current pet sits on the truck by its state's type; a missing manager,
 * inventory, pet or state gives false.
 */
#include "game/vehicles/TruckPets.h"

#include "game/core/LevelManager.h"
#include "game/pets/PetInventory.h"

namespace gr::TruckPets {

bool PetRides(World&) {
    LevelManager* m = LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance();
    const PetInventory* pets = m ? m->PetInventory.Get() : nullptr;
    const Pet* pet = pets ? pets->ItemComponent() : nullptr;
    return pet && dynamic_cast<const FSMSitOnTruck*>(pet->CurrentState());
}

}  // namespace gr::TruckPets
