/*
 * Sends a line to stderr, to an optional file and to an optional observer, each checked separately
 * in Write. All of them live in one LogState that is built on first use, so logging also works
 * during static initialisation. The sinks are the unlocked kind and the state has no mutex, so
 * calls from several threads must not overlap.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace gr {
namespace {

struct LogState {
    std::shared_ptr<spdlog::logger> console;
    std::shared_ptr<spdlog::logger> file;
    LogLevel consoleLevel = LogLevel::Info;
    Log::Observer observer;

    LogState() {
        auto sink = std::make_shared<spdlog::sinks::stderr_sink_st>();
        console = std::make_shared<spdlog::logger>("console", sink);
        console->set_pattern("[%l] %v");
        // The logger itself lets everything through; Write does the filtering by consoleLevel.
        console->set_level(spdlog::level::trace);
    }
};

LogState& State() {
    static LogState state;
    return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warning: return spdlog::level::warn;
        case LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
    auto& s = State();
    // Passing the line as an argument to "{}" keeps braces in it from being read as format fields.
    if (level >= s.consoleLevel) s.console->log(ToSpd(level), "{}", line);
    if (s.file) s.file->log(ToSpd(level), "{}", line);
    if (s.observer) s.observer(level, line);
}

bool Log::OpenFile(const std::string& dir) {
    auto& s = State();
    try {
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_st>(dir + "/game.log", false);
        s.file = std::make_shared<spdlog::logger>("file", sink);
        s.file->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
        s.file->set_level(spdlog::level::trace);
        // Warnings and errors are flushed at once; info lines may wait in the buffer until a later
        // flush.
        s.file->flush_on(spdlog::level::warn);
        return true;
    } catch (const spdlog::spdlog_ex& e) {
        // A file opened by an earlier call is dropped here too, so logging goes on without one.
        s.file.reset();
        s.console->error("cannot open {}/game.log: {}", dir, e.what());
        return false;
    }
}

void Log::CloseFile() {
    auto& s = State();
    if (s.file) s.file->flush();
    s.file.reset();
}

void Log::SetConsoleLevel(LogLevel level) { State().consoleLevel = level; }

void Log::Flush() {
    auto& s = State();
    s.console->flush();
    if (s.file) s.file->flush();
}

void Log::SetObserver(Observer observer) { State().observer = std::move(observer); }

namespace detail {
void AssertFailed(const char* expr, const char* file, int line, const char* message) {
    std::fprintf(stderr, "assertion failed: %s (%s) at %s:%d\n", message, expr, file, line);
    // abort does not flush open streams for certain, so buffered log lines are written out first.
    Log::Flush();
    std::abort();
}
}  // namespace detail

}  // namespace gr
