#pragma once

#include <string>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/rng.hpp"
#include "engine/math/vec2.hpp"
#include "src/world_art/world_style.hpp"

namespace engine {
class DrawList;
}

namespace tumblo {

/// One drifting particle of the procedural backdrop (reference units).
struct BackdropParticle {
  double x = 0;    ///< Position x.
  double y = 0;    ///< Position y.
  double vx = 0;   ///< Drift velocity x (units/s).
  double vy = 0;   ///< Drift velocity y (units/s).
  double s = 1;    ///< Size factor 0.6..1.4.
  double ph = 0;   ///< Sway and twinkle phase (radians).
  double rot = 0;  ///< Turn of leaves, petals and confetti (radians).
};

/// The procedural painters of one world's scenery, drawing in the 720-unit reference frame
/// (y down, one segment 1920 wide at the given x offset). Pure readers of their members: the
/// same members give the same command list.
class BackdropPainter {
 public:
  /// Reference height.
  static constexpr double REF_H = 720;
  /// Segment width.
  static constexpr double SEG = 1920;

  int world_no = 1;                          ///< World 1..30.
  const WorldStyleRow* style = nullptr;      ///< The world's row (never null once set up).
  engine::Color base{0x6a / 255.0, 0x5a / 255.0, 0xcd / 255.0, 1};  ///< Base colour.
  engine::Color accent{0xf5 / 255.0, 0xde / 255.0, 0xb3 / 255.0, 1};  ///< Accent colour.
  engine::Color light{1, 1, 1, 1};           ///< Light colour.
  double cam_x = 0;                          ///< Camera x (water).
  double time = 0;                           ///< Seconds since entry (water).
  /// The catalogue's accent colours, world 1 first (banners and orbs need exactly 30).
  std::vector<engine::Color> catalogue_accents;

  /// Sets the world and its row (clamped to 1..30).
  void set_world(int world);
  /// Far ridge colour derived from the row and base.
  engine::Color far_color() const;
  /// Mid ridge colour derived from the row and base.
  engine::Color mid_color() const;

  /// Sky gradient, stars and sky body (offset ignored; 4200 units wide).
  void paint_sky(engine::DrawList& dl, double offset) const;
  /// One segment of clouds.
  void paint_clouds(engine::DrawList& dl, double offset) const;
  /// One segment of a ridge of `kind` at depth 1 (far) or 2 (mid) in colour `c`.
  void paint_ridge(engine::DrawList& dl, double offset, const std::string& kind, int depth,
                   const engine::Color& c) const;
  /// The far ridge segment (row's far kind).
  void paint_far(engine::DrawList& dl, double offset) const;
  /// The mid ridge segment (row's mid kind).
  void paint_mid(engine::DrawList& dl, double offset) const;
  /// Two landmarks of the row's kind in one segment.
  void paint_landmark(engine::DrawList& dl, double offset) const;
  /// One landmark at foot `g`, colour `c`, scale `s`.
  void landmark(engine::DrawList& dl, engine::Vec2 g, const engine::Color& c, double s) const;
  /// The fixed fog (offset ignored).
  void paint_fog(engine::DrawList& dl, double offset) const;
  /// One segment of the prop row and its ground strip.
  void paint_props(engine::DrawList& dl, double offset) const;
  /// One prop of the row's kind at foot `g`, taking its draws from `rng`.
  void prop(engine::DrawList& dl, engine::Vec2 g, double s, const engine::Color& c,
            engine::Rng& rng) const;
  /// The water band `view_w` units wide (nothing without water).
  void paint_water(engine::DrawList& dl, double view_w) const;
  /// Every particle of the row's kind.
  void paint_fx(engine::DrawList& dl, const std::vector<BackdropParticle>& parts) const;

  /// Ridge top y at segment-local x.
  double height(double x, int depth, const std::string& kind) const;
  /// sin(2π k x / 1920 + phase).
  static double wave(double x, double k, double phase);

  /// A fresh particle from `rng` (`anywhere`: random height, else entering).
  BackdropParticle new_particle(engine::Rng& rng, bool anywhere) const;
  /// Fills `parts` for tier `quality` (reduced motion halves the count).
  void spawn_particles(std::vector<BackdropParticle>& parts, engine::Rng& rng, int quality,
                       bool reduced_motion) const;
  /// Moves and recycles the particles over `delta` seconds in a view `view_w` wide.
  void step_particles(std::vector<BackdropParticle>& parts, engine::Rng& rng, double delta,
                      double view_w, bool reduced_motion) const;
  /// The water and highlight colours of a water kind.
  static void water_colors(const std::string& kind, engine::Color& water, engine::Color& hi);

 private:
  void ridge_fill(engine::DrawList& dl, double offset, int depth, const std::string& kind,
                  const engine::Color& c) const;
};

}  // namespace tumblo
