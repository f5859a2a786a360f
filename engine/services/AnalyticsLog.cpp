/*
 * Buffers each event as a finished JSON line and appends the lines to the file in batches. Append
 * formats at once, so later changes to the caller's parameters have no effect, and calls Flush
 * when the buffer is full.
 */
#include "engine/services/AnalyticsLog.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace gr {
namespace {

// Beyond this many lines the buffer goes to disk without being asked.
constexpr std::size_t kMaxBuffered = 256;

}  // namespace

AnalyticsLog::AnalyticsLog(std::filesystem::path file) : _file(std::move(file)) {}

AnalyticsLog::~AnalyticsLog() { Flush(); }

std::string AnalyticsLog::FormatLine(std::string_view service, std::string_view name, const AnalyticsParams& params) {
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    // A repeated key keeps its first position but takes the last value.
    for (const auto& [key, value] : params)
        std::visit([&](const auto& v) { p[key] = v; }, value.Get());
    nlohmann::ordered_json line;
    line["service"] = service;
    line["name"] = name;
    line["params"] = std::move(p);
    // Invalid UTF-8 in a name or text is replaced rather than losing the line.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void AnalyticsLog::Append(std::string_view service, std::string_view name, const AnalyticsParams& params) {
    _lines.push_back(FormatLine(service, name, params));
    // After a failed write the count stays at or above the limit, so each further Append tries
    // again.
    if (_lines.size() >= kMaxBuffered) Flush();
}

bool AnalyticsLog::Flush() {
    if (_lines.empty()) return true;
    std::ofstream out(_file, std::ios::app | std::ios::binary);
    if (out) {
        for (const auto& l : _lines) out << l << '\n';
        // Flushing before the check lets a late write error show in the stream's state.
        out.flush();
    }
    if (!out) {
        if (!_reportedFailure) Log::Error("analytics: cannot write {}: {}", _file.string(), std::strerror(errno));
        _reportedFailure = true;
        return false;
    }
    _reportedFailure = false;
    _lines.clear();
    return true;
}

}  // namespace gr
