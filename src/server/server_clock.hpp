#pragma once

#include <chrono>

namespace tumblo::server {

/// The server's two clocks, never mixed: monotonic seconds for rate limits, cooldowns, graces and
/// timers; wall-clock Unix seconds for everything stored and for invite, code and queue expiry.
class ServerClock {
 public:
  virtual ~ServerClock() = default;
  /// Monotonic time, seconds since an arbitrary start.
  virtual double mono() const = 0;
  /// Wall-clock time, Unix seconds with fraction.
  virtual double wall() const = 0;
};

/// The real clocks.
class SystemServerClock final : public ServerClock {
 public:
  /// Monotonic seconds since this clock was made.
  double mono() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
  }
  /// Unix seconds now.
  double wall() const override {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }

 private:
  std::chrono::steady_clock::time_point _start = std::chrono::steady_clock::now();
};

/// A clock that moves only when told (tests and benchmarks).
class FakeServerClock final : public ServerClock {
 public:
  /// Monotonic seconds set by the test.
  double mono() const override { return mono_s; }
  /// Unix seconds set by the test.
  double wall() const override { return wall_s; }
  /// Moves both clocks forward by `s` seconds.
  void advance(double s) {
    mono_s += s;
    wall_s += s;
  }
  /// Current monotonic time, seconds.
  double mono_s = 1000.0;
  /// Current wall-clock time, Unix seconds.
  double wall_s = 1.75e9;
};

}  // namespace tumblo::server
