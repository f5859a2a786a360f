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
inline std::atomic<long> g_traceFrame{-1};
inline std::atomic<long> g_traceAfter{0};  // the count from which allocations are traced

inline void* CountedAllocate(std::size_t n) {
    const long count = ++g_allocations;
    if (g_trace.load(std::memory_order_relaxed) && count > g_traceAfter.load(std::memory_order_relaxed) && !t_inTrace) {
        // backtrace() and its symbol writer go through malloc, never through operator new, so
        // the guard only keeps a nested report (an exception while printing) from recursing.
        t_inTrace = true;
        void* frames[32];
        const int depth = backtrace(frames, 32);
        // "--- allocation", then " in frame N" when the benchmark numbers its frames.
        char header[64] = "--- allocation";
        std::size_t len = sizeof "--- allocation" - 1;
        if (const long frame = g_traceFrame.load(std::memory_order_relaxed); frame >= 0) {
            char digits[24];
            int d = 0;
            for (unsigned long v = static_cast<unsigned long>(frame); d == 0 || v > 0; v /= 10) digits[d++] = static_cast<char>('0' + v % 10);
            for (const char c : {' ', 'i', 'n', ' ', 'f', 'r', 'a', 'm', 'e', ' '}) header[len++] = c;
            while (d > 0) header[len++] = digits[--d];
        }
        header[len++] = '\n';
        [[maybe_unused]] auto w = write(2, header, len);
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
// With `skip`, the next `skip` allocations are left out (a start-up whose count is known).
inline void TraceAllocations(bool on, long skip = 0) {
    static const bool enabled = std::getenv("GR_ALLOC_TRACE") != nullptr;
    if (!enabled) return;
    if (on) {
        void* warm[1];
        backtrace(warm, 1);  // the first call loads the unwinder; keep that out of the report
    }
    gr::bench_detail::g_traceAfter = AllocationCount() + skip;
    gr::bench_detail::g_trace = on;
}

// Numbers the allocations that follow in the trace with the benchmark's frame (-1: none).
inline void TraceFrame(long frame) { gr::bench_detail::g_traceFrame.store(frame, std::memory_order_relaxed); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) { return gr::bench_detail::CountedAllocate(n); }
void* operator new[](std::size_t n) { return gr::bench_detail::CountedAllocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
