/*
 * Compile-time check that pins the cutting layer's mask.
 */
#include "game/core/Layers.h"

// Layer 10 gives 1 << 10 = 1024; renumbering kCutting stops the build.
static_assert(gr::Layers::Mask(gr::Layers::kCutting) == 1024);
