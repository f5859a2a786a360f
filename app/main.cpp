#include "app/Program.h"

#include <algorithm>
#include <string_view>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // A run that draws: blocks of 128 KiB and more (a mesh's arrays made for its upload, pixel
    // copies, the scratch of start-up) are mapped on their own and go back to the system when
    // freed. Left to itself the C library raises this bound after the first such block is freed,
    // up to 32 MB, and then serves large blocks from the heap, whose freed pages it rarely gives
    // back: what was large for a moment kept the process that much bigger for the rest of the run.
    // A headless run keeps the library's own bound: it makes no upload copies, its size is the
    // same either way, and mapping every large block anew cost its start-up some 20 ms of page
    // faults.
    const bool headless = std::any_of(argv + 1, argv + argc, [](const char* a) { return std::string_view(a) == "--headless"; });
    if (!headless) mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    return gr::RunProgram(argc, argv);
}
