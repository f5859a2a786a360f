#pragma once
// The level manager's IsTimersFrozen flag as covering windows use it (quiet once the game is
// shutting down and the manager is gone).
#include "game/core/LevelManager.h"

namespace gr::TimersFreeze {

inline LevelManager* Manager() { return LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance(); }
inline bool IsFrozen() {
    LevelManager* m = Manager();
    return m && m->IsTimersFrozen;
}
inline void Set(bool frozen) {
    if (LevelManager* m = Manager()) m->IsTimersFrozen = frozen;
}

}  // namespace gr::TimersFreeze
