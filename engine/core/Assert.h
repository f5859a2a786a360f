#pragma once
// Assert: programmer errors. Active in every build type; prints where and aborts.
namespace gr::detail {
[[noreturn]] void AssertFailed(const char* expr, const char* file, int line, const char* message);
}

#define GR_ASSERT(expr, message)                                                   \
    do {                                                                           \
        if (!(expr)) ::gr::detail::AssertFailed(#expr, __FILE__, __LINE__, message); \
    } while (0)
