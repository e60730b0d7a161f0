/*
 * Answers display queries from the App and measures the frame rate as the number of frame times
 * kept from the last second.
 */
#include "src/app/window_display.hpp"

#include "engine/canvas/canvas_viewport.hpp"

namespace tumblo {

WindowDisplay::WindowDisplay(engine::App& app, engine::CanvasViewport* viewport)
    : _app(app), _viewport(viewport) {}

void WindowDisplay::count_frame(double t) {
  // Times must not decrease, since old ones are dropped from the front only. With frames at 0, 0.5
  // and 1.0 all three count; one at 1.1 drops the first.
  _frames.push_back(t);
  while (!_frames.empty() && _frames.front() < t - 1.0) _frames.pop_front();
}

double WindowDisplay::frames_per_second() const {
  return static_cast<double>(_frames.size());
}

DeviceInfo WindowDisplay::device_info() const {
  DeviceInfo d;
  d.platform = engine::App::platform_name();
  d.mobile = d.platform == "Android" || d.platform == "iOS";
  d.cores = engine::App::processor_count();
  d.gpu = _app.adapter_name();
  d.vendor = _app.adapter_vendor();
  d.graphics_api = "OpenGL 3.3";
  d.display = _app.headless() ? "headless" : engine::App::env_or("SDL_VIDEODRIVER", "sdl");
  return d;
}

WindowSize WindowDisplay::window_size() const {
  const engine::Vec2 s = _app.window_size();
  return {static_cast<int>(s.x), static_cast<int>(s.y)};
}

void WindowDisplay::set_content_scale(double scale) {
  if (_viewport) _viewport->set_ui_scale(scale);
}

}  // namespace tumblo
