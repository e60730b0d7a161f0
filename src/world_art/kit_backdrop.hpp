#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/image.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vec2.hpp"
#include "engine/ui/control.hpp"
#include "src/world_art/kit_living.hpp"

namespace engine {
class DrawList;
class Texture;
}  // namespace engine

namespace tumblo {

class WorldKit;

/// The sky and landscape behind a world with a texture kit, from its "bg" pictures; in
/// foreground mode the strip that passes in front of the level. Fills its parent.
class KitBackdrop : public engine::Control {
 public:
  /// Reference height.
  static constexpr double REF_H = 720;
  /// Segment width.
  static constexpr double SEG = 1920;
  /// The world-1 mid picture's waterfalls: left x, right x, top y, bottom y (segment px).
  static constexpr std::array<std::array<double, 4>, 2> MID_FALLS{
      {{636, 702, 484, 718}, {1691, 1757, 464, 718}}};
  /// Centres of the world-1 far waterfalls (segment px).
  static constexpr std::array<double, 3> FAR_FALLS{330, 1180, 1560};
  /// The moon's place as a share of the world-1 sky picture.
  static constexpr engine::Vec2 MOON_UV{1270.0 / 1672.0, 210.0 / 941.0};
  /// First row of the world-1 foreground band.
  static constexpr double WORLD1_FG_BAND = 420;

  /// The look of one stage.
  struct Variant {
    double sky_zoom = 1;               ///< Extra zoom of the sky picture.
    engine::Vec2 sky_anchor;           ///< Share of the sky's overhang placed left and top.
    engine::Color tint{1, 1, 1, 1};    ///< Multiplied into layers.
    double fog = 0.5;                  ///< Fog strength.
    int falls = 0;                     ///< Far waterfalls (0..3).
    double flies = 1;                  ///< Fly count multiplier.
    bool warm = false;                 ///< Two-colour warm flies.
    double rays = 0;                   ///< Moon ray strength.
    double stars = 1;                  ///< Star count multiplier.
  };
  /// A drifting light (flies in world 1, particles elsewhere).
  struct Fly {
    double x = 0, y = 0, phase = 0, a = 0, b = 0, c = 0, parallax = 0, size = 1;  ///< Draws.
  };
  /// A star of the bake.
  struct Star {
    double x = 0, y = 0, size = 1;  ///< Share across, share down, size.
  };

  /// The hand-tuned world-1 variants, stage 1 first.
  static const std::array<Variant, 10> VARIANTS;
  /// The variant of a world and stage.
  static Variant variant_for(int world, int stage);
  /// The three star pictures (640 × 360) of a star list.
  static std::array<engine::Image, 3> bake_stars(const std::vector<Star>& stars);
  /// The foreground band row of a picture `height` px tall with manifest value `fg_band` (< 0:
  /// absent) in `world`.
  static double fg_band(int world, double height, double fg_band);

  /// A fresh instance with the defaults.
  KitBackdrop();
  /// Stores the kit, the stage (clamped 1..10) and the mode; answers itself.
  KitBackdrop& setup(std::shared_ptr<const WorldKit> kit, int level_in_world,
                     bool as_foreground = false);
  /// Stores the camera position (world px).
  void set_camera(engine::Vec2 c);
  /// Sets the camera's zoom (the run's gameplay zoom, 2 by default).
  void set_zoom(double z) { zoom = z; }

  bool fx_enabled = true;   ///< Draw flies or particles.
  double zoom = 2.0;        ///< Camera zoom.
  double level_width = 0;   ///< The level's width (world px); 0 when there is no level.
  int quality = -1;         ///< Tier 0..2 (below 0: from the settings on entry).

  /// The kit.
  const std::shared_ptr<const WorldKit>& kit() const { return _kit; }
  /// The stage 1..10.
  int stage() const { return _stage; }
  /// Foreground mode.
  bool foreground() const { return _foreground; }
  /// The variant in use.
  const Variant& variant() const { return _v; }
  /// The flies.
  const std::vector<Fly>& flies() const { return _flies; }
  /// The stars.
  const std::vector<Star>& stars() const { return _stars; }
  /// The living parts (background instance).
  const KitLiving& living() const { return _living; }
  /// The animation clock.
  double time() const { return _time; }
  /// Scroll of a layer with parallax factor `f` (px).
  double scroll(double f) const;

  /// Resolves the tier and builds on entry.
  void enter_tree() override;
  /// The per-frame step.
  void process(double dt) override;
  /// Paints into the draw list.
  void draw() override;

 private:
  void _draw_background(engine::DrawList& dl) const;
  void _draw_foreground(engine::DrawList& dl) const;
  void _draw_sky(engine::DrawList& dl, bool panorama) const;
  void _draw_tiled(engine::DrawList& dl, const std::shared_ptr<engine::Texture>& tex, double f,
                   double top, const engine::Color& tint) const;
  void _fog_band(engine::DrawList& dl, double cy, double h, double strength, double speed) const;
  void _draw_flies(engine::DrawList& dl) const;
  void _draw_particles(engine::DrawList& dl) const;
  void _running_water(engine::DrawList& dl, double x0, double x1, double y0, double y1,
                      double a) const;
  void _draw_falls(engine::DrawList& dl, double mid_top) const;
  bool _reduced_motion() const;

  std::shared_ptr<const WorldKit> _kit;
  int _stage = 1;
  bool _foreground = false;
  engine::Vec2 _cam;
  double _time = 0;
  Variant _v;
  std::string _fx_kind = "fireflies";
  bool _night = false;
  engine::Color _fogc{1, 1, 1, 1};
  std::vector<Fly> _flies;
  std::vector<Star> _stars;
  std::array<std::shared_ptr<engine::Texture>, 3> _star_tex;
  KitLiving _living;
  bool _built = false;
};

}  // namespace tumblo
