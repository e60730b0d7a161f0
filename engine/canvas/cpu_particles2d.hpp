#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/canvas/node2d.hpp"
#include "engine/core/signal.hpp"
#include "engine/math/rng.hpp"
#include "engine/render/gradient.hpp"

namespace engine {

/// A CPU particle emitter: continuous or one-shot bursts; each particle lives `lifetime` seconds,
/// leaves within `spread` degrees of `direction` at a speed from a range, falls with `gravity`,
/// turns at an angular speed from a range, has a scale from a range and takes its colour from
/// `color` times the colour ramp, sampled by age or at a random point chosen at birth. Seeded, so
/// a seed gives the same particles.
class CPUParticles2D : public Node2D {
 public:
  /// Shape particles are born in.
  enum class EmissionShape { Point, Sphere, Rectangle };

  using Node2D::Node2D;

  int amount = 16;                  ///< Particles per cycle.
  double lifetime = 1.0;            ///< Life of one particle (seconds).
  bool one_shot = false;            ///< Emit one cycle, then stop and emit `finished`.
  double explosiveness = 0.0;       ///< 0 spreads births over the cycle, 1 bursts them all at once.
  Vec2 direction{1, 0};             ///< Main direction of travel.
  double spread = 45.0;             ///< Half-angle around `direction` (degrees).
  Vec2 gravity{0, 98};              ///< Acceleration (px/s²).
  double initial_velocity_min = 0;  ///< Lowest start speed (px/s).
  double initial_velocity_max = 0;  ///< Highest start speed (px/s).
  double angular_velocity_min = 0;  ///< Lowest turning speed (degrees/s).
  double angular_velocity_max = 0;  ///< Highest turning speed (degrees/s).
  double damping = 0;               ///< Speed lost per second (px/s²).
  double scale_amount_min = 1;      ///< Smallest scale.
  double scale_amount_max = 1;      ///< Largest scale.
  Color color{1, 1, 1, 1};          ///< Base colour.
  std::optional<Gradient> color_ramp;  ///< Colour over the particle's life (0 birth, 1 death).
  /// How a particle samples `color_ramp`.
  enum class RampMode {
    Age,     ///< By age: every particle walks the ramp from birth to death.
    Random,  ///< At a random point along the ramp, chosen at birth and kept for life.
  };
  RampMode color_ramp_mode = RampMode::Age;  ///< Sampling of the colour ramp.
  EmissionShape emission_shape = EmissionShape::Point;  ///< Where particles are born.
  double emission_sphere_radius = 0;                    ///< Radius of the Sphere shape (px).
  Vec2 emission_rect_extents;                           ///< Half-size of the Rectangle shape (px).
  double particle_size = 6;                             ///< Side of an untextured particle (px).
  bool round_particles = true;       ///< Untextured particles are discs (else squares).
  std::shared_ptr<Texture> texture;  ///< Picture of a particle (null: a disc or square).

  /// Starts or stops emitting.
  void set_emitting(bool on);
  /// True while emitting.
  bool emitting() const { return _emitting; }
  /// Clears all particles and starts a new cycle.
  void restart();
  /// Seeds the generator (the same seed gives the same particles).
  void set_seed(uint64_t seed) { _rng.seed(seed); }
  /// Particles alive now.
  int alive_count() const;
  /// Steps the simulation by `dt` seconds (process calls it).
  void step(double dt);

  void process(double dt) override { step(dt); }
  void draw() override;

  /// Emitted when a one-shot cycle has ended and its last particle died.
  Signal<> finished;

  /// One live particle (read for tests and custom drawing).
  struct Particle {
    Vec2 position;        ///< Local position (px).
    Vec2 velocity;        ///< px/s.
    double rotation = 0;  ///< Radians.
    double angular = 0;   ///< Radians per second.
    double scale = 1;     ///< Scale.
    double age = 0;       ///< Seconds lived.
    double ramp_at = 0;   ///< Point on the colour ramp under RampMode::Random (0…1).
    bool alive = false;   ///< In use.
  };
  /// The particle slots.
  const std::vector<Particle>& particles() const { return _particles; }
  /// The colour `p` is drawn in now.
  Color particle_color(const Particle& p) const;

 private:
  void _spawn();
  bool _emitting = true;
  double _cycle_time = 0;
  int _spawned_in_cycle = 0;
  bool _cycle_done = false;
  Rng _rng{1};
  std::vector<Particle> _particles;
};

}  // namespace engine
