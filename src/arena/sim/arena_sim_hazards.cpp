// Platforms, shrinking bounds, hazard objects and their hits: steps 4, 5 and 9 of a match step.
#include <algorithm>
#include <cmath>

#include "engine/math/math_util.hpp"
#include "src/arena/sim/arena_sim.hpp"

namespace tumblo::sim {

namespace {

// Applies to "crumble" platforms only; "collapse" ones take their delay from the map.
constexpr double CRUMBLE_DELAY = 2.4;
constexpr double SWING_RADIUS = 52;
constexpr double BEE_RADIUS = 34;
constexpr double BEE_HEIGHT = 40;
constexpr double GHOST_RADIUS = 40;
constexpr double GHOST_START_Y = 120;
constexpr double GHOST_X_MIN = 200;
constexpr double GHOST_X_MAX = 1400;
// Seconds a new ghost stays harmless and still; the next constant is the rest after it touches a
// runner.
constexpr double GHOST_FIRST_REST = 1.6;
constexpr double GHOST_HIT_REST = 2.0;
constexpr double GHOST_LATE_T = 45;
constexpr double GHOST_AIM_ABOVE = 40;
constexpr double CAR_HALF_W = 60;
constexpr double CAR_H = 56;
constexpr double DROP_IMPACT_S = 0.25;
constexpr double DROP_LIFT = 20;
// A sweep is dropped once its left edge is this far outside either side of the map.
constexpr double SWEEP_MARGIN = 400;
constexpr double GEYSER_QUIET_S = 6;
constexpr double BODY_HALF = ArenaSim::BODY_W / 2;

// Piecewise linear lookup; keys must ascend by their first value. Outside the keys the end values
// hold, and an empty list gives 0. With keys (0, 900) and (10, 700), x = 4 gives 900 - 200 * 0.4 =
// 820.
double lerp_keys(const std::vector<std::pair<double, double>>& keys, double x) {
  if (keys.empty()) return 0;
  if (x <= keys.front().first) return keys.front().second;
  if (x > keys.back().first) return keys.back().second;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (keys[i].first >= x) {
      const auto& a = keys[i - 1];
      const auto& b = keys[i];
      // The floor keeps two keys at the same position from dividing by zero.
      const double span = std::max(0.001, b.first - a.first);
      return a.second + (b.second - a.second) * ((x - a.first) / span);
    }
  }
  return keys.back().second;
}

}  // namespace

// Retires platforms and moves the rest. Positions are computed from `_t` rather than accumulated,
// so they cannot drift; `gone` is never cleared here.
void ArenaSim::_platforms_step() {
  for (size_t i = 0; i < _platforms.size(); ++i) {
    PlatformState& p = _platforms[i];
    if (p.gone) continue;
    // Zeroed before the removal checks, so a platform that goes this step keeps no leftover
    // movement.
    p.dx = 0;
    p.dy = 0;
    if (p.def.remove_at && _t >= *p.def.remove_at) {
      p.gone = true;
      _event(EventKind::PlatGone);
      continue;
    }
    // Platforms broken by a landing go without an event; only a timed removal raises `PlatGone`.
    if (p.def.kind == "collapse" && p.touch >= 0 && _t - p.touch >= p.def.delay) {
      p.gone = true;
      continue;
    }
    if (p.def.kind == "crumble" && p.touch >= 0 && _t - p.touch >= CRUMBLE_DELAY) {
      p.gone = true;
      continue;
    }
    const double ox = p.def.x, oy = p.def.y;
    if (p.def.orbit) {
      const OrbitDef& o = *p.def.orbit;
      const double a = engine::TAU * _t / o.period + o.phase;
      // The orbit centre is the middle of the platform across but its top edge in height, hence
      // the half width taken off x alone.
      p.def.x = o.cx + std::cos(a) * o.rx - p.def.w / 2;
      p.def.y = o.cy + std::sin(a) * o.ry;
    }
    if (p.def.lift) {
      const LiftDef& l = *p.def.lift;
      // Starts at y1 when `_t` is 0, reaches y0 after half a period and returns. It runs after the
      // orbit, so a platform with both takes its height from the lift.
      p.def.y = l.y1 + (l.y0 - l.y1) * (0.5 - 0.5 * std::cos(engine::TAU * _t / l.period));
    }
    p.dx = p.def.x - ox;
    p.dy = p.def.y - oy;
  }
}

// Closes the safe zone over the last 30% of the time cap. With a cap of 100 s and a width of 1600,
// t = 85 gives k = 0.5 and a zone from 330 to 1270; at the cap it is 720 to 880. The final width
// is 160 px on any map. On false, x0 and x1 are left untouched.
bool ArenaSim::_shrink_active(double& x0, double& x1) const {
  if (_arena.mode != ArenaMode::Survival || _arena.has_rise()) return false;
  const double cap = _arena.cap_s;
  const double k = std::clamp((_t - 0.7 * cap) / (0.3 * cap), 0.0, 1.0);
  if (k <= 0) return false;
  const double w = _arena.width;
  x0 = -60 + k * (w / 2 - 20);
  x1 = w + 60 - k * (w / 2 - 20);
  return true;
}

// Roster order matters: callers pick from this list by a random index, so another order would
// choose other runners from the same seed.
void ArenaSim::_alive_targets(std::vector<int>& out) const {
  out.clear();
  for (size_t i = 0; i < _players.size(); ++i)
    if (_players[i].in_play()) out.push_back(static_cast<int>(i));
}

// Rebuilds `_hz` from nothing each step, while bands, marks and ghosts live on in `_hstate`, which
// must hold one entry per map hazard at the same index. The order of the objects is also the order
// in which `_hazard_hits` applies them.
void ArenaSim::_build_hazards() {
  _hz.clear();
  const double W = _arena.width;
  {
    double x0 = 0, x1 = 0;
    if (_shrink_active(x0, x1)) {
      HazardObject o;
      o.k = HazardKind::Shrink;
      o.art = HazardArt::Shrink;
      o.x0 = x0;
      o.x1 = x1;
      _hz.push_back(o);
    }
  }
  for (size_t hi = 0; hi < _arena.hazards.size(); ++hi) {
    const HazardDef& h = _arena.hazards[hi];
    HazardState& st = _hstate[hi];
    switch (h.type) {
      case HazardType::Unknown:
        break;
      case HazardType::Sweep: {
        if (h.start <= _t && _t < h.end && _t >= st.next) {
          st.next = _t + h.period;
          // Flipped before use, so bands alternate sides. A right-going band starts just outside
          // the left edge, a left-going one just outside the right.
          st.dir = -st.dir;
          st.bands.push_back({st.dir == 1 ? -h.w : W, _t + h.warn, st.dir});
        }
        // Survivors are packed to the front in order; a `continue` drops its entry. Marks are
        // handled the same way below.
        size_t keep = 0;
        for (size_t b = 0; b < st.bands.size(); ++b) {
          Band band = st.bands[b];
          HazardObject o;
          if (_t < band.born) {
            o.k = HazardKind::WarnBand;
            o.y0 = h.y0;
            o.y1 = h.y1;
            o.dir = band.dir;
          } else {
            // The band stands still during its warning and moves from then on, 20 px a step at a
            // speed of 600.
            band.x += band.dir * h.speed * DT;
            if (!(band.x > -SWEEP_MARGIN && band.x < W + SWEEP_MARGIN)) continue;
            o.k = HazardKind::Rect;
            o.art = HazardArt::Sweep;
            o.x = band.x;
            o.y = h.y0;
            o.w = h.w;
            o.h = h.y1 - h.y0;
            o.knock = h.knock;
            o.dir = band.dir;
            o.has_dir = true;
          }
          st.bands[keep++] = band;
          _hz.push_back(o);
        }
        st.bands.resize(keep);
        break;
      }
      case HazardType::Swing: {
        if (_t < h.start) break;
        // The angle is measured from straight down: 0 hangs below the pivot, 90 degrees lies level
        // with it to the right. With spin it circles steadily, otherwise it swings up to `amp`
        // degrees either way.
        const double a = h.has_spin
                             ? engine::TAU * _t / h.period * h.spin
                             : engine::deg_to_rad(h.amp) * std::sin(engine::TAU * _t / h.period);
        HazardObject o;
        o.k = HazardKind::Circle;
        o.art = HazardArt::Swing;
        o.x = h.pivot.x + std::sin(a) * h.len;
        o.y = h.pivot.y + std::cos(a) * h.len;
        o.r = SWING_RADIUS;
        o.knock = h.knock;
        o.px = h.pivot.x;
        o.py = h.pivot.y;
        o.has_pivot = true;
        _hz.push_back(o);
        break;
      }
      case HazardType::Rise: {
        HazardObject o;
        o.k = HazardKind::KillY;
        o.art = HazardArt::Rise;
        o.y = lerp_keys(h.keys, _t);
        _hz.push_back(o);
        break;
      }
      case HazardType::ChaseX: {
        HazardObject o;
        o.k = HazardKind::KillX;
        o.art = HazardArt::Wave;
        o.x = lerp_keys(h.keys, _t);
        _hz.push_back(o);
        break;
      }
      case HazardType::Geyser: {
        if (!(_t > GEYSER_QUIET_S)) break;
        // Each cycle runs warning, eruption, quiet. With phase 1, period 5, warn 1 and active 1.5,
        // t = 8 gives c = 2, inside the eruption from 1 to 2.5. The positive modulo also handles
        // times before the phase.
        const double c = engine::fposmod(_t - h.phase, h.period);
        HazardObject o;
        o.x = h.x;
        o.y = h.y - h.h;
        o.w = h.w;
        o.h = h.h;
        if (c < h.warn) {
          o.k = HazardKind::WarnRect;
        } else if (c < h.warn + h.active) {
          o.k = HazardKind::Rect;
          o.art = HazardArt::Geyser;
          o.knock = h.knock;
          o.up = true;
        } else {
          break;
        }
        _hz.push_back(o);
        break;
      }
      case HazardType::Drop: {
        if (h.start <= _t && _t < h.end && _t >= st.next) {
          // The interval slides from `period` to `period_end` as the cap nears: from 4 s to 2 s,
          // it is 3 s halfway. The floor of 1 avoids dividing by zero or less when the start is at
          // or after the cap.
          const double k =
              std::clamp((_t - h.start) / std::max(1.0, _arena.cap_s - h.start), 0.0, 1.0);
          st.next = _t + h.period + k * (h.period_end - h.period);
          _alive_targets(_targets);
          // Guards the modulo against an empty list; with nobody in play no draw is taken and the
          // next drop is still scheduled.
          if (!_targets.empty()) {
            const SimRunner& r = _players[_targets[_rng.randi() % _targets.size()]];
            // Stores where the runner is now, so moving away during the warning escapes the drop.
            st.marks.push_back({r.x, r.y, _t + h.warn});
          }
        }
        size_t keep = 0;
        for (size_t m = 0; m < st.marks.size(); ++m) {
          const Mark mk = st.marks[m];
          if (_t >= mk.at + DROP_IMPACT_S) continue;
          HazardObject o;
          o.r = h.radius;
          o.x = mk.x;
          if (_t < mk.at) {
            o.k = HazardKind::WarnCircle;
            o.y = mk.y;
          } else {
            o.k = HazardKind::Circle;
            o.art = HazardArt::Drop;
            o.y = mk.y - DROP_LIFT;
            o.knock = h.knock;
          }
          st.marks[keep++] = mk;
          _hz.push_back(o);
        }
        st.marks.resize(keep);
        break;
      }
      case HazardType::Spring: {
        HazardObject o;
        o.k = HazardKind::Spring;
        o.x = h.x;
        o.y = h.y;
        o.w = h.w;
        o.vy = h.vy;
        _hz.push_back(o);
        break;
      }
      case HazardType::Wind: {
        if (_t < h.start) break;
        const double c = engine::fposmod(_t - h.start, h.period);
        const double n = std::floor((_t - h.start) / h.period);
        if (c < h.duration) {
          HazardObject o;
          o.k = HazardKind::Wind;
          // Gusts alternate, the first to the right. With start 5 and period 8, t = 14 is in gust
          // n = 1, which blows left.
          o.dir = std::fmod(n, 2.0) == 0 ? 1 : -1;
          o.accel = h.accel;
          _hz.push_back(o);
        }
        break;
      }
      case HazardType::Lane: {
        // The car's position follows from time alone: it restarts at x0 every period and yields no
        // object once its centre reaches x1.
        const double c = engine::fposmod(_t, h.period);
        const double x = h.x0 + c * h.speed;
        if (x < h.x1) {
          HazardObject o;
          o.k = HazardKind::Rect;
          o.art = HazardArt::Car;
          o.x = x - CAR_HALF_W;
          o.y = h.y - CAR_H;
          o.w = 2 * CAR_HALF_W;
          o.h = CAR_H;
          o.knock = h.knock;
          o.dir = 1;
          o.has_dir = true;
          _hz.push_back(o);
        }
        break;
      }
      case HazardType::Patrol: {
        if (_t < h.start) break;
        HazardObject o;
        o.k = HazardKind::Circle;
        o.art = HazardArt::Bee;
        o.x = h.x0 + (h.x1 - h.x0) * (0.5 + 0.5 * std::sin(engine::TAU * _t / h.period + h.phase));
        o.y = h.y - BEE_HEIGHT;
        o.r = BEE_RADIUS;
        o.knock = h.knock;
        _hz.push_back(o);
        break;
      }
      case HazardType::Chaser: {
        if (_t < h.start) break;
        const size_t want = static_cast<size_t>(_t < GHOST_LATE_T ? h.count : h.count_late);
        // Only adds: ghosts already present stay even if the late count is smaller.
        while (st.ghosts.size() < want)
          st.ghosts.push_back(
              {_rng.randf_range(GHOST_X_MIN, GHOST_X_MAX), GHOST_START_Y, -1, GHOST_FIRST_REST});
        _alive_targets(_targets);  // no runner leaves play while the objects are built
        for (size_t g = 0; g < st.ghosts.size(); ++g) {
          Ghost& gh = st.ghosts[g];
          gh.cool = std::max(0.0, gh.cool - DT);
          // With nobody to chase, no ghost object is made this step; leaving here also keeps the
          // modulo below from a zero size.
          if (_targets.empty()) break;
          // A ghost keeps its target until that runner leaves play, and only then draws another.
          if (gh.tg < 0 || std::find(_targets.begin(), _targets.end(), gh.tg) == _targets.end())
            gh.tg = _targets[_rng.randi() % _targets.size()];
          const SimRunner& r = _players[gh.tg];
          const double ax = r.x, ay = r.y - GHOST_AIM_ABOVE;
          const double dx = ax - gh.x, dy = ay - gh.y;
          const double d = std::sqrt(dx * dx + dy * dy);
          // The distance test avoids a division by zero on top of the target.
          if (gh.cool <= 0 && d > 1) {
            gh.x += dx / d * (h.speed * DT);
            gh.y += dy / d * (h.speed * DT);
          }
          HazardObject o;
          o.x = gh.x;
          o.y = gh.y;
          o.r = GHOST_RADIUS;
          // A resting ghost is sent as a warning, which `_hazard_hits` ignores, and carries no
          // indices.
          if (gh.cool > 0) {
            o.k = HazardKind::WarnCircle;
          } else {
            o.k = HazardKind::Circle;
            o.art = HazardArt::Ghost;
            o.knock = h.knock;
            o.ghost_hazard = static_cast<int>(hi);
            o.ghost = static_cast<int>(g);
          }
          _hz.push_back(o);
        }
        break;
      }
    }
  }
}

// Applies this step's objects to each runner in play. The grace period holds back only the knocks
// of rects and circles; kill lines and the shrinking zone act from the start.
void ArenaSim::_hazard_hits() {
  const double grace = _arena.grace_s;
  for (size_t i = 0; i < _players.size(); ++i) {
    SimRunner& r = _players[i];
    if (!r.in_play()) continue;
    // The body box is taken once per step; the runner's status is checked again before every
    // object, so that a fall or elimination leaves the later objects of this step harmless.
    const double bx0 = r.x - BODY_HALF, bx1 = r.x + BODY_HALF;
    const double by0 = r.y - BODY_H, by1 = r.y;
    const double cx = r.x, cy = r.y - BODY_H / 2;
    const double feet_x = r.x, feet_y = r.y;
    for (const HazardObject& o : _hz) {
      if (!r.in_play()) break;
      switch (o.k) {
        case HazardKind::Rect:
          // A moving rect knocks from a point 200 px behind its centre. A right-going car centred
          // at 800 uses 600, so a runner at 760 is still ahead of that point. Rects without a
          // direction use their centre.
          if (_t > grace && bx0 < o.x + o.w && bx1 > o.x && by0 < o.y + o.h && by1 > o.y)
            _knock(static_cast<int>(i), o.x + o.w / 2 - o.dir * 200.0, o.knock, o.up);
          break;
        case HazardKind::Circle: {
          if (!(_t > grace)) break;
          const double dx = cx - o.x, dy = cy - o.y;
          // The runner counts as a circle of radius 22 around mid-body, so a ghost reaches 62 px.
          if (std::sqrt(dx * dx + dy * dy) < o.r + BODY_HALF) {
            _knock(static_cast<int>(i), o.x, o.knock, false);
            // Takes effect at the next rebuild, so the same ghost can still hit later runners in
            // this step.
            if (o.ghost_hazard >= 0) _hstate[o.ghost_hazard].ghosts[o.ghost].cool = GHOST_HIT_REST;
          }
          break;
        }
        case HazardKind::KillY:
          // Crossing this line is a fall, while the side lines below eliminate outright. Feet
          // exactly on a line are spared.
          if (feet_y > o.y) _fall(static_cast<int>(i));
          break;
        case HazardKind::KillX:
          if (feet_x < o.x) _eliminate(static_cast<int>(i));
          break;
        case HazardKind::Shrink:
          if (feet_x < o.x0 || feet_x > o.x1) _eliminate(static_cast<int>(i));
          break;
        default:
          break;
      }
    }
  }
}

}  // namespace tumblo::sim
