#include "src/race/level_platform.hpp"

#include <algorithm>
#include <array>
#include <map>

#include "engine/io/image.hpp"
#include "engine/io/paths.hpp"

namespace tumblo {

namespace {

// Per biome: body base of a ground block, stone of a sky ledge, crystal of a sky ledge.
constexpr std::string_view BODY_BASE[5] = {"dcb98a", "d6a25c", "a497cf", "6e3c42", "f0b4d0"};
constexpr std::string_view LEDGE_STONE[5] = {"b9c6de", "d9b077", "7a6cb8", "5e3338", "e8aed0"};
constexpr std::string_view LEDGE_CRYSTAL[5] = {"7ff0dd", "ffd26b", "c79bff", "ff9a5c", "ff9ccf"};
constexpr std::string_view BIOME2_ACCENT = "8fe3ff";

engine::Color lighten(engine::Color c, double k) {
  return engine::Color(c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a);
}
engine::Color darken(engine::Color c, double k) {
  return engine::Color(c.r * (1 - k), c.g * (1 - k), c.b * (1 - k), c.a);
}

}  // namespace

LevelPlatform::LevelPlatform(std::string name) : StaticBody2D(std::move(name)) {
  collision_layer = 1;
  collision_mask = 0;
}

std::shared_ptr<engine::Texture> LevelPlatform::detail_tex(std::string_view name) {
  static std::map<std::string, std::shared_ptr<engine::Texture>, std::less<>> cache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  std::shared_ptr<engine::Texture> tex;
  std::string rel = "assets/textures/detail_" + std::string(name) + ".png";
  if (auto img = engine::load_png(engine::asset_path(rel)))
    tex = engine::Texture::from_image(std::move(*img));
  cache.emplace(std::string(name), tex);
  return tex;
}

void LevelPlatform::set_visual_shadow(bool on) {
  if (on == _shadow) return;
  _shadow = on;
  queue_redraw();
}

void LevelPlatform::enter_tree() {
  if (!_shaped) {
    _shaped = true;
    add_shape(engine::Shape2D::rectangle(size), size * 0.5);
  }
  StaticBody2D::enter_tree();
}

void LevelPlatform::draw() {
  int b = std::clamp(biome, 0, 4);
  engine::Color cap = b == 2 ? engine::Color::hex(BIOME2_ACCENT) : accent;
  double w = size.x, h = size.y;
  if (h < GROUND_BLOCK_HEIGHT) {
    engine::Color stone = engine::Color::hex(LEDGE_STONE[b]);
    if (_shadow) draw_rect(engine::Rect2(6, h + 4, w - 12, 8), engine::Color(0, 0, 0, 0.16));
    const std::array<engine::Vec2, 4> under = {engine::Vec2(4, h), engine::Vec2(w - 4, h),
                                               engine::Vec2(w * 0.62, h + 18),
                                               engine::Vec2(w * 0.38, h + 18)};
    draw_colored_polygon(under, darken(stone, 0.22));
    draw_rect(engine::Rect2(0, 0, w, h), stone);
    draw_rect(engine::Rect2(0, 0, w, std::min(5.0, h)), cap);
    const std::array<engine::Vec2, 3> crystal = {engine::Vec2(w * 0.5 - 6, h + 14),
                                                 engine::Vec2(w * 0.5 + 6, h + 14),
                                                 engine::Vec2(w * 0.5, h + 30)};
    draw_colored_polygon(crystal, engine::Color::hex(LEDGE_CRYSTAL[b]));
    return;
  }
  engine::Color base = engine::Color::hex(BODY_BASE[b]);
  if (_shadow) draw_rect(engine::Rect2(8, 10, w, h), engine::Color(0, 0, 0, 0.14));
  bool tiled = false;
  if (textured) {
    if (auto tex = detail_tex(BIOME_TEX[b])) {
      // Tiled from the body's corner (the canvas repeats textures by tiling).
      draw_texture_rect(tex, engine::Rect2(0, 0, w, h), true, base);
      tiled = true;
    }
  }
  if (!tiled) draw_rect(engine::Rect2(0, 0, w, h), base);
  draw_rect(engine::Rect2(0, 0, 4, h), lighten(base, 0.1));
  draw_rect(engine::Rect2(w - 4, 0, 4, h), darken(base, 0.22));
  // The cap with its back lip.
  draw_rect(engine::Rect2(-3, -4, w + 6, 16), cap);
  draw_rect(engine::Rect2(-3, 12, w + 6, 4), darken(cap, 0.22));
  draw_rect(engine::Rect2(-3, -4, w + 6, 3), lighten(cap, 0.3));
}

}  // namespace tumblo
