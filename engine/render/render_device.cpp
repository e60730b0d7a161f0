/*
 * Gives the null device its counters and blank read-backs, and saves screenshots of any device
 * through read_pixels().
 */
#include "engine/render/render_device.hpp"

namespace engine {

void NullRenderDevice::render_canvas(const CanvasFrame& frame, const std::shared_ptr<Texture>&,
                                     std::optional<Color>) {
  // Counted although nothing is drawn, so frames_rendered() and last_draw_calls() still answer
  // without a GPU.
  _frames++;
  _last_calls = frame.calls.size();
}

Image NullRenderDevice::read_pixels(const std::shared_ptr<Texture>& target) {
  if (target) return Image(target->width(), target->height());
  return Image(static_cast<int>(_size.x), static_cast<int>(_size.y));
}

bool save_screenshot(RenderDevice& device, const std::shared_ptr<Texture>& target,
                     const std::string& path) {
  Image img = device.read_pixels(target);
  return save_png(path, img);
}

}  // namespace engine
