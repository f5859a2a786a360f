#pragma once
// The local analytics services: both append one JSON object a line to analytics.jsonl in the
// data folder, {"service": "events" | "purchase", "name": ..., "params": {...}}, with the
// parameters in the order given. Lines are buffered and written when a service is asked to
// send its buffer, when the buffer grows large, and at exit. Both share one log, so the file
// keeps the order in which the game reported.
#include "engine/services/Analytics.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace gr {

class AnalyticsLog {
public:
    explicit AnalyticsLog(std::filesystem::path file);
    ~AnalyticsLog();  // flushes

    void Append(std::string_view service, std::string_view name, const AnalyticsParams& params);
    // Writes the buffered lines. A failed write keeps them for the next flush (error logged once).
    bool Flush();
    std::size_t Buffered() const { return _lines.size(); }
    const std::filesystem::path& File() const { return _file; }

    static std::string FormatLine(std::string_view service, std::string_view name, const AnalyticsParams& params);

private:
    std::filesystem::path _file;
    std::vector<std::string> _lines;
    bool _reportedFailure = false;
};

class LocalEventAnalytics : public EventAnalytics {
public:
    explicit LocalEventAnalytics(std::shared_ptr<AnalyticsLog> log) : _log(std::move(log)) {}
    void ReportEvent(std::string_view name) override { _log->Append("events", name, {}); }
    void ReportEvent(std::string_view name, const AnalyticsParams& params) override { _log->Append("events", name, params); }
    void SendBufferNow() override { _log->Flush(); }

private:
    std::shared_ptr<AnalyticsLog> _log;
};

class LocalPurchaseAnalytics : public PurchaseAnalytics {
public:
    explicit LocalPurchaseAnalytics(std::shared_ptr<AnalyticsLog> log) : _log(std::move(log)) {}
    void LogPurchase(const AnalyticsParams& params) override { _log->Append("purchase", "purchase", params); }
    void SendBufferNow() override { _log->Flush(); }

private:
    std::shared_ptr<AnalyticsLog> _log;
};

// Offline here: reachability is a setting.
class SettingReachability : public NetworkReachability {
public:
    explicit SettingReachability(bool reachable) : _reachable(reachable) {}
    bool IsReachable() const override { return _reachable; }

private:
    bool _reachable;
};

}  // namespace gr
