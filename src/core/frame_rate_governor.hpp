#pragma once

#include <string>
#include <string_view>

namespace tumblo {

/// Watches the frames the device delivers and, when the preset in force cannot hold its target
/// for long enough, sets a ceiling one preset lower. Also keeps the display refresh-rate watch.
/// Not saved: the ceiling lasts until the next quality selection or the end of the program.
class FrameRateGovernor {
 public:
  /// A frame is slow below this fraction of the target rate.
  static constexpr double PERF_MIN_RATIO = 0.75;
  /// Net slow seconds that trigger a downgrade.
  static constexpr double PERF_SLOW_SECONDS = 8.0;
  /// Seconds waited after every reset of the window and every change of preset or target.
  static constexpr double PERF_WARMUP_SECONDS = 4.0;
  /// Seconds waited after a downgrade.
  static constexpr double PERF_COOLDOWN_SECONDS = 12.0;
  /// A frame longer than this (seconds) resets the window.
  static constexpr double PERF_MAX_FRAME_GAP = 5.0;
  /// Longest time one frame may add or remove, seconds.
  static constexpr double PERF_MAX_SAMPLE_TIME = 0.5;
  /// Seconds between two refresh-rate readings.
  static constexpr double DISPLAY_POLL_SECONDS = 2.0;
  /// Smallest refresh-rate difference that counts as a change, Hz.
  static constexpr double DISPLAY_CHANGE_HZ = 0.5;
  /// A good frame removes this many times its length from the slow time.
  static constexpr double RECOVERY_FACTOR = 2.0;

  /// Slow time 0, warm-up 4 s, no observed signature.
  void reset_window();
  /// Clears the ceiling, the reason and the downgrade count.
  void clear_ceiling();
  /// Observes one frame of `frame_seconds` at the measured rate `measured_fps` while `effective`
  /// at `target` fps is in force. True when it has just set a (new) ceiling.
  bool observe(double frame_seconds, double measured_fps, std::string_view effective, int target);

  /// Adds `dt` seconds to the refresh poll; true (and the poll restarts) once 2 s have passed.
  bool display_poll_due(double dt);
  /// Takes a refresh-rate reading: the first is only remembered; later ones answer true (and
  /// are remembered) when they differ by 0.5 Hz or more.
  bool take_display_reading(double hz);

  /// The ceiling preset, "" for none.
  const std::string& ceiling() const { return _performance_ceiling; }
  /// Reason of the last downgrade, "" for none.
  const std::string& reason() const { return _performance_reason; }
  /// Downgrades since the last quality selection.
  int downgrades() const { return _performance_downgrades; }
  /// Observed seconds still to wait before measuring.
  double warmup() const { return _performance_warmup; }
  /// Net seconds spent below the slow threshold.
  double slow_time() const { return _slow_time; }
  /// The measured signature "<preset>:<target>", "" when none.
  const std::string& observed_profile() const { return _observed_profile; }
  /// The refresh rate last taken as current, Hz (-1 before the first reading).
  double last_display_hz() const { return _last_display_hz; }

 private:
  std::string _performance_ceiling;
  std::string _performance_reason;
  int _performance_downgrades = 0;
  double _performance_warmup = PERF_WARMUP_SECONDS;
  double _slow_time = 0.0;
  std::string _observed_profile;
  double _display_poll = 0.0;
  double _last_display_hz = -1.0;
};

}  // namespace tumblo
