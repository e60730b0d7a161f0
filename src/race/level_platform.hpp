#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/math/color.hpp"
#include "engine/physics2d/physics_body2d.hpp"
#include "engine/render/texture.hpp"

namespace tumblo {

/// One solid rectangle of a level: a static body on layer 1 whose top-left corner is its
/// position, drawn as a ground block under a coloured cap (40 px tall or more) or a sky ledge.
class LevelPlatform : public engine::StaticBody2D {
 public:
  /// Body texture of each biome.
  static constexpr std::string_view BIOME_TEX[5] = {"soil", "plate", "brick", "basalt", "cobble"};
  /// Platforms this tall or taller are ground blocks (px).
  static constexpr double GROUND_BLOCK_HEIGHT = 40.0;

  /// A platform (set position, size, accent and biome before it enters the level).
  explicit LevelPlatform(std::string name = "LevelPlatform");

  /// Width and height (px).
  engine::Vec2 size{200, 80};
  /// Cap colour (biome 2 draws with 8fe3ff instead).
  engine::Color accent = engine::Color::hex("a3c8a1");
  /// World 0-4.
  int biome = 0;
  /// Drop shadow drawn.
  bool visual_shadow() const { return _shadow; }
  /// Switches the drop shadow; a change redraws.
  void set_visual_shadow(bool on);

  /// Textured details on (shared by every platform).
  static inline bool textured = true;
  /// The packaged "assets/textures/detail_<name>.png", or null; cached by name, misses too.
  static std::shared_ptr<engine::Texture> detail_tex(std::string_view name);

  /// True for a sky ledge (lower than GROUND_BLOCK_HEIGHT).
  bool is_sky_ledge() const { return size.y < GROUND_BLOCK_HEIGHT; }
  /// The cap colour drawn: `accent`, or 8fe3ff in biome 2.
  engine::Color cap_color() const;

  void enter_tree() override;
  void draw() override;

 private:
  /// Fills `pts` with the detail texture `name` tinted by `tint`, repeating every 256 × `scale`
  /// px from the world origin; false (nothing drawn) when textures are off or the file is missing.
  bool textured_fill(std::span<const engine::Vec2> pts, std::string_view name,
                     const engine::Color& tint, double scale);
  void _draw_ground_block();
  void _draw_pattern(int biome, const engine::Color& base, const engine::Color& dark,
                     const engine::Color& light);
  void _draw_cap(int biome);
  void _draw_cap_decor(int biome);
  void _draw_sky_ledge();

  bool _shadow = true;
  bool _shaped = false;
};

}  // namespace tumblo
