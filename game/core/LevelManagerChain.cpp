// The chain of grass fields: built at start, advanced as fields are completed. Until the fields
// themselves exist the road is empty: nothing is built and no field completes.
#include "game/core/LevelManager.h"

namespace gr {

// Start-up, after the colour rhythm is seeded: builds the sector instances and the first fields.
void LevelManager::RandomSectors() {}

// Start-up, after the chain is built: the current field's camera on, its texture updater enabled.
void LevelManager::ActivateCurrentField() {}

// Every late tick, after the timers: counts the current field's uncut cells, clears the last few,
// updates GrassLeft and completes the field when none is left.
void LevelManager::CheckCurrentField() {}

}  // namespace gr
