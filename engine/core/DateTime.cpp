/*
 * Represents a moment as whole seconds since 0001-01-01 00:00:00 and converts to and from calendar
 * fields by day arithmetic. Parse and Now both go through FromParts, which does the range checks.
 * The date getters work the other way, turning the day count back into year, month and day on each
 * call.
 */
#include "engine/core/DateTime.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace gr {
namespace {

// Days from 1970-01-01 of a proleptic Gregorian date, and back (era arithmetic on 400-year
// cycles, exact for every year of the range).
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end.
    y -= m <= 2;
    // Rounds down for negative years too: -1 gives era -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year with March 1 as 0. The 153 days of five months give the month lengths: April
    // 1 is (153 + 2) / 5 = 31.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days; 719468 moves the zero point from 0000-03-01 to 1970-01-01.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. Day 1460, the leap day ending the fourth
    // year, gives 1459 / 365 = 3 and so stays in year 3.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months from March as 0: day 31 gives 157 / 153 = 1, April, and the next line makes it day 1.
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February move back to the following calendar year.
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

constexpr std::int64_t kEpochDay = DaysFromCivil(1, 1, 1);  // 0001-01-01, as days from 1970
// The last second of 9999-12-31, 23:59:59.
constexpr std::int64_t kMaxSeconds = (DaysFromCivil(9999, 12, 31) - kEpochDay) * 86400 + 86399;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
    // Expects a month from 1 to 12.
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

}  // namespace

DateTime DateTime::MaxValue() { return DateTime(kMaxSeconds); }

DateTime DateTime::Now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0. A leap second (60) is cut to 59, since
    // FromParts would return empty for it and the result is dereferenced.
    return *FromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59));
}

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second) {
    // The month is checked before DaysInMonth uses it as a table index. 2023-02-29 is refused,
    // 2024-02-29 accepted.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    const std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochDay;
    // 0001-01-02 01:00:00 is 86400 + 3600 = 90000.
    return DateTime(days * 86400 + hour * 3600 + minute * 60 + second);
}

std::optional<DateTime> DateTime::Parse(std::string_view s) {
    // "YYYY-MM-DD HH:MM:SS"
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':') return std::nullopt;
    // Takes digits only, so signs and spaces inside a field fail.
    auto number = [&](std::size_t at, std::size_t len, int& out) {
        out = 0;
        for (std::size_t i = at; i < at + len; ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            out = out * 10 + (s[i] - '0');
        }
        return true;
    };
    int y, mo, d, h, mi, sec;
    if (!number(0, 4, y) || !number(5, 2, mo) || !number(8, 2, d) || !number(11, 2, h) || !number(14, 2, mi) || !number(17, 2, sec))
        return std::nullopt;
    return FromParts(y, mo, d, h, mi, sec);
}

std::string DateTime::ToString() const {
    char buf[32];
    // Zero-padded to the 19 characters Parse expects, so the text reads back to the same moment.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", Year(), Month(), Day(), Hour(), Minute(), Second());
    return buf;
}

int DateTime::Year() const {
    int y, m, d;
    // Whole days since 0001-01-01, shifted to the 1970 base CivilFromDays works from.
    CivilFromDays(_seconds / 86400 + kEpochDay, y, m, d);
    return y;
}

int DateTime::Month() const {
    int y, m, d;
    CivilFromDays(_seconds / 86400 + kEpochDay, y, m, d);
    return m;
}

int DateTime::Day() const {
    int y, m, d;
    CivilFromDays(_seconds / 86400 + kEpochDay, y, m, d);
    return d;
}

// Compares with the room left at each end before adding, so the sum itself can't overflow. At
// second 10, adding -20 gives MinValue because -20 < -10.
DateTime DateTime::AddSeconds(std::int64_t seconds) const {
    // Saturating: far beyond either end stays at the end (and never overflows).
    if (seconds > kMaxSeconds - _seconds) return MaxValue();
    if (seconds < -_seconds) return MinValue();
    return DateTime(_seconds + seconds);
}

}  // namespace gr
