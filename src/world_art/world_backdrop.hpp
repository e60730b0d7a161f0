#pragma once

#include <memory>

#include "engine/core/future.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vec2.hpp"
#include "engine/ui/control.hpp"
#include "src/world_art/world_style.hpp"

namespace engine {
class Texture;
}

namespace tumblo {

/// The procedural scenery of one campaign world behind a level or a menu page. Fills its
/// parent; never takes pointer input; clips to its rectangle.
class WorldBackdrop : public engine::Control {
 public:
  WorldBackdrop();
  /// Clamps `world` to 1..30, takes its style row and catalogue colours; returns itself.
  WorldBackdrop& setup(int world);
  /// Places the layers for camera `c` (only x matters). Call after entering the tree.
  void set_camera(engine::Vec2 c);
  /// While false the particles freeze where they are; the water keeps animating.
  void set_fx_enabled(bool on);
  /// Whether the particles move.
  bool fx_enabled() const { return _fx_enabled; }
  /// The world shown (1..30).
  int world_no() const { return _world_no; }
  /// The world's style row.
  const WorldStyleRow& style() const { return *_style; }
  /// The world's base colour.
  engine::Color base() const { return _base; }

  int quality = -1;            ///< 0..2; below 0 takes the settings' tier on entry.
  bool bake = true;            ///< Bakes the layers into textures once on screen.
  bool layers_enabled = true;  ///< False shows only the particles.

  /// A still picture of `world` at `px` seen from camera x `cam_x`, rendered under `host`
  /// (which must be in the tree); nothing when it could not be rendered. Cached (six entries).
  static engine::Future<std::shared_ptr<engine::Texture>> bake_preview(engine::Control& host,
                                                                       int world, engine::Vec2 px,
                                                                       double cam_x = 600.0);
  /// Empties the preview cache.
  static void clear_cache();

  void enter_tree() override;
  void draw() override;

 private:
  int _world_no = 1;
  const WorldStyleRow* _style = nullptr;
  engine::Color _base{0.25, 0.42, 0.26, 1.0};
  engine::Color _accent{1, 1, 1, 1};
  engine::Color _light{1, 1, 1, 1};
  engine::Vec2 _cam;
  bool _fx_enabled = true;
};

}  // namespace tumblo
