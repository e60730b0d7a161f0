/*
 * Turns gameplay moments into short-lived particles and draws them. emit() reads the effects level
 * and reduced motion from the settings and hands over to spawn(), which appends a burst to the
 * shared bit list. process() ages that list through step() and asks for a redraw, and draw()
 * derives size and opacity from how much of its life a bit has left. The kit is needed for the
 * spark pictures alone; the other shapes are plain geometry.
 */
#include "src/world_art/kit_fx.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/core/scene_tree.hpp"
#include "engine/io/random_bytes.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/texture.hpp"
#include "src/services/settings.hpp"
#include "src/world_art/world_kit.hpp"

namespace tumblo {

namespace {
constexpr double TAU = 2 * std::numbers::pi;

// The clock value stands in when random bytes cannot be had or come back with the wrong size.
uint64_t fresh_seed() {
  uint64_t s = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  if (auto bytes = engine::random_bytes(sizeof s); bytes && bytes->size() == sizeof s)
    std::memcpy(&s, bytes->data(), sizeof s);
  return s;
}
}  // namespace

KitFx::KitFx() : _rng(fresh_seed()) { z_index = 11; }

KitFx& KitFx::setup(std::shared_ptr<const WorldKit> kit) {
  _kit = std::move(kit);
  return *this;
}

void KitFx::emit(engine::Vec2 point, FeedbackEvent event) {
  const engine::SceneTree* t = tree();
  const Settings* s = t ? Settings::get(*t) : nullptr;
  // Without a tree or settings the burst uses level 1 and full motion.
  spawn(point, event, s ? s->effects_level() : 1, s && s->reduced_motion());
}

void KitFx::spawn(engine::Vec2 point, FeedbackEvent event, int level, bool calm) {
  if (level <= 0) return;
  // Levels above 1 multiply the counts by 1.6 and the cast drops the fraction, so a landing gives
  // 4 or 6 bits and a hit 7 or 11 shards.
  const double mul = level == 1 ? 1.0 : 1.6;
  const auto r = [this](double a, double b) { return _rng.randf_range(a, b); };
  const auto add = [this](engine::Vec2 p, engine::Vec2 v, double life, Kind k, double g, double s) {
    // Life is passed twice: once as the countdown and once as the fixed maximum that draw()
    // divides by.
    _bits.push_back(Bit{p, v, life, life, k, g, s, _rng.randf() * TAU});
  };
  switch (event) {
    case FeedbackEvent::LAND: {
      const int n = static_cast<int>(4 * mul);
      for (int i = 0; i < n; ++i) {
        const double side = i % 2 == 0 ? -1 : 1;
        add(point + engine::Vec2(side * (6 + 3 * i), -3), engine::Vec2(side * r(30, 70), r(-40, -15)),
            0.45, Kind::Dust, 220, r(2.0, 3.5));
      }
      break;
    }
    case FeedbackEvent::COIN: {
      add(point, {}, 0.35, Kind::Ring, 0, 10);
      const int n = static_cast<int>(4 * mul);
      for (int i = 0; i < n; ++i) {
        const double a = TAU * i / (4 * mul) + r(0, 0.4), sp = r(60, 110);
        add(point, engine::Vec2(std::cos(a), std::sin(a)) * sp, 0.5, Kind::Spark, 60, r(10, 15));
      }
      break;
    }
    case FeedbackEvent::HIT: {
      const int n = static_cast<int>(7 * mul);
      for (int i = 0; i < n; ++i) {
        const double a = r(0, TAU), sp = r(70, 160);
        add(point, engine::Vec2(std::cos(a), std::sin(a)) * sp, 0.55, Kind::Shard, 300, r(2.5, 4.0));
      }
      add(point, {}, 0.3, Kind::Flash, 0, 26);
      break;
    }
    case FeedbackEvent::CHECKPOINT: {
      const int n = static_cast<int>(8 * mul);
      for (int i = 0; i < n; ++i) {
        const engine::Vec2 p = point + engine::Vec2(r(-22, 22), r(10, 40));
        // Sparks start below the point and rise; the negative gravity speeds them up on the way.
        add(p, engine::Vec2(0, r(-120, -60) * (calm ? 0.4 : 1.0)), 0.9, Kind::Spark, -20, r(9, 14));
      }
      break;
    }
    case FeedbackEvent::CLEAR: {
      const int n = static_cast<int>(14 * mul);
      for (int i = 0; i < n; ++i) {
        const double a = TAU * i / (14 * mul), sp = r(120, 220) * (calm ? 0.5 : 1.0);
        add(point, engine::Vec2(std::cos(a), std::sin(a)) * sp, 1.0, Kind::Spark, 90, r(12, 20));
      }
      add(point, {}, 0.5, Kind::Ring, 0, 18);
      break;
    }
    default:
      return;
  }
  // New bits sit at the back, so trimming the front drops the oldest. With 85 alive, a clear at
  // level 2 adds 23 and 18 are removed.
  if (_bits.size() > MAX_BITS)
    _bits.erase(_bits.begin(), _bits.begin() + static_cast<std::ptrdiff_t>(_bits.size() - MAX_BITS));
  queue_redraw();
}

void KitFx::step(double dt) {
  // Going backwards means an erase shifts only bits that were already stepped.
  for (size_t i = _bits.size(); i-- > 0;) {
    Bit& b = _bits[i];
    b.p += b.v * dt;
    b.v.y += b.g * dt;
    b.life -= dt;
    if (b.life <= 0) _bits.erase(_bits.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void KitFx::process(double dt) {
  // The check comes before step(), so the frame in which the last bit dies still redraws and wipes
  // it off the canvas.
  if (_bits.empty()) return;
  step(dt);
  queue_redraw();
}

void KitFx::draw() {
  engine::DrawList& dl = canvas();
  const std::vector<std::string> fx =
      _kit ? WorldKit::paths(_kit->data().value("fx", engine::Json::array())) : std::vector<std::string>{};
  for (const Bit& b : _bits) {
    // u runs from 0 at birth to 1 at death. Opacity stays full until 37.5 % of the life has
    // passed, then falls evenly to 0.
    const double u = 1 - b.life / b.max, a = std::clamp(1.6 * b.life / b.max, 0.0, 1.0);
    switch (b.kind) {
      case Kind::Spark: {
        if (fx.empty() || !_kit) break;
        const int n = static_cast<int>(fx.size());
        // Age picks the frame: with 4 pictures, u = 0.6 gives frame 2. The clamp keeps u = 1
        // inside the list.
        const int i = std::clamp(static_cast<int>(u * n), 0, n - 1);
        if (auto tex = _kit->tx(fx[static_cast<size_t>(i)]))
          dl.add_texture_rect(tex, engine::Rect2(b.p.x - b.s / 2, b.p.y - b.s / 2, b.s, b.s), false,
                              engine::Color(1, 1, 1, a));
        break;
      }
      case Kind::Ring:
        dl.add_arc(b.p, b.s + 26 * u, 0, TAU, 28, engine::Color(1.0, 0.9, 0.6, 0.8 * a), 2.5, true);
        break;
      case Kind::Dust:
        dl.add_circle(b.p, b.s * (1 + u), engine::Color(0.72, 0.78, 0.95, 0.55 * a));
        break;
      case Kind::Shard: {
        const double t = b.rot + 6 * u, c = std::cos(t), s = std::sin(t);
        const engine::Vec2 q[4] = {{0, -1.6 * b.s}, {b.s, 0}, {0, 1.6 * b.s}, {-b.s, 0}};
        engine::Vec2 pts[4];
        for (int k = 0; k < 4; ++k)
          pts[k] = b.p + engine::Vec2(q[k].x * c - q[k].y * s, q[k].x * s + q[k].y * c);
        dl.add_colored_polygon(pts, engine::Color(0.8, 0.72, 1.0, a));
        break;
      }
      case Kind::Flash:
        dl.add_circle(b.p, b.s * (1 + u), engine::Color(0.85, 0.75, 1.0, 0.35 * a));
        break;
    }
  }
}

}  // namespace tumblo
