/*
 * Backs the static RunReport methods with one state shared by the whole process. Subsystems bump
 * counters and register summary functions as the run goes on, and SummaryFields calls those
 * functions only when the line is built.
 */
#include "engine/core/RunReport.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace gr {
namespace {
struct ReportState {
    bool progress = false;
    std::map<std::string, std::int64_t> counters;
    std::vector<std::pair<std::string, std::function<std::string()>>> fields;
};
// Built on first use, so code running during static initialisation can already report.
ReportState& S() {
    static ReportState s;
    return s;
}
}  // namespace

void RunReport::Progress(const std::string& text) {
    if (!S().progress) return;
    std::printf("progress: %s\n", text.c_str());
    // Flushed per line, so a caller reading through a pipe sees progress at once.
    std::fflush(stdout);
}

void RunReport::SetProgressEnabled(bool enabled) { S().progress = enabled; }

void RunReport::Increment(const std::string& counter, std::int64_t by) { S().counters[counter] += by; }

std::int64_t RunReport::Counter(const std::string& counter) {
    // Looks up with find because operator[] would create the counter.
    auto it = S().counters.find(counter);
    return it == S().counters.end() ? 0 : it->second;
}

void RunReport::AddSummaryField(const std::string& key, std::function<std::string()> value) {
    auto& f = S().fields;
    auto it = std::find_if(f.begin(), f.end(), [&](auto& p) { return p.first == key; });
    if (it != f.end()) it->second = std::move(value);
    else f.emplace_back(key, std::move(value));
}

void RunReport::RemoveSummaryField(const std::string& key) {
    std::erase_if(S().fields, [&](auto& p) { return p.first == key; });
}

std::string RunReport::SummaryFields() {
    std::string out;
    for (auto& [k, fn] : S().fields) {
        if (!out.empty()) out += ' ';
        // An empty function still prints its key, as "key=".
        out += k + "=" + (fn ? fn() : std::string());
    }
    return out;
}

// Also switches progress lines off again.
void RunReport::Reset() { S() = ReportState{}; }

}  // namespace gr
