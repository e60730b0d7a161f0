/*
 * Checks the calendar arithmetic and the two clocks built on it. Dates are converted to day counts
 * from 1970-01-01 and back, the fake clock is moved by hand through time zones and frame steps,
 * and the system clock is held to loose bounds because its readings vary.
 */
#include "engine/core/clock.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Clock, CivilDaysRoundTripTable) {
  struct Case {
    int y, m, d;
    int64_t days;
  };
  // The rows sit on the awkward spots: the day before the epoch is negative, 2000 has a 29
  // February, and 1900 and 2100 do not.
  const Case cases[] = {
      {1970, 1, 1, 0},     {1969, 12, 31, -1},   {2000, 2, 29, 11016}, {2000, 3, 1, 11017},
      {2024, 1, 1, 19723}, {2024, 2, 29, 19782}, {2100, 3, 1, 47541},  {1900, 3, 1, -25508},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.days);
    EXPECT_EQ(days_from_civil(c.y, c.m, c.d), c.days);
    EXPECT_EQ(civil_from_days(c.days), (LocalDate{c.y, c.m, c.d}));
  }
  // Covers about 2190 years on either side of 1970; the stride of 997 days keeps landing on
  // different months and days.
  for (int64_t d = -800000; d < 800000; d += 997)
    EXPECT_EQ(
        days_from_civil(civil_from_days(d).year, civil_from_days(d).month, civil_from_days(d).day),
        d);
}

TEST(Clock, FakeClockDatesAndZones) {
  FakeClock c(1704067200.5);  // 2024-01-01T00:00:00.5 UTC
  EXPECT_EQ(c.unix_time_int(), 1704067200);
  EXPECT_EQ(c.local_date_text(), "2024-01-01");
  EXPECT_EQ(c.local_datetime_text(), "2024-01-01T00:00:00");
  c.set_timezone_offset_minutes(-60);
  EXPECT_EQ(c.local_datetime_text(), "2023-12-31T23:00:00");
  EXPECT_EQ(c.local_date(), (LocalDate{2023, 12, 31}));
  c.set_timezone_offset_minutes(7 * 60);  // Jakarta
  EXPECT_EQ(c.timezone_offset_minutes(), 420);
  c.set_local_datetime({2024, 8, 17, 9, 5, 3});
  EXPECT_EQ(c.local_datetime_text(), "2024-08-17T09:05:03");
  // The zone is still +7 hours, so 09:05:03 local time has to be stored as 02:05:03 UTC.
  EXPECT_EQ(c.unix_time_int(), unix_from_datetime({2024, 8, 17, 2, 5, 3}));
  // Negative seconds must round down to the previous day, not towards zero.
  EXPECT_EQ(format_datetime(datetime_from_unix(-1)), "1969-12-31T23:59:59");
}

TEST(Clock, FakeClockTicksAddUpExactly) {
  FakeClock c;
  for (int i = 0; i < 600; ++i) c.advance(1.0 / 60.0);
  // Fractions must carry over between steps: cutting each one to 16666 µs would end at 9999600.
  EXPECT_EQ(c.ticks_usec(), 10000000);
  EXPECT_EQ(c.ticks_msec(), 10000);
  EXPECT_NEAR(c.unix_time(), 1704067210.0, 1e-6);
  c.advance(-5);  // wall time may step back; ticks never do
  EXPECT_EQ(c.ticks_usec(), 10000000);
  c.set_ticks_usec(42);
  EXPECT_EQ(c.ticks_usec(), 42);
}

TEST(Clock, SystemClockIsMonotonicAndPlausible) {
  SystemClock c;
  int64_t a = c.ticks_usec();
  int64_t b = c.ticks_usec();
  // Two quick readings may fall in the same microsecond, so equality is allowed.
  EXPECT_GE(b, a);
  EXPECT_GT(c.unix_time(), 1.6e9);
  LocalDateTime now = c.local_datetime();
  EXPECT_GE(now.year, 2023);
  EXPECT_EQ(c.local_date_text().size(), 10u);
  EXPECT_LE(std::abs(c.timezone_offset_minutes()), 14 * 60);
}

}  // namespace
}  // namespace engine
