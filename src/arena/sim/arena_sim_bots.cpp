// The simulation's own bots: step 3 of a match step. They read the map, the hazard objects of the
// previous step, the ball and the crown, and draw only from the match's generator.
#include <algorithm>
#include <cmath>
#include <limits>

#include "src/arena/sim/arena_sim.hpp"

namespace tumblo::sim {

namespace {

// std::clamp requires lo <= hi, so a crossed range gives its midpoint instead: on a map 200 px
// wide the crown range 150 to 50 yields 100.
double limit(double v, double lo, double hi) {
  if (lo > hi) return (lo + hi) / 2;
  return std::clamp(v, lo, hi);
}

}  // namespace

// Plans one bot's input and hands it to `set_input`; between plans the last input stays in force.
// Draws come from the match's shared generator, so adding, dropping or reordering one changes
// everything drawn afterwards.
void ArenaSim::_bot_think(int i) {
  SimRunner& r = _players[i];
  if (!r.alive || r.finished || r.respawning()) return;
  r.think -= DT;
  if (r.think > 0) return;
  // Skill sets the reaction time: 0.10 s between plans at skill 1, 0.13 s at 0.75.
  r.think = 0.22 - 0.12 * r.skill;

  ArenaInput in;
  double tx = r.x;
  bool want_up = false;
  const double W = _arena.width;

  switch (_arena.mode) {
    case ArenaMode::Race: {
      tx = r.x + 400;
      const int g = ground_under(r.x, r.y);
      if (g >= 0) {
        const PlatformState& gp = _platforms[g];
        const double right = gp.def.x + gp.def.w;
        // The take-off zone grows with speed: 70 px at rest, about 132 px at 520 px/s. Ground at
        // the same height 30 px past the edge cancels the jump.
        if (std::abs(right - r.x) < 70 + std::abs(r.vx) * 0.12 &&
            ground_under(right + 30, gp.def.y) < 0)
          want_up = true;
        for (const PlatformState& p : _platforms) {
          if (p.gone) continue;
          const double ahead = p.def.x - r.x;
          const double above = r.y - p.def.y;
          // y grows downward, so `above` is positive for a higher platform. The last test keeps
          // the bot running while its own platform reaches 60 px or more past the next one's left
          // edge.
          if (ahead > 0 && ahead < 180 && above >= 40 && above <= 260 && right < p.def.x + 60) {
            want_up = true;
            break;
          }
        }
      }
      break;
    }
    case ArenaMode::Survival: {
      bool has_rise = false;
      double rise = 0;
      for (const HazardObject& o : _hz)
        if (o.k == HazardKind::KillY) {
          has_rise = true;
          rise = o.y;
        }
      int best = -1;
      double best_score = -std::numeric_limits<double>::infinity();
      for (size_t k = 0; k < _platforms.size(); ++k) {
        const PlatformState& p = _platforms[k];
        if (p.gone) continue;
        if (p.def.remove_at && *p.def.remove_at - _t < 5) continue;
        if (p.def.breakable() && p.touch >= 0) continue;
        const double cx = p.def.x + p.def.w / 2;
        // Nearness costs least: 200 px aside and 100 px higher scores -120 - 40 = -160. Over a
        // rising line, each pixel of height above it adds 1.2, which outweighs the climb.
        double score = -0.6 * std::abs(cx - r.x) - 0.4 * std::abs(p.def.y - r.y);
        if (has_rise) score += 1.2 * (rise - p.def.y);
        for (size_t j = 0; j < _players.size(); ++j) {
          if (static_cast<int>(j) == i || !_players[j].alive) continue;
          // Only x is compared, so a rival at another height in the same column also costs 40, as
          // much as 67 px of sideways distance.
          if (std::abs(_players[j].x - cx) < p.def.w / 2) score -= 40;
        }
        if (score > best_score) {
          best_score = score;
          best = static_cast<int>(k);
        }
      }
      if (best >= 0) {
        const PlatformState& bp = _platforms[best];
        tx = bp.def.x + bp.def.w / 2;
        if (r.y - bp.def.y > 30 && std::abs(tx - r.x) < bp.def.w / 2 + 160) want_up = true;
        const int g2 = ground_under(r.x, r.y);
        if (g2 >= 0 && g2 != best) {
          const PlatformState& gp = _platforms[g2];
          const int dir = tx > r.x ? 1 : -1;
          const double dist = dir > 0 ? gp.def.x + gp.def.w - r.x : r.x - gp.def.x;
          if (dist < 60 && ground_under(r.x + dir * (dist + 30), gp.def.y) < 0) want_up = true;
        }
      }
      break;
    }
    case ArenaMode::TeamBall: {
      const int dir = r.team == 0 ? 1 : -1;
      // Aims 25 to 75 px behind the ball, on the side away from the attack. The draw is also taken
      // for the goal keepers below, who discard it.
      tx = _ball.x - dir * 50 + _rng.randf_range(-25, 25);
      if (i % 4 == 0) {
        const double g = _arena.goals[r.team == 0 ? 0 : 1].x;
        tx = r.team == 0 ? limit(_ball.x, g + 70, g + 280) : limit(_ball.x, g - 280, g - 70);
      }
      const double bdx = _ball.x - r.x;
      if (bdx * dir > 0 && std::abs(bdx) < 95) in.kick = true;
      if (r.y - _ball.y > 110 && std::abs(bdx) < 120) want_up = true;
      // Bots face the attack direction on their own; steering would turn them back.
      if (std::abs(tx - r.x) < 40) r.face = dir;
      break;
    }
    case ArenaMode::CrownHold: {
      if (_crown.holder == i) {
        // Starting from the bot's own x means that with no living opponent the test below is false
        // and the holder runs left.
        double opp_x = r.x;
        double best_d = std::numeric_limits<double>::infinity();
        for (size_t j = 0; j < _players.size(); ++j) {
          const SimRunner& o = _players[j];
          if (static_cast<int>(j) == i || !o.alive) continue;
          const double d = std::abs(o.x - r.x);
          if (d < best_d) {
            best_d = d;
            opp_x = o.x;
          }
        }
        tx = limit(opp_x < r.x ? r.x + 300 : r.x - 300, 150, W - 150);
      } else {
        tx = _crown.x;
        if (r.y - _crown.y > 60 && std::abs(_crown.x - r.x) < 220) want_up = true;
        if (_crown.holder >= 0 && std::abs(_crown.x - r.x) < 90) in.kick = true;
      }
      break;
    }
  }

  // A skill 1 bot notices hazards in 85% of its plans, a 0.75 one in 72.5%.
  const bool alert = _rng.randf() < 0.35 + 0.5 * r.skill;
  if (alert) {
    const double bcx = r.x, bcy = r.y - BODY_H / 2;
    for (const HazardObject& o : _hz) {
      if (o.k == HazardKind::Rect) {
        if (std::abs(o.y + o.h - r.y) < 90) {
          const double dx = o.x + o.w / 2 - r.x;
          // A rect is coming when its direction points at the bot: dx = 150 with dir = -1. Within
          // 140 px it is jumped whichever way it moves.
          const bool coming = !o.has_dir || dx * o.dir < 0;
          if ((std::abs(dx) < 170 && coming) || std::abs(dx) < 140) want_up = true;
        }
      } else if (o.k == HazardKind::WarnCircle) {
        const double dx = r.x - o.x, dy = r.y - o.y;
        if (std::sqrt(dx * dx + dy * dy) < o.r + 40) tx = r.x > o.x ? r.x + 240 : r.x - 240;
      } else if (o.k == HazardKind::Circle) {
        const double dx = bcx - o.x, dy = bcy - o.y;
        if (std::sqrt(dx * dx + dy * dy) < o.r + 80) {
          // "team_ball" drops the shield in `set_input`, so those bots jump instead. The draw
          // happens only when the shield is ready.
          if (r.cd.shield <= 0 && _arena.mode != ArenaMode::TeamBall) {
            if (_rng.randf() < 0.5 * r.skill)
              in.shield = true;
            else
              want_up = true;
          } else {
            want_up = true;
          }
        }
      }
    }
  }

  double x0 = 0, x1 = 0;
  // Applied after every other choice of target, so neither dodging nor platform seeking leads out
  // of the zone.
  if (_shrink_active(x0, x1)) tx = limit(tx, x0 + 70, x1 - 70);

  const double d = tx - r.x;
  // Steering eases off inside 60 px (30 px gives 0.5) and stops within 12 px.
  in.ax = std::abs(d) > 12 ? std::clamp(d / 60, -1.0, 1.0) : 0.0;
  in.jump = want_up && r.ground;

  if (_arena.mode == ArenaMode::Survival || _arena.mode == ArenaMode::Race) {
    if (_rng.randf() < 0.08) {
      for (size_t j = 0; j < _players.size(); ++j) {
        const SimRunner& o = _players[j];
        if (static_cast<int>(j) == i || !o.alive) continue;
        if (std::abs(o.x - r.x) < 90 && std::abs(o.y - r.y) < 40) {
          in.kick = true;
          break;
        }
      }
    }
  }
  if (_arena.mode == ArenaMode::Race) {
    if (_rng.randf() < 0.04) in.banana = true;
    if (r.ground && _rng.randf() < 0.05 * r.skill) in.dash = true;
  }
  set_input(i, in);
  // Clearing the remembered button lets a jump count as a new press even when the previous plan
  // held jump too.
  if (in.jump) r.prev_jump = false;
}

}  // namespace tumblo::sim
