/*
 * Turns a stream of frame readings into occasional quality downgrades, and separately spots
 * changes of refresh rate. observe passes each frame through gap check, signature check and
 * warm-up before it touches the slow time.
 */
#include "src/core/frame_rate_governor.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "src/core/graphics_options.hpp"

namespace tumblo {

void FrameRateGovernor::reset_window() {
  _slow_time = 0.0;
  _performance_warmup = PERF_WARMUP_SECONDS;
  _observed_profile.clear();
}

void FrameRateGovernor::clear_ceiling() {
  _performance_ceiling.clear();
  _performance_reason.clear();
  _performance_downgrades = 0;
}

bool FrameRateGovernor::observe(double frame_seconds, double measured_fps,
                                std::string_view effective, int target) {
  if (!(frame_seconds > 0.0) || frame_seconds > PERF_MAX_FRAME_GAP || !(measured_fps > 0.0)) {
    reset_window();
    return false;
  }
  // Capping the step stops one long hitch from counting as seconds of slowness.
  const double dt = std::min(frame_seconds, PERF_MAX_SAMPLE_TIME);
  char signature[64];
  std::snprintf(signature, sizeof signature, "%.*s:%d", static_cast<int>(effective.size()),
                effective.data(), target);
  if (_observed_profile != signature) {
    _observed_profile = signature;
    _slow_time = 0.0;
    // Taking the larger value keeps a 12-second cooldown from being cut to 4 when the preset
    // changes after a downgrade.
    _performance_warmup = std::max(_performance_warmup, PERF_WARMUP_SECONDS);
  }
  if (_performance_warmup > 0.0) {
    _performance_warmup = std::max(0.0, _performance_warmup - dt);
    return false;
  }
  if (effective == "low") {
    _slow_time = 0.0;
    return false;
  }
  if (measured_fps < PERF_MIN_RATIO * target) {
    _slow_time += dt;
  } else {
    // Good frames count double: 6 slow seconds followed by 1 good second leave 4.
    _slow_time = std::max(0.0, _slow_time - RECOVERY_FACTOR * dt);
  }
  if (_slow_time < PERF_SLOW_SECONDS) return false;
  const std::string_view lower = GraphicsOptions::lower_preset(effective);
  if (lower == effective) return false;
  _performance_ceiling = std::string(lower);
  ++_performance_downgrades;
  char reason[96];
  std::snprintf(reason, sizeof reason, "FPS tidak stabil: %.0f / %d FPS", measured_fps, target);
  _performance_reason = reason;
  reset_window();
  // Must follow reset_window, which sets the shorter warm-up.
  _performance_warmup = PERF_COOLDOWN_SECONDS;
  return true;
}

bool FrameRateGovernor::display_poll_due(double dt) {
  _display_poll += dt;
  if (_display_poll < DISPLAY_POLL_SECONDS) return false;
  _display_poll = 0.0;
  return true;
}

bool FrameRateGovernor::take_display_reading(double hz) {
  if (_last_display_hz < 0.0) {
    _last_display_hz = hz;
    return false;
  }
  // Small differences are not remembered, so slow drift adds up: after 60.0, a reading of 60.3
  // answers false and 60.6 answers true.
  if (std::abs(hz - _last_display_hz) < DISPLAY_CHANGE_HZ) return false;
  _last_display_hz = hz;
  return true;
}

}  // namespace tumblo
