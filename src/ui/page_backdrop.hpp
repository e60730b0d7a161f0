#pragma once

#include <string_view>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/vec2.hpp"
#include "engine/ui/control.hpp"

namespace tumblo {

/// The still background of the classic-look pages: a sky gradient with three clouds, three
/// rolling grassy hills, a meadow of small flowers on the front hill and a faint paw pattern.
/// Drawn in one pass on every resize and colour change; never animates; ignores the pointer.
class PageBackdrop : public engine::Control {
 public:
  /// The paw pattern, drawn repeating.
  static constexpr std::string_view PAW = "assets/startup/paw_pattern.png";
  /// The grass detail, drawn repeating over the hills.
  static constexpr std::string_view GRASS = "assets/textures/detail_grass.png";
  /// Number of flowers.
  static constexpr int FLOWER_COUNT = 70;

  /// A backdrop with the default colours.
  PageBackdrop();
  /// Sky colour at the top (redraws).
  void set_top_color(const engine::Color& c);
  /// Sky colour at the bottom (redraws).
  void set_bottom_color(const engine::Color& c);
  /// Base colour of the hills (redraws).
  void set_hill_color(const engine::Color& c);
  /// Sky colour at the top.
  engine::Color top_color = engine::Color::hex("8fd3f4");
  /// Sky colour at the bottom.
  engine::Color bottom_color = engine::Color::hex("fff3dc");
  /// Base colour of the hills.
  engine::Color hill_color = engine::Color::hex("8fd16a");
  /// Draw the paw pattern (at the next redraw).
  bool show_paws = true;
  /// Draw the flowers (at the next redraw).
  bool flowers = true;

  /// The front hill's surface at x for a backdrop of `w` × `h` px.
  static double front_surface(double x, double w, double h);
  /// One flower: its number (0 … 69, which picks the colours) and its centre (px).
  struct Flower {
    int index;         ///< 0 … FLOWER_COUNT − 1.
    engine::Vec2 pos;  ///< Centre, px.
  };
  /// The flowers of a backdrop of `w` × `h` px; flowers with no room below the hill are left
  /// out (small heights, zero width).
  static std::vector<Flower> flower_positions(double w, double h);

  void draw() override;

 protected:
  void size_changed() override { queue_redraw(); }
};

}  // namespace tumblo
