/*
 * Pins down the text form, validation and arithmetic of calendar times with one-second resolution.
 * Most checks go from text to a value and back to text, so parsing and printing are tested against
 * each other. Results outside years 1 to 9999 are expected to stop at the nearest limit and not
 * wrap or fail.
 */
#include "engine/core/DateTime.h"

#include <gtest/gtest.h>

namespace gr {
namespace {

TEST(DateTimeTest, PrintsAndParsesOneForm) {
    // Covers both ends of the range, the seconds on either side of 1970, leap days in 2024 and
    // 2000, and the day after the February of 1900, which had no 29th.
    const char* texts[] = {"0001-01-01 00:00:00", "9999-12-31 23:59:59", "2024-02-29 12:00:00", "2026-12-23 05:30:00",
                           "1970-01-01 00:00:00", "1969-12-31 23:59:59", "2000-02-29 00:00:01", "1900-03-01 10:09:08"};
    for (const char* t : texts) {
        auto d = DateTime::Parse(t);
        ASSERT_TRUE(d) << t;
        EXPECT_EQ(d->ToString(), t);
    }
    EXPECT_EQ(DateTime().ToString(), "0001-01-01 00:00:00");
    EXPECT_EQ(DateTime::MinValue(), DateTime());
    EXPECT_EQ(DateTime::MaxValue().ToString(), "9999-12-31 23:59:59");
    auto d = DateTime::Parse("2026-12-23 05:30:07");
    EXPECT_EQ(d->Year(), 2026);
    EXPECT_EQ(d->Month(), 12);
    EXPECT_EQ(d->Day(), 23);
    EXPECT_EQ(d->Hour(), 5);
    EXPECT_EQ(d->Minute(), 30);
    EXPECT_EQ(d->Second(), 7);

    const DateTime now = DateTime::Now();
    // Holds only if Now carries no fraction of a second that equality would see, since the text
    // has none.
    EXPECT_EQ(DateTime::Parse(now.ToString()), now);
    EXPECT_GT(now, *DateTime::Parse("2020-01-01 00:00:00"));
}

TEST(DateTimeTest, RejectsOtherText) {
    // Most entries are one slip away from the accepted form. The last has the right length but a
    // line break in place of the final digit.
    const char* bad[] = {"", "2026-12-23", "2026-12-23T05:30:00", "2026-12-23 5:30:00", "2026-12-23 05:30:00Z",
                         " 2026-12-23 05:30:00", "2026-13-01 00:00:00", "2026-00-10 00:00:00", "2026-02-29 00:00:00",
                         "1900-02-29 00:00:00", "2026-04-31 00:00:00", "2026-12-23 24:00:00", "2026-12-23 05:60:00",
                         "2026-12-23 05:30:60", "0000-12-31 00:00:00", "12/23/2026 05:30:00", "2026-1a-23 05:30:00",
                         "+026-12-23 05:30:00", "2026-12-23 05:30:0\n"};
    for (const char* t : bad) EXPECT_FALSE(DateTime::Parse(t)) << '"' << t << '"';
    EXPECT_FALSE(DateTime::FromParts(2026, 2, 29));
    EXPECT_TRUE(DateTime::FromParts(2028, 2, 29));
}

TEST(DateTimeTest, ArithmeticAndOrder) {
    // Clamping lands on the limit itself and drops the time of day: midnight on the last day plus
    // 5 gives 23:59:59. The INT64 cases would overflow if the days were turned into seconds before
    // being limited.
    struct Case {
        const char* from;
        std::int64_t days;
        const char* want;
    } cases[] = {
        {"0001-01-01 00:00:00", 1, "0001-01-02 00:00:00"},   {"2026-12-31 23:59:59", 1, "2027-01-01 23:59:59"},
        {"2024-02-28 08:00:00", 1, "2024-02-29 08:00:00"},   {"2023-02-28 08:00:00", 1, "2023-03-01 08:00:00"},
        {"2026-03-01 00:00:00", -1, "2026-02-28 00:00:00"},  {"2026-12-23 05:30:00", 365, "2027-12-23 05:30:00"},
        {"9999-12-31 00:00:00", 5, "9999-12-31 23:59:59"},   {"0001-01-05 00:00:00", -10, "0001-01-01 00:00:00"},
        {"2026-12-23 05:30:00", INT64_MAX, "9999-12-31 23:59:59"}, {"2026-12-23 05:30:00", INT64_MIN, "0001-01-01 00:00:00"},
    };
    for (auto& c : cases) EXPECT_EQ(DateTime::Parse(c.from)->AddDays(c.days).ToString(), c.want) << c.from << " + " << c.days;

    const auto a = *DateTime::Parse("2026-12-23 05:30:00");
    const auto b = *DateTime::Parse("2026-12-23 05:30:01");
    EXPECT_LT(a, b);
    EXPECT_GT(b, a);
    EXPECT_NE(a, b);
    EXPECT_EQ(b.SecondsSince(a), 1);
    EXPECT_EQ(a.AddSeconds(1), b);
    EXPECT_EQ(a.AddDays(1).SecondsSince(a), 86400);
    EXPECT_LT(DateTime::MinValue().AddDays(1), a) << "the earliest date plus a day is long past";
}

}  // namespace
}  // namespace gr
