#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/scene_tree.hpp"
#include "engine/io/image.hpp"
#include "engine/math/color.hpp"
#include "engine/render/gl_render_device.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "src/ui/theme_builder.hpp"

namespace tumblo::test {

// A tree with a GUI viewport of the game's theme, rendered off screen on demand.
struct UiRender {
  engine::SceneTree tree;
  engine::GuiViewport* vp;
  std::unique_ptr<engine::GlRenderDevice> device;
  engine::Image last;

  explicit UiRender(int w = 720, int h = 480) {
    tree.use_fake_clock();
    vp = tree.root()->make_child<engine::GuiViewport>("Gui");
    vp->set_size(engine::Vec2(w, h));
    vp->clear_color = engine::Color::hex("8fd3f4");
    vp->set_theme(ThemeBuilder::build());
    device = engine::GlRenderDevice::create_offscreen(w, h);
  }
  // Steps a few frames (layout, tweens) and renders into `name`.png under the test output.
  bool render(const std::string& name, double settle = 0.5) {
    tree.advance(settle);
    if (!device) return false;
    vp->render(*device);
    last = vp->read_back(*device);
    const std::filesystem::path dir = std::filesystem::path(TUMBLO_TEST_OUTPUT_DIR) / "ui";
    std::filesystem::create_directories(dir);
    return engine::save_png((dir / (name + ".png")).string(), last);
  }
  engine::Color at(int x, int y) const {
    const uint8_t* p = &last.pixels[(static_cast<size_t>(y) * last.width + x) * 4];
    return engine::Color(p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0);
  }
  // Share of pixels of a rectangle that differ from `bg` by more than `tol` in some channel.
  double coverage(int x0, int y0, int w, int h, const engine::Color& bg, double tol = 0.08) const {
    int hit = 0, all = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        if (x < 0 || y < 0 || x >= last.width || y >= last.height) continue;
        const engine::Color c = at(x, y);
        ++all;
        if (std::abs(c.r - bg.r) > tol || std::abs(c.g - bg.g) > tol || std::abs(c.b - bg.b) > tol)
          ++hit;
      }
    return all ? static_cast<double>(hit) / all : 0.0;
  }
  // True when some pixel of the rectangle is within `tol` of `c`.
  bool has_color(int x0, int y0, int w, int h, const engine::Color& c, double tol = 0.06) const {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        if (x < 0 || y < 0 || x >= last.width || y >= last.height) continue;
        const engine::Color p = at(x, y);
        if (std::abs(p.r - c.r) < tol && std::abs(p.g - c.g) < tol && std::abs(p.b - c.b) < tol)
          return true;
      }
    return false;
  }
};

}  // namespace tumblo::test
