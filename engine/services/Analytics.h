#pragma once
// The two analytics services: event analytics (named events, with or without an ordered
// dictionary of parameters, and "send your buffer now") and purchase analytics (its predefined
// purchase event with typed parameters). Parameters keep the order they are given in.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace gr {

// One parameter value: a whole number, a double, a boolean or a text.
class AnalyticsValue {
public:
    using Variant = std::variant<std::int64_t, double, bool, std::string>;
    AnalyticsValue(int v) : _v(std::int64_t{v}) {}
    AnalyticsValue(long v) : _v(std::int64_t{v}) {}
    AnalyticsValue(long long v) : _v(static_cast<std::int64_t>(v)) {}
    AnalyticsValue(unsigned v) : _v(std::int64_t{v}) {}
    AnalyticsValue(double v) : _v(v) {}
    AnalyticsValue(float v) : _v(double{v}) {}
    AnalyticsValue(bool v) : _v(v) {}
    AnalyticsValue(const char* v) : _v(std::string(v ? v : "")) {}
    AnalyticsValue(std::string v) : _v(std::move(v)) {}
    AnalyticsValue(std::string_view v) : _v(std::string(v)) {}
    const Variant& Get() const { return _v; }
    bool operator==(const AnalyticsValue& o) const = default;

private:
    Variant _v;
};

using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

class EventAnalytics {
public:
    virtual ~EventAnalytics() = default;
    virtual void ReportEvent(std::string_view name) = 0;
    virtual void ReportEvent(std::string_view name, const AnalyticsParams& params) = 0;
    // Sends what is buffered at once.
    virtual void SendBufferNow() = 0;
};

class PurchaseAnalytics {
public:
    virtual ~PurchaseAnalytics() = default;
    // The service's predefined purchase event ("purchase").
    virtual void LogPurchase(const AnalyticsParams& params) = 0;
    virtual void SendBufferNow() = 0;
};

// Whether the device reports any network connection.
class NetworkReachability {
public:
    virtual ~NetworkReachability() = default;
    virtual bool IsReachable() const = 0;
};

}  // namespace gr
