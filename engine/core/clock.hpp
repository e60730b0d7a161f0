#pragma once

#include <cstdint>
#include <string>

namespace engine {

/// A calendar date.
struct LocalDate {
  int year = 1970;  ///< Full year, e.g. 2024.
  int month = 1;    ///< 1 to 12.
  int day = 1;      ///< 1 to 31.
  bool operator==(const LocalDate&) const = default;
};

/// A calendar date with a wall-clock time.
struct LocalDateTime {
  int year = 1970;  ///< Full year.
  int month = 1;    ///< 1 to 12.
  int day = 1;      ///< 1 to 31.
  int hour = 0;     ///< 0 to 23.
  int minute = 0;   ///< 0 to 59.
  int second = 0;   ///< 0 to 59.
  bool operator==(const LocalDateTime&) const = default;
  /// The date part.
  LocalDate date() const { return {year, month, day}; }
};

/// Days from 1970-01-01 to the given proleptic Gregorian date (negative before it).
int64_t days_from_civil(int year, int month, int day);
/// The proleptic Gregorian date `days` days after 1970-01-01.
LocalDate civil_from_days(int64_t days);
/// Unix seconds of a date-time read as UTC.
int64_t unix_from_datetime(const LocalDateTime& dt);
/// The UTC date-time of whole Unix seconds.
LocalDateTime datetime_from_unix(int64_t unix_seconds);
/// "YYYY-MM-DD".
std::string format_date(const LocalDate& d);
/// "YYYY-MM-DDTHH:MM:SS".
std::string format_datetime(const LocalDateTime& dt);

/// Every source of time the game reads: monotonic ticks, wall time, local calendar.
class Clock {
 public:
  virtual ~Clock() = default;
  /// Monotonic microseconds since the clock started.
  virtual int64_t ticks_usec() const = 0;
  /// Monotonic milliseconds since the clock started.
  int64_t ticks_msec() const { return ticks_usec() / 1000; }
  /// Wall time in seconds since the Unix epoch, with a fraction.
  virtual double unix_time() const = 0;
  /// Wall time in whole seconds since the Unix epoch (rounded down).
  int64_t unix_time_int() const;
  /// Offset of local time from UTC in minutes (east positive), now.
  virtual int timezone_offset_minutes() const = 0;
  /// Local date and time now.
  virtual LocalDateTime local_datetime() const = 0;
  /// Local date now.
  LocalDate local_date() const { return local_datetime().date(); }
  /// Local date now as "YYYY-MM-DD".
  std::string local_date_text() const { return format_date(local_date()); }
  /// Local date and time now as "YYYY-MM-DDTHH:MM:SS".
  std::string local_datetime_text() const { return format_datetime(local_datetime()); }
};

/// The machine's clocks (steady clock for ticks, system clock and time zone for wall time).
class SystemClock final : public Clock {
 public:
  /// Starts the monotonic ticks at 0 now.
  SystemClock();
  /// Monotonic microseconds since this clock was made.
  int64_t ticks_usec() const override;
  /// System wall time in Unix seconds.
  double unix_time() const override;
  /// The system time zone's offset from UTC in minutes.
  int timezone_offset_minutes() const override;
  /// Local date and time from the system time zone.
  LocalDateTime local_datetime() const override;

 private:
  int64_t _start_ns;
};

/// A clock that moves only when told (tests); local time is UTC plus a settable offset.
class FakeClock final : public Clock {
 public:
  /// Starts at tick 0 and at `unix_seconds` wall time (default 2024-01-01T00:00:00 UTC).
  explicit FakeClock(double unix_seconds = 1704067200.0) : _unix_base(unix_seconds) {}
  /// Monotonic microseconds advanced so far.
  int64_t ticks_usec() const override { return _ticks_usec; }
  /// The set wall time in Unix seconds.
  double unix_time() const override { return _unix_base + _unix_moved; }
  /// The set time-zone offset in minutes.
  int timezone_offset_minutes() const override { return _tz_minutes; }
  /// Wall time plus the offset, as a calendar date-time.
  LocalDateTime local_datetime() const override;

  /// Moves both the ticks and the wall time forward by `seconds` (negative is ignored for ticks).
  void advance(double seconds);
  /// Sets the monotonic ticks in microseconds.
  void set_ticks_usec(int64_t usec) { _ticks_usec = usec; }
  /// Sets the wall time in Unix seconds (ticks unchanged).
  void set_unix_time(double unix_seconds) {
    _unix_base = unix_seconds;
    _unix_moved = 0.0;
  }
  /// Sets the wall time so that local time reads `local` with the current offset.
  void set_local_datetime(const LocalDateTime& local);
  /// Sets the time-zone offset in minutes east of UTC.
  void set_timezone_offset_minutes(int minutes) { _tz_minutes = minutes; }

 private:
  int64_t _ticks_usec = 0;
  double _unix_base;  // kept apart from the small sum of advances, which stays exact
  double _unix_moved = 0.0;
  int _tz_minutes = 0;
  double _tick_remainder_usec = 0.0;
};

}  // namespace engine
