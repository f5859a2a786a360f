/*
 * Converts local date-times to and from one fixed text form and supplies the current local time,
 * which a test clock can replace. Parse moves a single position through the text with ReadNumber
 * and Expect, then checks that the fields make a real date and time. The values carry no time
 * zone.
 */
#include "game/core/DateTimeText.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace gr {
namespace {
using namespace std::chrono;

// The static is created on first use, so it does not depend on initialisation order between source
// files. An empty function means the real clock.
std::function<LocalDateTime()>& TestClock() {
    static std::function<LocalDateTime()> clock;
    return clock;
}

// Reads 1..maxDigits decimal digits at `pos`.
bool ReadNumber(std::string_view s, std::size_t& pos, int maxDigits, int& out) {
    // Reading stops at maxDigits, so a month written as "123/" yields 12 and then fails at the
    // slash.
    std::size_t start = pos;
    while (pos < s.size() && pos - start < static_cast<std::size_t>(maxDigits) && s[pos] >= '0' && s[pos] <= '9') ++pos;
    if (pos == start) return false;
    return std::from_chars(s.data() + start, s.data() + pos, out).ec == std::errc{};
}

bool Expect(std::string_view s, std::size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}
}  // namespace

LocalDateTime DateTimeText::Earliest() { return local_days{year{1} / January / 1}; }

std::string DateTimeText::Format(LocalDateTime t) {
    // Rounding down, not toward zero, keeps the time of day positive before 1970: one second
    // before that year gives 12/31/1969 23:59:59.
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> hms{t - day};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u/%02u/%04d %02d:%02d:%02d", static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(ymd.year()), static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()));
    return buf;
}

std::optional<LocalDateTime> DateTimeText::Parse(std::string_view s) {
    std::size_t pos = 0;
    int mo = 0, d = 0, y = 0, h = 0, mi = 0, se = 0;
    // The final position test rejects trailing text after the seconds.
    if (!ReadNumber(s, pos, 2, mo) || !Expect(s, pos, '/') || !ReadNumber(s, pos, 2, d) || !Expect(s, pos, '/') ||
        !ReadNumber(s, pos, 4, y) || !Expect(s, pos, ' ') || !ReadNumber(s, pos, 2, h) || !Expect(s, pos, ':') ||
        !ReadNumber(s, pos, 2, mi) || !Expect(s, pos, ':') || !ReadNumber(s, pos, 2, se) || pos != s.size())
        return std::nullopt;
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // The calendar check refuses dates such as 02/30. Year 0 needs its own test because the chrono
    // calendar accepts it.
    if (y < 1 || !ymd.ok() || h > 23 || mi > 59 || se > 59) return std::nullopt;
    return local_days{ymd} + hours{h} + minutes{mi} + seconds{se};
}

LocalDateTime DateTimeText::Now() {
    if (TestClock()) return TestClock()();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C fields count years from 1900 and months from 0, so 124 and 0 mean January 2024.
    const year_month_day ymd{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                             day{static_cast<unsigned>(local.tm_mday)}};
    // The C library allows a leap second of 60; the cap keeps the result in the same minute.
    return local_days{ymd} + hours{local.tm_hour} + minutes{local.tm_min} + seconds{std::min(local.tm_sec, 59)};
}

void DateTimeText::SetClockForTesting(std::function<LocalDateTime()> clock) { TestClock() = std::move(clock); }

}  // namespace gr
