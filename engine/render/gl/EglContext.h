#pragma once
// An OpenGL 3.3 core context without any window (EGL surfaceless): for --offscreen runs, tests
// and benchmarks. One per process; it stays current on the calling thread until Release.
#include "engine/core/Result.h"

namespace gr {

class EglContext {
public:
    // Creates the context (or keeps the existing one) and makes it current.
    static Result<void> Acquire();
    static void Release();
    static bool IsCurrent();
};

}  // namespace gr
