#pragma once
// Log: plain text lines at three levels, to stderr and to game.log in the data folder.
#include <spdlog/fmt/fmt.h>

#include <functional>
#include <string>
#include <string_view>

namespace gr {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    static void Info(std::string_view line) { Write(LogLevel::Info, line); }
    static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
    static void Error(std::string_view line) { Write(LogLevel::Error, line); }

    template <class... A>
    static void Info(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...)); }
    template <class... A>
    static void Warning(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...)); }
    template <class... A>
    static void Error(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...)); }

    static void Write(LogLevel level, std::string_view line);

    // Adds <dir>/game.log as a second output (appending). Safe to call again with another folder.
    static bool OpenFile(const std::string& dir);
    static void CloseFile();
    // Lines below this level are not written to stderr (the file gets everything).
    static void SetConsoleLevel(LogLevel level);
    static void Flush();

    // Tests observe what the game logs. The observer sees every line; pass {} to remove it.
    using Observer = std::function<void(LogLevel, std::string_view)>;
    static void SetObserver(Observer observer);
};

}  // namespace gr
