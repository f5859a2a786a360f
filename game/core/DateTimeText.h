#pragma once
// Local dates and times in one fixed, invariant text form, "MM/dd/yyyy HH:mm:ss" (month first,
// 24-hour clock, no names), whatever the device's language.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace gr {

using LocalDateTime = std::chrono::local_seconds;

class DateTimeText {
public:
    // 01/01/0001 00:00:00, the earliest date the text form holds.
    static LocalDateTime Earliest();
    static std::string Format(LocalDateTime t);
    // Accepts the form Format writes (one- or two-digit month, day and hour are also read);
    // anything else, or a date that does not exist, is nullopt.
    static std::optional<LocalDateTime> Parse(std::string_view text);
    // The device's local date and time now.
    static LocalDateTime Now();
    // Test only: a clock to answer Now ({} restores the real one).
    static void SetClockForTesting(std::function<LocalDateTime()> clock);
};

}  // namespace gr
