#pragma once

#include <cstdint>
#include <deque>

#include "engine/app/app.hpp"
#include "src/services/display_host.hpp"

namespace engine {
class CanvasViewport;
}

namespace tumblo {

/// The platform of a windowed run as Settings sees it: the App's window, display and GPU
/// queries, a frame counter fed by the main loop, and the frame cap and content scale applied to
/// the App and the main viewport.
class WindowDisplay final : public DisplayHost {
 public:
  /// Reads `app` (must outlive this); `viewport` (may be null) takes the content scale.
  WindowDisplay(engine::App& app, engine::CanvasViewport* viewport);
  /// Sets the viewport later (the main scene is made after the services).
  void set_viewport(engine::CanvasViewport* viewport) { _viewport = viewport; }
  /// Counts one frame at monotonic time `t` seconds.
  void count_frame(double t);
  /// Records the focus state.
  void set_focused(bool on) { _focused = on; }

  DeviceInfo device_info() const override;
  double refresh_rate() const override { return _app.refresh_rate(); }
  double frames_per_second() const override;
  bool window_focused() const override { return _focused; }
  WindowSize window_size() const override;
  void set_max_fps(int fps) override { _app.set_max_fps(fps); }
  void set_low_processor_mode(bool) override {}
  void set_content_scale(double scale) override;
  void vibrate(int) override {}

 private:
  engine::App& _app;
  engine::CanvasViewport* _viewport;
  std::deque<double> _frames;
  bool _focused = true;
};

}  // namespace tumblo
