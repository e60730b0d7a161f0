#pragma once

// The online match screen's rig with a GL device: renders offscreen, writes PNGs under the test
// output folder and reads pixels back.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/io/image.hpp"
#include "engine/render/gl_render_device.hpp"
#include "engine/render3d/gl_viewport_backend.hpp"
#include "tests/src/online/arena_screen_rig.hpp"

namespace tumblo::testing {

using engine::Color;
using engine::Vec2;

// A rig with a GL device whose context the 3D views draw in; frees the GUI while it is current.
struct Render {
  explicit Render(Vec2 size = {1280, 720}) {
    device = engine::GlRenderDevice::create_offscreen(static_cast<int>(size.x),
                                                      static_cast<int>(size.y));
    if (device) backend = std::make_unique<engine::GlViewport3DBackend>(*device);
    rig = std::make_unique<ArenaScreenRig>(true, size);
  }
  ~Render() {
    if (device) device->make_current();
    rig->vp->free_now();
    rig.reset();
    backend.reset();
  }
  bool shot(const std::string& name) {
    if (!device) return false;
    rig->vp->update_layout();
    engine::render_sub_viewports(*rig->tree, *backend);
    rig->vp->render(*device);
    img = rig->vp->read_back(*device);
    const auto dir = std::filesystem::path(TUMBLO_TEST_OUTPUT_DIR) / "online";
    std::filesystem::create_directories(dir);
    return engine::save_png((dir / (name + ".png")).string(), img);
  }
  // Smallest RGB distance to `want` in a square window.
  double nearest(int cx, int cy, int half, Color want) const {
    double best = 9;
    for (int y = cy - half; y <= cy + half; ++y)
      for (int x = cx - half; x <= cx + half; ++x) {
        if (!img.contains(x, y)) continue;
        const Color p = img.get_pixel(x, y);
        best = std::min(best,
                        std::abs(p.r - want.r) + std::abs(p.g - want.g) + std::abs(p.b - want.b));
      }
    return best;
  }
  std::unique_ptr<engine::GlRenderDevice> device;
  std::unique_ptr<engine::GlViewport3DBackend> backend;
  std::unique_ptr<ArenaScreenRig> rig;
  engine::Image img;
};


}  // namespace tumblo::testing
