#pragma once
// Counting replacements of the global allocator for the benchmarks, malloc/free underneath on
// purpose. Include from exactly one file of a benchmark executable: it defines the replaceable
// operators, which must exist once per program.
//
// To find where a steady-state frame allocates, run a benchmark with GR_ALLOC_TRACE=1 set: while
// tracing is switched on (`TraceAllocations(true)`), every allocation writes a raw backtrace to
// stderr (addresses resolve with `addr2line -fCie <exe>` using the offsets in parentheses).
#include <atomic>
#include <cstdlib>
#include <execinfo.h>
#include <new>
#include <unistd.h>

namespace gr::bench_detail {
inline std::atomic<long> g_allocations{0};
inline std::atomic<bool> g_trace{false};
inline thread_local bool t_inTrace = false;

inline void* CountedAllocate(std::size_t n) {
    ++g_allocations;
    if (g_trace.load(std::memory_order_relaxed) && !t_inTrace) {
        // backtrace() and its symbol writer go through malloc, never through operator new, so
        // the guard only keeps a nested report (an exception while printing) from recursing.
        t_inTrace = true;
        void* frames[32];
        const int depth = backtrace(frames, 32);
        static const char kHeader[] = "--- allocation\n";
        [[maybe_unused]] auto w = write(2, kHeader, sizeof kHeader - 1);
        backtrace_symbols_fd(frames, depth, 2);
        t_inTrace = false;
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace gr::bench_detail

// Heap allocations through operator new since the program started.
inline long AllocationCount() { return gr::bench_detail::g_allocations.load(); }

// Switches the per-allocation backtraces on or off; they are written only when GR_ALLOC_TRACE is
// set in the environment, so a benchmark may call this unconditionally around its measured loop.
inline void TraceAllocations(bool on) {
    static const bool enabled = std::getenv("GR_ALLOC_TRACE") != nullptr;
    if (!enabled) return;
    if (on) {
        void* warm[1];
        backtrace(warm, 1);  // the first call loads the unwinder; keep that out of the report
    }
    gr::bench_detail::g_trace = on;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) { return gr::bench_detail::CountedAllocate(n); }
void* operator new[](std::size_t n) { return gr::bench_detail::CountedAllocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
