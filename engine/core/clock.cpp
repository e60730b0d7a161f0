/*
 * Converts between calendar dates and day or second counts with integer arithmetic, and reads time
 * from the system or from a hand-driven clock. Date-times go through a day number plus the seconds
 * within that day. The fake clock uses the same conversions in both directions, so setting a local
 * time and reading it back agree.
 */
#include "engine/core/clock.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace engine {
namespace {
// C++ division truncates toward zero, which would put times before 1970 on the wrong day: -1 /
// 86400 is 0, but the floor is -1.
int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
}  // namespace

// Howard Hinnant's days-from-civil algorithm (public domain arithmetic).
int64_t days_from_civil(int year, int month, int day) {
  int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
  int64_t era = floor_div(y, 400);
  int64_t yoe = y - era * 400;
  // Months count from March, which puts the leap day at the end of the counted year; January and
  // February therefore belong to the year before. For 1970-01-01, y is 1969, mp 10 and doy 306.
  int64_t mp = (month + 9) % 12;
  int64_t doy = (153 * mp + 2) / 5 + day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

LocalDate civil_from_days(int64_t days) {
  int64_t z = days + 719468;
  int64_t era = floor_div(z, 146097);
  int64_t doe = z - era * 146097;
  // Takes out the leap days so that dividing by 365 gives the year of the era. On its last day,
  // 146096, this is (146096 - 100 + 4 - 1) / 365 = 399; without the final term it would reach 400.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t d = doy - (153 * mp + 2) / 5 + 1;
  int64_t m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int>(y + (m <= 2 ? 1 : 0)), static_cast<int>(m), static_cast<int>(d)};
}

int64_t unix_from_datetime(const LocalDateTime& dt) {
  return days_from_civil(dt.year, dt.month, dt.day) * 86400 + dt.hour * 3600 + dt.minute * 60 +
         dt.second;
}

LocalDateTime datetime_from_unix(int64_t unix_seconds) {
  int64_t days = floor_div(unix_seconds, 86400);
  // Stays within 0 to 86399 even before 1970: second -1 gives day -1 and rest 86399, which is
  // 1969-12-31T23:59:59.
  int64_t rest = unix_seconds - days * 86400;
  LocalDate d = civil_from_days(days);
  return {d.year,
          d.month,
          d.day,
          static_cast<int>(rest / 3600),
          static_cast<int>(rest / 60 % 60),
          static_cast<int>(rest % 60)};
}

std::string format_date(const LocalDate& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

std::string format_datetime(const LocalDateTime& dt) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", dt.year, dt.month, dt.day,
                dt.hour, dt.minute, dt.second);
  return buf;
}

int64_t Clock::unix_time_int() const {
  return static_cast<int64_t>(std::floor(unix_time()));
}

SystemClock::SystemClock()
    : _start_ns(std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now().time_since_epoch())
                    .count()) {}

int64_t SystemClock::ticks_usec() const {
  int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now().time_since_epoch())
                    .count();
  return (now - _start_ns) / 1000;
}

double SystemClock::unix_time() const {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::microseconds>(now).count() / 1e6;
}

int SystemClock::timezone_offset_minutes() const {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return static_cast<int>(local.tm_gmtoff / 60);
}

LocalDateTime SystemClock::local_datetime() const {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

LocalDateTime FakeClock::local_datetime() const {
  return datetime_from_unix(static_cast<int64_t>(std::floor(unix_time())) + _tz_minutes * 60LL);
}

void FakeClock::advance(double seconds) {
  _unix_moved += seconds;
  if (seconds <= 0) return;
  // Keep sub-microsecond parts so many small steps add up exactly.
  double usec = seconds * 1e6 + _tick_remainder_usec;
  // Three advances of 0.4 µs add one tick on the third and carry about 0.2 onward.
  double whole = std::floor(usec);
  _tick_remainder_usec = usec - whole;
  _ticks_usec += static_cast<int64_t>(whole);
}

void FakeClock::set_local_datetime(const LocalDateTime& local) {
  // Undoes the offset that local_datetime() adds: 12:00 at +60 minutes is stored as 11:00 UTC. Set
  // the offset first, since changing it later shifts the local reading.
  set_unix_time(static_cast<double>(unix_from_datetime(local) - _tz_minutes * 60LL));
}

}  // namespace engine
