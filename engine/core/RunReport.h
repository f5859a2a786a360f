#pragma once
// What a headless or offscreen run tells its caller: progress lines when something a player
// would notice happens, named counters (fields completed), and the final summary line with
// key=value pairs that subsystems add to.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace gr {

class RunReport {
public:
    // Prints "progress: <text>" on stdout in headless and offscreen runs (and logs it).
    static void Progress(const std::string& text);
    static void SetProgressEnabled(bool enabled);

    static void Increment(const std::string& counter, std::int64_t by = 1);
    static std::int64_t Counter(const std::string& counter);

    // A field of the summary line, computed when the summary is printed. Fields appear in the
    // order they were first added; adding one again replaces its function.
    static void AddSummaryField(const std::string& key, std::function<std::string()> value);
    static void RemoveSummaryField(const std::string& key);
    // "key=value key=value ..." of every field.
    static std::string SummaryFields();

    static void Reset();
};

}  // namespace gr
