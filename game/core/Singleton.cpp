/*
 * Collects reset callbacks in a function-local static, so that registering works even during
 * static initialisation, before main.
 */
#include "game/core/Singleton.h"

#include <vector>

namespace gr {
namespace {
std::vector<void (*)()>& Resets() {
    static std::vector<void (*)()> resets;
    return resets;
}
}  // namespace

void SingletonRegistry::Add(void (*reset)()) { Resets().push_back(reset); }

void SingletonRegistry::ResetAllForTesting() {
    for (auto* reset : Resets()) reset();
}

}  // namespace gr
