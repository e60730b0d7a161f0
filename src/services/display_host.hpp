#pragma once

#include <memory>

#include "src/core/device_info.hpp"

namespace tumblo {

/// Window size in px.
struct WindowSize {
  int width = 0;   ///< px.
  int height = 0;  ///< px.
  bool operator==(const WindowSize&) const = default;
};

/// The platform as the settings service sees it: the device and display queries, the measured
/// frame rate, focus, and the switches it applies (frame cap, low-processor mode, content scale,
/// vibration). The application host provides the real one; HeadlessDisplay stands in without a
/// window, tests fake it.
class DisplayHost {
 public:
  virtual ~DisplayHost() = default;
  /// The device, described once when Settings starts.
  virtual DeviceInfo device_info() const = 0;
  /// Display refresh rate as reported, Hz (1 or less when unknown).
  virtual double refresh_rate() const = 0;
  /// Frames counted over the last second.
  virtual double frames_per_second() const = 0;
  /// True while the game window has input focus.
  virtual bool window_focused() const = 0;
  /// Window size in px.
  virtual WindowSize window_size() const = 0;
  /// Sets the frame cap, frames per second (0: none).
  virtual void set_max_fps(int fps) = 0;
  /// Switches the redraw-only-on-change mode.
  virtual void set_low_processor_mode(bool on) = 0;
  /// Sets the root window's content scale factor.
  virtual void set_content_scale(double scale) = 0;
  /// Vibrates the handheld for `ms` milliseconds.
  virtual void vibrate(int ms) = 0;
};

/// The platform without a window: no display ("headless"), a 60 Hz refresh rate, always
/// focused, and a measured rate equal to the frame cap.
class HeadlessDisplay final : public DisplayHost {
 public:
  /// This machine's platform name and processor count, adapter "null".
  HeadlessDisplay();
  /// The device.
  DeviceInfo device_info() const override { return _device; }
  /// 60 Hz.
  double refresh_rate() const override { return 60.0; }
  /// The frame cap (60 without one).
  double frames_per_second() const override { return _max_fps > 0 ? _max_fps : 60.0; }
  /// Always true.
  bool window_focused() const override { return true; }
  /// 1280 × 720.
  WindowSize window_size() const override { return {1280, 720}; }
  /// Remembers the cap.
  void set_max_fps(int fps) override { _max_fps = fps; }
  /// Nothing to switch.
  void set_low_processor_mode(bool) override {}
  /// Remembers the scale.
  void set_content_scale(double scale) override { _scale = scale; }
  /// No handheld.
  void vibrate(int) override {}
  /// The last frame cap set.
  int max_fps() const { return _max_fps; }
  /// The last content scale set.
  double content_scale() const { return _scale; }

 private:
  DeviceInfo _device;
  int _max_fps = 0;
  double _scale = 1.0;
};

}  // namespace tumblo
