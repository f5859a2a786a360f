#pragma once
// DateTime: a local wall-clock date and time to the second, years 1 to 9999, printed and parsed
// in one form that does not depend on the device's language: "2026-12-23 05:30:00".
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gr {

class DateTime {
public:
    // 0001-01-01 00:00:00, the earliest representable date.
    DateTime() = default;

    static DateTime MinValue() { return DateTime(); }
    static DateTime MaxValue();  // 9999-12-31 23:59:59
    // The current local date and time, to the second.
    static DateTime Now();
    // Empty when a field is out of range (month 1..12, a day the month has, hour 0..23, ...).
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    // Reads exactly the form ToString writes; empty for any other text.
    static std::optional<DateTime> Parse(std::string_view text);

    std::string ToString() const;

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(_seconds % 86400 / 3600); }
    int Minute() const { return static_cast<int>(_seconds % 3600 / 60); }
    int Second() const { return static_cast<int>(_seconds % 60); }

    // Results are held within MinValue..MaxValue.
    DateTime AddDays(std::int64_t days) const {
        constexpr std::int64_t kSpan = 4'000'000;  // more days than the whole range holds
        return AddSeconds((days > kSpan ? kSpan : days < -kSpan ? -kSpan : days) * 86400);
    }
    DateTime AddSeconds(std::int64_t seconds) const;
    // Seconds from `earlier` to this one (negative when this one comes first).
    std::int64_t SecondsSince(const DateTime& earlier) const { return _seconds - earlier._seconds; }

    friend auto operator<=>(const DateTime&, const DateTime&) = default;

private:
    explicit DateTime(std::int64_t seconds) : _seconds(seconds) {}
    std::int64_t _seconds = 0;  // since 0001-01-01 00:00:00
};

}  // namespace gr
