/*
 * Runs an online arena match on the server's side of the rules in fixed time steps: set-up copies
 * a checked map and a roster into runner, platform and hazard state, and each step advances all of
 * it by DT. Inputs and spectator items are stored between steps and take effect inside the next
 * one. A step moves platforms and hazards before runners, then applies abilities and hits, then
 * the ball or crown, and decides falls and the end of the match last. Positions are measured at a
 * runner's feet, with y growing downward. Random draws come from one seeded generator, so their
 * number and order affect how a match replays.
 */
#include "src/arena/sim/arena_sim.hpp"

#include <algorithm>
#include <cmath>

#include "engine/math/math_util.hpp"
#include "engine/math/string_hash.hpp"

namespace tumblo::sim {

using engine::Json;

namespace {

// Movement numbers.
constexpr double GROUND_ACCEL = 4200;
constexpr double AIR_ACCEL = 2600;
constexpr double DASH_SPEED = 1100;
constexpr double DEAD_ZONE = 0.1;
constexpr double FEET_HALF = 0.4 * ArenaSim::BODY_W;  // 17.6 px
constexpr double GROUND_TOL = 3;
constexpr double LAND_TOL = 2;
constexpr double SPRING_TOL = 24;
constexpr double EDGE_MARGIN = 200;
constexpr double SPAWN_LIFT = 2;
constexpr double RESPAWN_SHIELD = 1.5;
// Runners waiting to respawn are parked at this height, far above the map.
constexpr double WAIT_Y = -9999;

// Abilities, peels and knockback.
constexpr double DASH_TIME = 0.22;
constexpr double SHIELD_TIME = 1.6;
constexpr double PEEL_BEHIND = 50;
constexpr double KICK_REACH_X = 95;
constexpr double KICK_REACH_Y = 70;
constexpr double KICK_FORCE = 650;
constexpr double KICK_STUN = 0.4;
constexpr double BALL_REACH_X = 100;
constexpr double BALL_REACH_Y = 90;
constexpr double PEEL_LIFE = 9;
constexpr double PEEL_OWNER_GRACE = 0.5;
constexpr double PEEL_REACH_X = 34;
constexpr double PEEL_REACH_Y = 20;
constexpr double PEEL_FORCE = 450;
constexpr double PEEL_STUN = 0.7;
constexpr double KNOCK_STUN = 0.35;
constexpr double KNOCK_IMMUNITY = 0.6;

// Spectator items.
constexpr int MAX_ITEMS_PER_MATCH = 2;
constexpr double ITEM_GAP_S = 12;

// Ball and crown.
constexpr double BALL_PAUSE = 3.0;
constexpr double CROWN_START_LOCK = 5.0;
constexpr double CROWN_DROP_LOCK = 1.0;
constexpr double CROWN_STEAL_LOCK = 0.8;

// Stops at exactly zero, so timers can be tested with "<= 0" and never drift negative.
double count_down(double v) {
  return std::max(0.0, v - ArenaSim::DT);
}

// Malformed UTF-8 would make the snapshot text unwritable; it becomes U+FFFD.
std::string clean_utf8(std::string_view s) {
  return engine::u32_to_utf8(engine::utf8_to_u32(s));
}

std::string clean_text(const Json& row, std::string_view key, std::string_view def) {
  auto it = row.find(key);
  if (it == row.end() || !it->is_string()) return std::string(def);
  return clean_utf8(it->get<std::string>());
}

}  // namespace

// Anything but an object gives a neutral input. Only non-finite steering is replaced here;
// limiting it to -1..1 is left to set_input.
ArenaInput ArenaInput::from_json(const Json& m) {
  ArenaInput in;
  if (!m.is_object()) return in;
  in.ax = engine::num_of(m, "ax", 0.0);
  if (!std::isfinite(in.ax)) in.ax = 0;
  in.jump = engine::bool_of(m, "jump");
  in.kick = engine::bool_of(m, "kick");
  in.dash = engine::bool_of(m, "dash");
  in.shield = engine::bool_of(m, "shield");
  in.banana = engine::bool_of(m, "banana");
  return in;
}

Json ArenaInput::to_json() const {
  return Json{{"ax", ax},     {"jump", jump},     {"kick", kick},
              {"dash", dash}, {"shield", shield}, {"banana", banana}};
}

ArenaDef ArenaSim::load_arena(std::string_view id) {
  return ArenaCatalog::packaged().load_arena(id);
}

bool ArenaSim::setup(std::string_view arena_id, const Json& roster, uint64_t seed_v) {
  return setup(ArenaCatalog::packaged(), arena_id, roster, seed_v);
}

bool ArenaSim::setup(const ArenaCatalog& catalog, std::string_view arena_id, const Json& roster,
                     uint64_t seed_v) {
  ArenaLoad load = catalog.load(arena_id);
  if (!load.ok()) {
    // The set-up overload that normally clears the old match is not reached on this path, so it is
    // cleared here. The fallback text covers a load that gives no map and no reason.
    _reset();
    _arena = ArenaDef();
    _last_error = load.error.empty() ? "map is empty" : load.error;
    return false;
  }
  return setup(load.def, roster, seed_v);
}

void ArenaSim::_reset() {
  _t = 0;
  _tick = 0;
  _players.clear();
  _platforms.clear();
  _hz.clear();
  _hstate.clear();
  _peels.clear();
  _ball = SimBall();
  _crown = SimCrown();
  _score = {0, 0};
  _overtime = false;
  // A cleared simulation counts as over, so step() does nothing until a set-up has succeeded;
  // setup() lifts this as its very last act.
  _over = true;
  _events.clear();
  _item_used.clear();
  _pending.clear();
  _items_accepted = 0;
  _next_item_t = 0;
}

bool ArenaSim::setup(const ArenaDef& arena, const Json& roster, uint64_t seed_v) {
  _reset();
  _last_error.clear();
  if (std::string fault = arena_fault(arena); !fault.empty()) {
    _arena = ArenaDef();
    _last_error = std::move(fault);
    return false;
  }
  if (!roster.is_array() || roster.empty() || roster.size() > MAX_RUNNERS) {
    _arena = ArenaDef();
    _last_error = "roster must hold 1 to " + std::to_string(MAX_RUNNERS) + " rows";
    return false;
  }
  _arena = arena;
  _rng.seed(seed_v);
  // Each state begins with its own copy of the map's platform, and collision code reads that copy
  // rather than the map.
  for (const PlatformDef& p : _arena.platforms) _platforms.push_back(PlatformState{p});
  const size_t n = roster.size();
  _players.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const Json& row = roster[i];
    SimRunner& r = _players[i];
    r.id = clean_text(row, "id", "");
    r.name = clean_text(row, "name", "?");
    // The clamp happens in 64 bits, so a huge number in the roster cannot overflow the cast to
    // int.
    r.skin =
        static_cast<int>(std::clamp<int64_t>(engine::int_of(row, "skin", 24), -1000000, 1000000));
    r.bot = engine::bool_of(row, "bot");
    // The first half of the roster is team 0 and an odd runner goes to team 1: with 5 rows, rows 0
    // and 1 are team 0 and rows 2 to 4 are team 1. Other modes use -1.
    r.team = _arena.mode == ArenaMode::TeamBall ? (i < n / 2 ? 0 : 1) : -1;
    // Start points are reused in turn when there are more runners than points: with 4 points,
    // runner 5 starts at point 1.
    const engine::Vec2 s = _arena.spawns[i % _arena.spawns.size()];
    r.x = s.x;
    r.y = s.y - SPAWN_LIFT;
    r.face = s.x < 800 ? 1 : -1;
    r.ckpt = s;
    r.progress = s.x;
    // One draw per runner in roster order, before any draw made by the match itself; adding or
    // moving a draw here changes every later random result for the same seed.
    r.skill = 0.75 + 0.25 * _rng.randf();
  }
  _hstate.resize(_arena.hazards.size());
  for (size_t i = 0; i < _arena.hazards.size(); ++i) _hstate[i].next = _arena.hazards[i].start;
  if (_arena.mode == ArenaMode::TeamBall) {
    _ball.x = _arena.ball.spawn.x;
    _ball.y = _arena.ball.spawn.y;
    _ball.r = _arena.ball.r;
    _ball.pause = BALL_PAUSE;
  }
  if (_arena.mode == ArenaMode::CrownHold) {
    _crown.x = _arena.crown.pos.x;
    _crown.y = _arena.crown.pos.y;
    _crown.holder = -1;
    _crown.lock = CROWN_START_LOCK;
  }
  _item_used.assign(n, false);
  _over = false;
  return true;
}

void ArenaSim::set_input(int idx, const ArenaInput& inp) {
  if (idx < 0 || static_cast<size_t>(idx) >= _players.size()) return;
  ArenaInput s = inp;
  // A non-finite value has to be caught before the clamp, because std::clamp would let NaN through
  // into velocity and position.
  s.ax = std::isfinite(s.ax) ? std::clamp(s.ax, -1.0, 1.0) : 0.0;
  if (_arena.mode == ArenaMode::TeamBall) {
    s.shield = false;
    s.banana = false;
  }
  _players[idx].inp = s;
}

void ArenaSim::set_bot(int idx, bool bot) {
  if (idx < 0 || static_cast<size_t>(idx) >= _players.size()) return;
  _players[idx].bot = bot;
}

int ArenaSim::index_of(std::string_view id) const {
  const std::string wanted = clean_utf8(id);  // ids were cleaned the same way at set-up
  for (size_t i = 0; i < _players.size(); ++i)
    if (_players[i].id == wanted) return static_cast<int>(i);
  return -1;
}

// Accepts an item from an eliminated human runner for a living one, and only stores it;
// _spectator_items applies it in the next step. All checks come before the first write, so a
// refused request costs the sender nothing. An item accepted at 30 s blocks further ones until 42
// s, and a match takes two at most.
bool ArenaSim::queue_spectator_item(std::string_view sender_id, std::string_view target_id,
                                    std::string_view item) {
  int item_idx = -1;
  for (size_t k = 0; k < SPECTATOR_ITEMS.size(); ++k)
    if (SPECTATOR_ITEMS[k].key == item) item_idx = static_cast<int>(k);
  if (item_idx < 0) return false;
  if (_over || _arena.mode != ArenaMode::Survival) return false;
  const int s = index_of(sender_id);
  if (s >= 0 && _item_used[s]) return false;
  if (_items_accepted >= MAX_ITEMS_PER_MATCH || _t < _next_item_t) return false;
  const int tg = index_of(target_id);
  if (s < 0 || tg < 0) return false;
  const SimRunner& sr = _players[s];
  const SimRunner& tr = _players[tg];
  if (sr.bot || sr.alive) return false;
  if (!tr.alive || tr.respawning() || tr.shield_t > 0) return false;
  int alive = 0;
  for (const SimRunner& r : _players) alive += r.alive ? 1 : 0;
  // At least three runners must still be alive, so items cannot decide the final duel.
  if (alive < 3) return false;
  _item_used[s] = true;
  ++_items_accepted;
  _next_item_t = _t + ITEM_GAP_S;
  _pending.push_back({tg, item_idx});
  return true;
}

void ArenaSim::_event(EventKind e, int runner) {
  ArenaEvent ev;
  ev.e = e;
  ev.runner = runner;
  _events.push_back(ev);
}

// The order matters: _move needs this step's platform shifts and hazard objects, and _rules must
// see the final positions and scores. Events are cleared at the start, so a caller has to read
// them after each step; once the match is over the last step's events stay in place.
void ArenaSim::step() {
  if (_over) return;
  _events.clear();
  _t += DT;
  _tick += 1;
  for (size_t i = 0; i < _players.size(); ++i)
    if (_players[i].bot) _bot_think(static_cast<int>(i));
  _platforms_step();
  _build_hazards();
  for (size_t i = 0; i < _players.size(); ++i) _move(static_cast<int>(i));
  _abilities();
  _spectator_items();
  _hazard_hits();
  _peel_step();
  if (_arena.mode == ArenaMode::TeamBall) _ball_step();
  if (_arena.mode == ArenaMode::CrownHold) _crown_step();
  _rules();
}

// Returns the first matching platform in map order, or -1. The feet count as 35.2 px wide, so a
// runner may overhang an edge by up to 17.6 px.
int ArenaSim::ground_under(double x, double y) const {
  for (size_t i = 0; i < _platforms.size(); ++i) {
    const PlatformState& p = _platforms[i];
    if (p.gone) continue;
    if (x + FEET_HALF > p.def.x && x - FEET_HALF < p.def.x + p.def.w &&
        std::abs(y - p.def.y) <= GROUND_TOL)
      return static_cast<int>(i);
  }
  return -1;
}

// The rider test runs against where each platform stood before this step's move, so that a
// platform rising faster than the ground tolerance still carries what stands on it.
int ArenaSim::_ground_under_before_move(double x, double y) const {
  // Example: a platform rises 5 px from 500 to 495, so dy is -5. Feet at 500 are 5 px from its new
  // top, beyond the 3 px tolerance, but match the old top, 495 + 5 = 500.
  for (size_t i = 0; i < _platforms.size(); ++i) {
    const PlatformState& p = _platforms[i];
    if (p.gone) continue;
    const double px = p.def.x - p.dx;
    const double py = p.def.y - p.dy;
    if (x + FEET_HALF > px && x - FEET_HALF < px + p.def.w && std::abs(y - py) <= GROUND_TOL)
      return static_cast<int>(i);
  }
  return -1;
}

void ArenaSim::_move(int i) {
  SimRunner& r = _players[i];
  if (!r.alive || r.finished) return;
  // While the wait runs, nothing else in this method happens, so cooldowns stand still too. The
  // step that ends the wait only places the runner at the checkpoint with a shield; movement
  // resumes one step later.
  if (r.respawn_t > 0) {
    r.respawn_t -= DT;
    if (r.respawn_t <= 0) {
      r.x = r.ckpt.x;
      r.y = r.ckpt.y - SPAWN_LIFT;
      r.vx = 0;
      r.vy = 0;
      r.shield_t = RESPAWN_SHIELD;
    }
    return;
  }
  r.cd.kick = count_down(r.cd.kick);
  r.cd.dash = count_down(r.cd.dash);
  r.cd.shield = count_down(r.cd.shield);
  r.cd.banana = count_down(r.cd.banana);
  r.stun = count_down(r.stun);
  r.shield_t = count_down(r.shield_t);
  r.dash_t = count_down(r.dash_t);
  r.hit_cd = count_down(r.hit_cd);

  // Stun removes steering but leaves the current velocity, which then fades at the normal
  // acceleration rate, and the runner keeps facing the same way.
  const double ax = r.stun > 0 ? 0.0 : r.inp.ax;
  if (std::abs(ax) > DEAD_ZONE) r.face = ax > 0 ? 1 : -1;

  const double target = ax * SPEED;
  double accel = r.ground ? GROUND_ACCEL : AIR_ACCEL;
  // Without steering the target speed is 0, so this scales braking: a factor below 1 makes runners
  // slide further.
  if (r.ground && std::abs(ax) < DEAD_ZONE) accel *= _arena.slick;
  // A dash sets the speed outright instead of accelerating towards it, and follows the facing
  // direction, so turning during a dash reverses it.
  if (r.dash_t > 0) {
    r.vx = r.face * DASH_SPEED;
  } else {
    r.vx = engine::move_toward(r.vx, target, accel * DT);
  }
  // Wind is added after steering, so it also pushes runners who are dashing or stunned and can
  // carry them past SPEED.
  for (const HazardObject& h : _hz)
    if (h.k == HazardKind::Wind) r.vx += h.dir * h.accel * DT;

  // Only the change from released to pressed counts. The previous state is updated even in the
  // air, so a button held through a landing does not jump again.
  const bool fresh = r.inp.jump && !r.prev_jump;
  r.prev_jump = r.inp.jump;
  if (fresh && r.ground && r.stun <= 0) {
    r.vy = JUMP_V;
    r.ground = false;
  }
  // Gravity also acts on a standing runner. It pushes the feet just below the platform top, and
  // the landing test below then puts them back, which is how the ground flag is renewed each step.
  r.vy = std::min(MAX_FALL, r.vy + GRAV * DT);

  // The height before falling, used by the landing test. It is taken again after a ride, because a
  // platform that rose 5 px would otherwise leave the old feet height more than LAND_TOL below its
  // new top and the runner would drop through.
  double oy = r.y;
  const int ride = _ground_under_before_move(r.x, r.y);
  if (ride >= 0 && r.vy >= 0) {
    r.x += _platforms[ride].dx;
    r.y += _platforms[ride].dy;
    oy = r.y;
  }
  r.x += r.vx * DT;
  r.y += r.vy * DT;
  r.x = std::clamp(r.x, -EDGE_MARGIN, _arena.width + EDGE_MARGIN);

  r.ground = false;
  if (r.vy >= 0) {
    // The test spans the whole fall of this step, so fast runners do not pass through thin tops.
    // Of several crossed platforms the highest wins: falling from 490 to 510 past tops at 495 and
    // 505 lands on 495.
    int best = -1;
    for (size_t k = 0; k < _platforms.size(); ++k) {
      const PlatformState& p = _platforms[k];
      if (p.gone) continue;
      if (!(r.x + FEET_HALF > p.def.x && r.x - FEET_HALF < p.def.x + p.def.w)) continue;
      if (!(oy <= p.def.y + LAND_TOL && r.y >= p.def.y)) continue;
      if (best < 0 || p.def.y < _platforms[best].def.y) best = static_cast<int>(k);
    }
    if (best >= 0) {
      PlatformState& p = _platforms[best];
      r.y = p.def.y;
      r.vy = 0;
      r.ground = true;
      // Starts the break timer once; later landings do not restart it. As standing counts as
      // landing in each step, a runner already there when the grace time ends starts it then.
      if (p.def.breakable() && p.touch < 0 && _t > _arena.grace_s) p.touch = _t;
    }
  }
  // Springs come after landing, because landing sets the vertical speed to 0 and would cancel the
  // launch.
  for (const HazardObject& h : _hz) {
    if (h.k != HazardKind::Spring) continue;
    if (r.vy >= 0 && h.x < r.x && r.x < h.x + h.w && std::abs(r.y - h.y) < SPRING_TOL) {
      r.vy = h.vy;
      r.ground = false;
    }
  }
  r.progress = std::max(r.progress, r.x);
  if (_arena.mode == ArenaMode::Race) {
    // A checkpoint replaces the current one only if it lies further right, so running back never
    // loses progress and the file order does not matter.
    for (const engine::Vec2& c : _arena.checkpoints)
      if (r.x >= c.x && c.x > r.ckpt.x) r.ckpt = c;
  }
}

// Runners act in roster order and effects apply at once. A runner stunned by an earlier kick in
// the same step cannot act, and a shield raised later in the order comes too late to block it.
void ArenaSim::_abilities() {
  const size_t n = _players.size();
  for (size_t i = 0; i < n; ++i) {
    SimRunner& r = _players[i];
    if (!r.in_play() || r.stun > 0) continue;
    if (r.inp.dash && r.cd.dash <= 0) {
      r.cd.dash = AB[1].seconds;
      r.dash_t = DASH_TIME;
    }
    if (r.inp.shield && r.cd.shield <= 0) {
      r.cd.shield = AB[2].seconds;
      r.shield_t = SHIELD_TIME;
    }
    if (r.inp.banana && r.cd.banana <= 0 && r.ground) {
      r.cd.banana = AB[3].seconds;
      _peels.push_back({r.x - r.face * PEEL_BEHIND, r.y, static_cast<int>(i), _t});
    }
    if (r.inp.kick && r.cd.kick <= 0) {
      r.cd.kick = AB[0].seconds;
      _event(EventKind::Kick, static_cast<int>(i));
      for (size_t j = 0; j < n; ++j) {
        if (j == i) continue;
        SimRunner& o = _players[j];
        if (!o.alive || o.respawning() || o.finished) continue;
        if (_arena.mode == ArenaMode::TeamBall && o.team == r.team) continue;
        const double dx = o.x - r.x;
        // The height difference counts in both directions.
        if (!(std::abs(dx) < KICK_REACH_X && std::abs(o.y - r.y) < KICK_REACH_Y)) continue;
        // Only targets strictly in front are hit; one at exactly the same x is not.
        if (!(dx * r.face > 0)) continue;
        if (o.shield_t > 0) continue;
        // A kick moves the crown straight to the kicker. The new lock gives the kicker 0.8 s
        // before it can be stolen again.
        if (_arena.mode == ArenaMode::CrownHold && _crown.holder == static_cast<int>(j) &&
            _crown.lock <= 0) {
          _crown.holder = static_cast<int>(i);
          _crown.lock = CROWN_STEAL_LOCK;
          _event(EventKind::Crown, static_cast<int>(i));
        }
        // Clearing the immunity lets a kick land on a runner who was hit moments ago, which _knock
        // would otherwise refuse. The stun is set after the call because _knock writes its own,
        // shorter one.
        o.hit_cd = 0;
        _knock(static_cast<int>(j), r.x, KICK_FORCE, false);
        o.stun = KICK_STUN;
      }
      if (_arena.mode == ArenaMode::TeamBall && std::abs(_ball.x - r.x) < BALL_REACH_X &&
          std::abs(_ball.y - (r.y - 30)) < BALL_REACH_Y) {
        _ball.vx = r.face * _rng.randf_range(560, 700);
        _ball.vy = _rng.randf_range(-480, -220);
      }
    }
  }
}

void ArenaSim::_spectator_items() {
  // The target is checked again, since it may have fallen or raised a shield after the item was
  // accepted. Such an item is dropped without an event, and the sender's use stays spent.
  for (const PendingItem& p : _pending) {
    SimRunner& r = _players[p.target];
    if (!r.alive || r.respawning() || r.shield_t > 0) continue;
    const std::string_view key = SPECTATOR_ITEMS[p.item].key;
    if (key == "gust") {
      r.vx = std::clamp(r.vx - r.face * 240.0, -SPEED, SPEED);
      // Taking the minimum lifts a falling runner but never slows a faster rise: 200 becomes -180,
      // while -600 stays.
      r.vy = std::min(r.vy, -180.0);
      r.hit_cd = std::max(r.hit_cd, 0.35);
    } else if (key == "ball") {
      r.vy = std::min(r.vy, -200.0);
    } else if (key == "banana") {
      if (r.ground) r.stun = std::max(r.stun, 0.28);
    } else if (key == "splash") {
      r.vx *= 0.55;
    } else if (key == "punch") {
      r.vx = std::clamp(r.vx - r.face * 300.0, -SPEED, SPEED);
    }
    ArenaEvent ev;
    ev.e = key == "gust" ? EventKind::SpectatorGust : EventKind::SpectatorItem;
    ev.runner = p.target;
    ev.item = p.item;
    _events.push_back(ev);
  }
  _pending.clear();
}

void ArenaSim::_knock(int i, double from_x, double force, bool up) {
  SimRunner& r = _players[i];
  if (r.shield_t > 0 || r.hit_cd > 0 || r.respawning()) return;
  const double dir = r.x >= from_x ? 1.0 : -1.0;
  // Knockback grows with match time, up to 1.9 times at the cap. Halfway, a kick of 650 becomes
  // 650 * 1.45 = 942.5, giving 706.9 px/s sideways and 471.3 px/s upward.
  const double k = std::clamp(_t / std::max(1.0, _arena.cap_s), 0.0, 1.0);
  const double f = force * (1 + 0.9 * k);
  r.vx = dir * f * 0.75;
  r.vy = up ? -f * 1.2 : -f * 0.5;
  r.ground = false;
  r.stun = KNOCK_STUN;
  r.hit_cd = KNOCK_IMMUNITY;
}

void ArenaSim::_eliminate(int i) {
  SimRunner& r = _players[i];
  if (!r.alive) return;
  r.alive = false;
  r.elim_t = _t;
  _event(EventKind::Elim, i);
}

// Only in survival is a fall final. Elsewhere the runner waits for a mode-dependent time, and a
// fallen crown holder sends the crown back to its resting point.
void ArenaSim::_fall(int i) {
  SimRunner& r = _players[i];
  if (_arena.mode == ArenaMode::Survival) {
    _eliminate(i);
    return;
  }
  if (_arena.mode == ArenaMode::CrownHold && _crown.holder == i) {
    _crown.holder = -1;
    _crown.x = _arena.crown.pos.x;
    _crown.y = _arena.crown.pos.y;
    _crown.lock = CROWN_DROP_LOCK;
  }
  r.respawn_t = _arena.mode == ArenaMode::CrownHold  ? 2.0
                : _arena.mode == ArenaMode::TeamBall ? 1.5
                                                     : 1.0;
  r.vx = 0;
  r.vy = 0;
  // A race keeps the checkpoint reached; the other modes pick a random start point now, which
  // _move uses when the wait ends.
  if (_arena.mode != ArenaMode::Race) {
    const uint32_t d = _rng.randi();
    r.ckpt = _arena.spawns[d % _arena.spawns.size()];
  }
  r.y = WAIT_Y;
}

// Compacts the list in place while walking it: peels that stay are written back to the front, and
// expired or used ones are cut off by the final resize. One peel trips one runner.
void ArenaSim::_peel_step() {
  size_t keep = 0;
  for (size_t k = 0; k < _peels.size(); ++k) {
    const Peel p = _peels[k];
    if (_t - p.born > PEEL_LIFE) continue;
    bool tripped = false;
    for (size_t i = 0; i < _players.size(); ++i) {
      SimRunner& r = _players[i];
      if (!r.alive || r.respawning() || !r.ground) continue;
      if (!(std::abs(r.x - p.x) < PEEL_REACH_X && std::abs(r.y - p.y) < PEEL_REACH_Y)) continue;
      if (static_cast<int>(i) == p.owner && _t - p.born < PEEL_OWNER_GRACE) continue;
      // Places the push's origin 50 px behind the runner's direction of travel. As the reach is
      // only 34 px, a moving runner is always thrown onward: running right over a peel at 500
      // gives an origin of 450, so the push goes right.
      const double from = p.x - engine::sign(r.vx) * PEEL_BEHIND;
      _knock(static_cast<int>(i), from, PEEL_FORCE, false);
      r.stun = PEEL_STUN;
      tripped = true;
      break;
    }
    if (!tripped) _peels[keep++] = p;
  }
  _peels.resize(keep);
}

void ArenaSim::_ball_step() {
  SimBall& b = _ball;
  if (b.pause > 0) {
    b.pause = count_down(b.pause);
    return;
  }
  const BallDef& bd = _arena.ball;
  b.vy = std::min(bd.max_speed, b.vy + bd.gravity * DT);
  b.x += b.vx * DT;
  b.y += b.vy * DT;
  // The map's first platform serves as the floor over the full width, so a ball map must list its
  // floor first.
  const double floor = _platforms[0].def.y;
  if (b.y + b.r > floor) {
    b.y = floor - b.r;
    b.vy = -b.vy * bd.restitution;
    b.vx = engine::move_toward(b.vx, 0, 300 * DT);
  }
  if (b.y - b.r < 60) {
    b.y = 60 + b.r;
    b.vy = std::abs(b.vy) * 0.5;
  }
  for (const SimRunner& r : _players) {
    if (!r.alive || r.respawning()) continue;
    // The runner acts as a circle of radius 30 centred 32 px above the feet. The ball is moved to
    // its edge, mirrored at half speed, and given 90% of the runner's sideways speed plus a lift
    // of 120. A ball falling at 300 onto the head of a standing runner leaves at -150 - 120 =
    // -270.
    const double cx = r.x, cy = r.y - 32;
    const double dx = b.x - cx, dy = b.y - cy;
    const double len = std::sqrt(dx * dx + dy * dy);
    // The lower limit avoids dividing by almost zero when the centres coincide, where no direction
    // exists.
    if (!(len > 0.01 && len < b.r + 30)) continue;
    const double nx = dx / len, ny = dy / len;
    b.x = cx + nx * (b.r + 30);
    b.y = cy + ny * (b.r + 30);
    const double dot = b.vx * nx + b.vy * ny;
    const double rvx = (b.vx - 2 * dot * nx) * 0.5 + r.vx * 0.9;
    const double rvy = (b.vy - 2 * dot * ny) * 0.5 + (std::min(0.0, r.vy) - 120);
    b.vx = std::clamp(rvx, -bd.max_speed, bd.max_speed);
    b.vy = std::clamp(rvy, -bd.max_speed, bd.max_speed);
  }
  for (const GoalDef& g : _arena.goals) {
    // The whole ball must cross: for a goal at x = 100 opening left and a radius of 20, the centre
    // must be below 80.
    const bool past = g.dir < 0 ? (b.x + b.r < g.x) : (b.x - b.r > g.x);
    if (past && b.y > g.top && b.y < g.bottom) {
      const int scorer = 1 - g.team;
      _score[scorer] += 1;
      ArenaEvent ev;
      ev.e = EventKind::Goal;
      ev.team = scorer;
      _events.push_back(ev);
      b.x = bd.spawn.x;
      b.y = bd.spawn.y;
      b.vx = 0;
      b.vy = 0;
      b.pause = BALL_PAUSE;
      for (size_t i = 0; i < _players.size(); ++i) {
        SimRunner& r = _players[i];
        const engine::Vec2 s = _arena.spawns[i % _arena.spawns.size()];
        r.x = s.x;
        r.y = s.y;
        r.vx = 0;
        r.vy = 0;
        // Ends any wait at once, so that everybody restarts together at the start points.
        r.respawn_t = 0;
      }
      // The first goal in overtime decides the match.
      if (_overtime) _over = true;
      return;
    }
    // Touching the line above or below the mouth bounces the ball off: it is set back into the
    // field, at 120 for a line at 100 opening left and radius 20, and keeps 60% of its sideways
    // speed.
    const bool over_line = g.dir < 0 ? (b.x - b.r < g.x) : (b.x + b.r > g.x);
    if (over_line && (b.y <= g.top || b.y >= g.bottom)) {
      b.x = g.x - g.dir * b.r;
      b.vx = -b.vx * 0.6;
    }
  }
}

// The lock only delays taking a free crown here and stealing it in _abilities; a holder earns time
// while it runs. If several runners reach a free crown in one step, the first in roster order gets
// it.
void ArenaSim::_crown_step() {
  SimCrown& c = _crown;
  c.lock = count_down(c.lock);
  if (c.holder >= 0) {
    SimRunner& h = _players[c.holder];
    if (!h.alive || h.respawning()) {
      c.holder = -1;
      c.x = _arena.crown.pos.x;
      c.y = _arena.crown.pos.y;
      c.lock = CROWN_DROP_LOCK;
    } else {
      c.x = h.x;
      c.y = h.y - 80;
      h.score += DT;
      if (h.score >= _arena.crown.win_s) _over = true;
    }
    return;
  }
  if (c.lock > 0) return;
  for (size_t i = 0; i < _players.size(); ++i) {
    const SimRunner& r = _players[i];
    if (!r.alive || r.respawning()) continue;
    const double dx = r.x - c.x, dy = (r.y - 32) - c.y;
    if (std::sqrt(dx * dx + dy * dy) < 60) {
      c.holder = static_cast<int>(i);
      _event(EventKind::Crown, static_cast<int>(i));
      return;
    }
  }
}

void ArenaSim::_rules() {
  // Falls are settled first, so the survival count below already includes this step's
  // eliminations.
  for (size_t i = 0; i < _players.size(); ++i) {
    const SimRunner& r = _players[i];
    if (r.in_play() && r.y > _arena.kill_y) _fall(static_cast<int>(i));
  }
  const double cap = _arena.cap_s;
  switch (_arena.mode) {
    case ArenaMode::Survival: {
      int alive = 0;
      for (const SimRunner& r : _players) alive += r.alive ? 1 : 0;
      // The size check lets a match with a single runner go on until that runner falls out of play
      // only by the time cap.
      if ((alive <= 1 && _players.size() > 1) || _t >= cap) _over = true;
      break;
    }
    case ArenaMode::Race: {
      int finished = 0;
      for (const SimRunner& r : _players) finished += r.finished ? 1 : 0;
      // Fixed before the loop, so runners who cross in the same step share a place: after two
      // finishers, two more together both get 3, and the next one gets 5.
      const int place = 1 + finished;
      for (size_t i = 0; i < _players.size(); ++i) {
        SimRunner& r = _players[i];
        if (r.alive && !r.finished && r.x >= _arena.finish_x) {
          r.finished = true;
          r.place = place;
          ++finished;
          ArenaEvent ev;
          ev.e = EventKind::Finish;
          ev.runner = static_cast<int>(i);
          ev.place = place;
          _events.push_back(ev);
        }
      }
      bool running = false;
      for (const SimRunner& r : _players) running = running || (r.alive && !r.finished);
      if (finished >= _arena.qualifiers || !running || _t >= cap) _over = true;
      break;
    }
    case ArenaMode::TeamBall:
      if (_score[0] >= _arena.score_limit || _score[1] >= _arena.score_limit) {
        _over = true;
      } else if (!_overtime && _t >= cap) {
        if (_score[0] == _score[1])
          _overtime = true;
        else
          _over = true;
      } else if (_overtime && _t >= cap + _arena.overtime_s) {
        _over = true;
      }
      break;
    case ArenaMode::CrownHold:
      if (_t >= cap) _over = true;
      break;
  }
}

// Turns each mode's outcome into one number where larger is better, then sorts by it. The sort is
// stable, so equal runners stay in roster order.
std::vector<ArenaResultRow> ArenaSim::results() const {
  std::vector<ArenaResultRow> rows;
  rows.reserve(_players.size());
  for (const SimRunner& r : _players) {
    ArenaResultRow row;
    row.id = r.id;
    switch (_arena.mode) {
      case ArenaMode::Survival:
        row.key = r.alive ? 1e9 : r.elim_t;
        break;
      case ArenaMode::Race:
        // Finishers rank by place above the rest, who rank by the furthest x reached; an
        // eliminated runner's value is lowered by 1e6.
        row.key = r.finished ? 1e9 - r.place : r.progress - (r.alive ? 0.0 : 1e6);
        break;
      case ArenaMode::TeamBall:
        row.team = r.team;
        row.key = r.team == 0 ? _score[0] - _score[1] : _score[1] - _score[0];
        break;
      case ArenaMode::CrownHold:
        // Rounds the held time to a whole number of steps, which removes the small error left by
        // adding DT many times.
        row.key = std::floor(r.score / DT + 0.5) * DT;
        break;
    }
    rows.push_back(std::move(row));
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const ArenaResultRow& a, const ArenaResultRow& b) { return a.key > b.key; });
  // Equal keys share a place and the following places are skipped: keys 50, 50, 30 give 1, 1, 3.
  for (size_t i = 0; i < rows.size(); ++i)
    rows[i].place =
        (i > 0 && rows[i].key == rows[i - 1].key) ? rows[i - 1].place : static_cast<int>(i) + 1;
  return rows;
}

Json ArenaSim::results_json() const {
  Json out = Json::array();
  for (const ArenaResultRow& r : results()) {
    Json row = {{"id", r.id}, {"key", r.key}, {"place", r.place}};
    if (_arena.mode == ArenaMode::TeamBall) row["team"] = r.team;
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace tumblo::sim
