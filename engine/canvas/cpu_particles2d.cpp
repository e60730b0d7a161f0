/*
 * Simulates and draws particles held in a vector of reusable slots. A step of positive length ages
 * and moves the live ones, then births those the cycle time makes due, then ends a one-shot whose
 * particles are gone. Births follow the movement loop, so a new particle first moves in the next
 * step. Stopping emission halts births, while living particles run out their time.
 */
#include "engine/canvas/cpu_particles2d.hpp"

#include <algorithm>
#include <cmath>

#include "engine/math/math_util.hpp"

namespace engine {

void CPUParticles2D::set_emitting(bool on) {
  // Only a change from stopped to emitting rewinds the cycle, so repeating the call with true does
  // not start it over.
  if (on && !_emitting) {
    _cycle_time = 0;
    _spawned_in_cycle = 0;
    _cycle_done = false;
  }
  _emitting = on;
}

void CPUParticles2D::restart() {
  _particles.clear();
  _cycle_time = 0;
  _spawned_in_cycle = 0;
  _cycle_done = false;
  _emitting = true;
  queue_redraw();
}

int CPUParticles2D::alive_count() const {
  return static_cast<int>(std::count_if(_particles.begin(), _particles.end(),
                                        [](const Particle& p) { return p.alive; }));
}

void CPUParticles2D::_spawn() {
  Particle p;
  p.alive = true;
  switch (emission_shape) {
    case EmissionShape::Point:
      break;
    case EmissionShape::Sphere: {
      // The square root spreads points evenly over the disc: with radius 10, a draw of 0.25 gives
      // r = 5, and that inner disc holds a quarter of the area.
      double a = _rng.randf_range(0, TAU), r = emission_sphere_radius * std::sqrt(_rng.randf());
      p.position = Vec2(std::cos(a), std::sin(a)) * r;
      break;
    }
    case EmissionShape::Rectangle:
      p.position = Vec2(_rng.randf_range(-emission_rect_extents.x, emission_rect_extents.x),
                        _rng.randf_range(-emission_rect_extents.y, emission_rect_extents.y));
      break;
  }
  double base = direction.length_squared() > 0 ? direction.angle() : 0.0;
  double ang = base + deg_to_rad(_rng.randf_range(-spread, spread));
  double speed = _rng.randf_range(initial_velocity_min, initial_velocity_max);
  p.velocity = Vec2(std::cos(ang), std::sin(ang)) * speed;
  p.angular = deg_to_rad(_rng.randf_range(angular_velocity_min, angular_velocity_max));
  p.scale = _rng.randf_range(scale_amount_min, scale_amount_max);
  // Drawn only in this mode, so age-sampled emitters keep their seeded sequences.
  if (color_ramp_mode == RampMode::Random) p.ramp_at = _rng.randf();
  // Dead slots are refilled first, so the vector grows only when every slot is alive. That growth
  // may reallocate, so births must not run inside a loop over the slots.
  for (Particle& slot : _particles) {
    if (!slot.alive) {
      slot = p;
      return;
    }
  }
  _particles.push_back(p);
}

void CPUParticles2D::step(double dt) {
  if (dt <= 0) return;
  bool had_particles = alive_count() > 0;
  for (Particle& p : _particles) {
    if (!p.alive) continue;
    p.age += dt;
    if (p.age >= lifetime) {
      p.alive = false;
      continue;
    }
    p.velocity += gravity * dt;
    if (damping > 0) {
      double s = p.velocity.length();
      double ns = std::max(0.0, s - damping * dt);
      p.velocity = s > 0 ? p.velocity * (ns / s) : p.velocity;
    }
    p.position += p.velocity * dt;
    p.rotation += p.angular * dt;
  }
  if (_emitting && !_cycle_done && amount > 0 && lifetime > 0) {
    _cycle_time += dt;
    // Births are spread over the cycle; explosiveness squeezes them toward its start.
    double window = lifetime * (1.0 - std::clamp(explosiveness, 0.0, 1.0));
    // With lifetime 1, amount 16 and explosiveness 0, a cycle time of 0.25 gives floor(4) + 1 = 5
    // births due; a near-zero window skips the division.
    int due =
        window <= 1e-9
            ? amount
            : std::min(amount, static_cast<int>(std::floor(_cycle_time / window * amount)) + 1);
    while (_spawned_in_cycle < due) {
      _spawn();
      _spawned_in_cycle++;
    }
    if (_cycle_time >= lifetime) {
      if (one_shot) {
        _cycle_done = true;
      } else {
        // Carries the overshoot into the next cycle: 1.05 with lifetime 1 leaves 0.05.
        _cycle_time = std::fmod(_cycle_time, lifetime);
        _spawned_in_cycle = 0;
      }
    }
  }
  if (one_shot && _cycle_done && _emitting && alive_count() == 0) {
    // Cleared before the signal, so a restart() called from a handler is not undone.
    _emitting = false;
    finished.emit();
  }
  // The earlier count covers the step in which the last particle dies, which still needs a redraw
  // to erase it.
  if (had_particles || alive_count() > 0) queue_redraw();
}

Color CPUParticles2D::particle_color(const Particle& p) const {
  if (!color_ramp) return color;
  const double t = color_ramp_mode == RampMode::Random ? p.ramp_at
                   : lifetime > 0                      ? p.age / lifetime
                                                       : 0.0;
  return color * color_ramp->sample(t);
}

void CPUParticles2D::draw() {
  for (const Particle& p : _particles) {
    if (!p.alive) continue;
    const Color c = particle_color(p);
    if (texture) {
      Vec2 half = texture->size() * (0.5 * p.scale);
      draw_set_transform(p.position, p.rotation);
      draw_texture_rect(texture, Rect2(-half, half * 2), false, c);
    } else if (round_particles) {
      draw_set_transform(Vec2());
      draw_circle(p.position, particle_size * 0.5 * p.scale, c, true, 1, true);
    } else {
      double h = particle_size * 0.5 * p.scale;
      draw_set_transform(p.position, p.rotation);
      draw_rect(Rect2(-h, -h, 2 * h, 2 * h), c);
    }
  }
  draw_set_transform(Vec2());
}

}  // namespace engine
