// race_autopilot: finds an input script that plays a classic level to its finish (a boss level
// included) and writes it as a play_level script ([axis × 100, jump held, jump pressed] a step).
//
//   race_autopilot LEVEL OUT.json [--seconds=N] [--plan=LEADS;WAITS[;STANDS;BOSS_WAITS]]
//
// --plan starts from a plan an earlier search printed. RACE_AUTOPILOT_TRACE=1 prints each death;
// RACE_AUTOPILOT_WATCH=X plays the given plan once and prints every step from x = X to X + 400.
// The committed boss script came from:
//   race_autopilot 29 tests/fixtures/race/boss_script.json
//     "--plan=0,0,0,0,0,0,0,0,0,6,0,0,0,0,0,18,0,0,0,0,5,0,0,0;0,0,0,0,0,0,0,0,0,0,0,0,0,0,14,3,0,0,0,0,0,8,0,0;0,0,0;44,0,0"
//
// and the level 0 script from:
//   race_autopilot 0 tests/fixtures/race/level0_script.json "--plan=0,0,0,18,6,0,0;0,0,0,0,0,0,0"
//
// A steering rule runs right and jumps off each platform's end (a full jump or a short hop); each
// run is played from a fresh user folder, and where the runner dies the rule's jump point and wait
// at the platform before are varied until the run gets past. At a boss the rule waits at a stand
// point and jumps in; the wait and the stand distance are searched the same way for every head hit.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/args.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/io/files.hpp"
#include "engine/io/json.hpp"
#include "src/app/app_host.hpp"
#include "src/app/game_main.hpp"
#include "src/shell/router.hpp"
#include "src/level/level_data.hpp"
#include "src/race/level_trap.hpp"
#include "src/race/race_game.hpp"
#include "src/race/ruvu_player.hpp"

namespace {

using tumblo::RaceGame;
using tumblo::RunControls;

constexpr double STEP = 1.0 / 60.0;
// Jump points (px before a platform's end) and waits (steps) tried at a platform, in order.
constexpr double LEADS[] = {30, 12, 50, 70, 0, 90};
constexpr int WAITS[] = {0,  8,  16, 24, 32, 40,  48,  56,  64,  72, 80,
                         88, 96, 104, 112, 120, 128, 136, 144, 152, 160};
// Hops on the way (px past a platform's start; 0: none), for what stands on it.
constexpr double HOPS[] = {0, 40, 80, 120, 160, 200};
// Distance (px) from a live enemy ahead at which the runner hops over it.
constexpr double ENEMY_HOP = 60;
// Steps the jump is held: a full jump, then a short hop that comes down sooner.
constexpr int HOLDS[] = {1000, 7};
constexpr int NL = static_cast<int>(std::size(LEADS)), NW = static_cast<int>(std::size(WAITS));
constexpr int NH = static_cast<int>(std::size(HOPS)), NJ = static_cast<int>(std::size(HOLDS));
// Stand distances left of the boss and the longest wait (steps) tried before a head jump.
constexpr double BOSS_STANDS[] = {150, 200, 135, 190, 165, 210, 120, 180};
constexpr int BOSS_WAIT_MAX = 300;

struct Plan {
  std::vector<int> lead_hop;  // per platform (by end): lead + NL × hop + NL × NH × hold
  std::vector<int> wait;      // per platform: the wait on arrival
  std::vector<int> boss_stand, boss_wait;  // per head hit
};

struct Result {
  std::vector<RunControls> steps;
  bool finished = false;
  int deaths = 0;
  int death_platform = -1;  // the platform last stood on before the first death
  int boss_hp = 0;
  int hits_clean = 0;  // head hits before the first death
};

struct Platform {
  double x, y, w;
};

tumblo::LevelTrap* boss_of(RaceGame& g) {
  for (tumblo::RacePiece* p : g.trap_nodes)
    if (p->piece_kind() == "boss") return dynamic_cast<tumblo::LevelTrap*>(p);
  return nullptr;
}

class Pilot {
 public:
  Pilot(RaceGame& g, const Plan& plan, std::vector<Platform> plats)
      : _g(g), _plan(plan), _plats(std::move(plats)) {}

  RunControls next() {
    RunControls c;
    tumblo::RuvuPlayer& p = *_g.player;
    engine::Vec2 feet = p.global_position();
    bool floor = p.is_on_floor();
    tumblo::LevelTrap* boss = boss_of(_g);
    int on = floor ? platform_at(feet) : -1;
    if (on >= 0) last_platform = on;
    if (boss && boss->hp > 0 && (on == static_cast<int>(_plats.size()) - 1 || _boss_air))
      return boss_step(p, *boss, floor);
    if (_air) {
      // A stomp's bounce throws the runner up again: come down on the platform below.
      if (p.velocity.y < _last_vy - 300) {
        _bounce_target = -1;
        for (const Platform& q : _plats)
          if (feet.x >= q.x && feet.x <= q.x + q.w) _bounce_target = q.x + q.w / 2;
      }
      _last_vy = p.velocity.y;
      c.axis = _bounce_target > 0 ? std::clamp((_bounce_target - feet.x) / 60.0, -1.0, 1.0) : 1;
      c.jump_held = p.velocity.y < 0 && _air_steps < _hold;
      if (floor && _air_steps > 3) {
        _air = false;
        _bounce_target = -1;
      }
      ++_air_steps;
      return c;
    }
    if (on < 0 || on == static_cast<int>(_plats.size()) - 1) {
      c.axis = 1;
      return c;
    }
    if (_waited_at != on) {
      _waited_at = on;
      _waited = 0;
    }
    int k = on < static_cast<int>(_plan.lead_hop.size()) ? _plan.lead_hop[on] : 0;
    int wait = on < static_cast<int>(_plan.wait.size()) ? WAITS[_plan.wait[on]] : 0;
    double lead = LEADS[k % NL], hop = HOPS[(k / NL) % NH];
    if (_waited < wait) {
      ++_waited;
      return c;
    }
    c.axis = 1;
    bool hop_now = hop > 0 && _hopped != on && feet.x >= _plats[on].x + hop;
    // Over a live enemy ahead on the same level.
    for (tumblo::RacePiece* piece : _g.trap_nodes) {
      auto* e = dynamic_cast<tumblo::LevelTrap*>(piece);
      if (!e || e->spent || (e->kind != "enemy_ambush" && e->kind != "mimic_block")) continue;
      double ahead = e->position.x - (feet.x + 13);
      if (ahead > 0 && ahead < ENEMY_HOP && std::abs(e->position.y + e->size.y - feet.y) < 40)
        hop_now = true;
    }
    if (hop_now) _hopped = on;
    if (hop_now || feet.x >= _plats[on].x + _plats[on].w - lead - 13) {
      c.jump_held = c.jump_pressed = true;
      _air = true;
      _air_steps = 0;
      _hold = HOLDS[std::min(k / (NL * NH), NJ - 1)];
      _last_vy = -1000;  // the jump itself is no bounce
    }
    return c;
  }

  int last_platform = 0;
  int hits = 0;

 private:
  int platform_at(engine::Vec2 feet) const {
    for (size_t i = _plats.size(); i-- > 0;) {
      const Platform& q = _plats[i];
      if (feet.x >= q.x - 14 && feet.x <= q.x + q.w + 14 && std::abs(feet.y - q.y) < 6)
        return static_cast<int>(i);
    }
    return -1;
  }

  RunControls boss_step(tumblo::RuvuPlayer& p, tumblo::LevelTrap& boss, bool floor) {
    RunControls c;
    int hit = 3 - boss.hp;
    hits = hit;
    int stand_i = hit < static_cast<int>(_plan.boss_stand.size()) ? _plan.boss_stand[hit] : 0;
    int wait = hit < static_cast<int>(_plan.boss_wait.size()) ? _plan.boss_wait[hit] : 0;
    double stand = boss.origin.x - BOSS_STANDS[stand_i];
    double fx = p.global_position().x;
    if (_boss_air) {
      // Rising: straight at the king; falling: over his head.
      double dx = boss.position.x - fx;
      c.axis = std::clamp(dx / 40.0, -1.0, 1.0);
      if (p.velocity.y < 0 && _boss_air_steps < 14) c.axis = 1;
      if (boss.hp < _hp_at_jump) c.axis = std::clamp((stand - fx) / 30.0, -1.0, 1.0);  // hit: back
      c.jump_held = p.velocity.y < 0;
      ++_boss_air_steps;
      if (floor && _boss_air_steps > 3) {
        _boss_air = false;
        _boss_waited = 0;
      }
      return c;
    }
    if (!floor) {
      c.axis = 0;
      return c;
    }
    if (std::abs(fx - stand) > 3) {
      c.axis = std::clamp((stand - fx) / 30.0, -1.0, 1.0);
      return c;
    }
    if (_boss_waited < wait) {
      ++_boss_waited;
      return c;
    }
    c.axis = 1;
    c.jump_held = c.jump_pressed = true;
    _boss_air = true;
    _boss_air_steps = 0;
    _hp_at_jump = boss.hp;
    return c;
  }

  RaceGame& _g;
  const Plan& _plan;
  std::vector<Platform> _plats;
  bool _air = false;
  int _air_steps = 0;
  int _hold = HOLDS[0];
  int _waited_at = -1, _waited = 0, _hopped = -1;
  double _last_vy = 0, _bounce_target = -1;
  bool _boss_air = false;
  int _boss_air_steps = 0, _boss_waited = 0, _hp_at_jump = 3;
};

class Simulator {
 public:
  Simulator(int level, int argc, char** argv) : _level(level), _args(engine::Args::from_main(argc, argv)) {
    _dir = std::filesystem::temp_directory_path() / ("race_autopilot_" + std::to_string(getpid()));
  }
  ~Simulator() {
    _tree.reset();
    std::filesystem::remove_all(_dir);
  }

  std::optional<Result> run(const Plan& plan, double seconds) {
    if (!_tree) {
      // One program for every try: a fresh run screen each time (what was picked up before
      // changes no run's motion).
      std::filesystem::remove_all(_dir);
      std::filesystem::create_directories(_dir);
      setenv("TUMBLO_USER_DIR", _dir.c_str(), 1);
      _tree = std::make_unique<engine::SceneTree>();
      _tree->use_fake_clock();
      tumblo::create_services(*_tree, _args);
      tumblo::install_main_scene(*_tree, _args, true, {1280, 720});
      tumblo::Router* r = tumblo::Router::get(*_tree);
      for (int i = 0; i < 1200 && r->current_name() != "lobby"; ++i) _tree->advance(STEP);
      for (int i = 0; i < 600 && (r->busy() || r->has_queued()); ++i) _tree->advance(STEP);
    }
    engine::SceneTree& tree = *_tree;
    tumblo::Router* router = tumblo::Router::get(tree);
    router->go("race", engine::Json{{"level", _level}});
    for (int i = 0; i < 600 && (router->busy() || router->has_queued()); ++i) tree.advance(STEP);
    auto* g = dynamic_cast<RaceGame*>(router->current());
    if (!g) return std::nullopt;
    std::vector<Platform> plats;
    for (const engine::Json& q : g->current["platforms"])
      if (q.is_array() && q.size() == 4)
        plats.push_back({q[0].get<double>(), q[1].get<double>(), q[2].get<double>()});
    std::sort(plats.begin(), plats.end(), [](const Platform& a, const Platform& b) {
      return a.x + a.w < b.x + b.w;
    });
    _platforms = static_cast<int>(plats.size());
    Result r;
    g->trace_deaths = std::getenv("RACE_AUTOPILOT_TRACE") != nullptr;
    Pilot pilot(*g, plan, plats);
    const char* watch = std::getenv("RACE_AUTOPILOT_WATCH");
    double w0 = watch ? std::atof(watch) : 1e9, w1 = w0 + 400;
    g->controls = [&] {
      RunControls c = pilot.next();
      engine::Vec2 f = g->player->global_position();
      if (f.x >= w0 && f.x <= w1) {
        std::fprintf(stderr, "feet %.1f %.1f v %.1f %.1f floor %d axis %.2f jump %d/%d", f.x, f.y,
                     g->player->velocity.x, g->player->velocity.y, g->player->is_on_floor(),
                     c.axis, c.jump_held, c.jump_pressed);
        for (tumblo::RacePiece* piece : g->trap_nodes)
          if (auto* e = dynamic_cast<tumblo::LevelTrap*>(piece);
              e && std::abs(e->position.x - f.x) < 200)
            std::fprintf(stderr, " | %s %.1f %.1f armed %d warn %d hp %d", e->kind.c_str(),
                         e->position.x, e->position.y, e->armed, e->warning, e->hp);
        std::fprintf(stderr, "\n");
      }
      if (g->run_deaths == 0) {
        r.death_platform = pilot.last_platform;
        r.hits_clean = pilot.hits;
      }
      r.steps.push_back(c);
      return c;
    };
    int frames = static_cast<int>(seconds / STEP);
    for (int i = 0; i < frames && !g->finished && !g->exhausted && g->run_deaths == 0; ++i)
      tree.advance(STEP);
    r.finished = g->finished;
    r.deaths = g->run_deaths;
    if (tumblo::LevelTrap* b = boss_of(*g)) r.boss_hp = b->hp;
    g->controls = nullptr;
    return r;
  }
  int platforms() const { return _platforms; }

 private:
  int _level;
  engine::Args _args;
  std::filesystem::path _dir;
  std::unique_ptr<engine::SceneTree> _tree;
  int _platforms = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    engine::print_error(
        "usage: race_autopilot LEVEL OUT.json [--seconds=N] [--plan=LEADS;WAITS[;STANDS;WAITS]]");
    return 2;
  }
  int level = std::atoi(argv[1]);
  std::string out = argv[2];
  engine::Args args = engine::Args::from_main(argc, argv);
  double seconds = 180;
  if (auto s = args.value("seconds")) seconds = std::atof(s->c_str());
  Simulator sim(level, 1, argv);
  Plan plan;
  std::optional<Result> r = sim.run(plan, seconds);
  if (!r) {
    engine::print_error("race_autopilot: the run screen did not open");
    return 1;
  }
  plan.lead_hop.assign(sim.platforms(), 0);
  plan.wait.assign(sim.platforms(), 0);
  std::vector<int> wait_pair(sim.platforms(), 0);
  plan.boss_stand.assign(3, 0);
  plan.boss_wait.assign(3, 0);
  const int ns = static_cast<int>(std::size(BOSS_STANDS));
  // --plan=l0,l1,...;w0,w1,... starts from a plan printed by an earlier search.
  if (auto text = args.value("plan")) {
    std::string t = *text;
    size_t semi = t.find(';');
    auto read = [](const std::string& list, std::vector<int>& out) {
      size_t i = 0, k = 0;
      while (i < list.size() && k < out.size()) {
        out[k++] = std::atoi(list.c_str() + i);
        size_t c = list.find(',', i);
        if (c == std::string::npos) break;
        i = c + 1;
      }
    };
    read(t.substr(0, semi), plan.lead_hop);
    if (semi != std::string::npos) {
      std::string rest = t.substr(semi + 1);
      size_t semi2 = rest.find(';');
      read(rest.substr(0, semi2), plan.wait);
      if (semi2 != std::string::npos) {
        std::string boss = rest.substr(semi2 + 1);
        size_t semi3 = boss.find(';');
        read(boss.substr(0, semi3), plan.boss_stand);
        if (semi3 != std::string::npos) read(boss.substr(semi3 + 1), plan.boss_wait);
      }
    }
    r = sim.run(plan, seconds);
  }
  if (std::getenv("RACE_AUTOPILOT_WATCH")) return 0;
  int best = -1, best_hits = 0;
  for (int tries = 0; tries < 20000 && r && !r->finished; ++tries) {
    if (r->deaths == 0) {
      engine::print_error("race_autopilot: out of time without a death");
      return 1;
    }
    bool at_boss = r->death_platform == sim.platforms() - 1 && r->boss_hp > 0;
    if (at_boss) {
      int h = r->hits_clean;
      if ((plan.boss_wait[h] += 2) > BOSS_WAIT_MAX) {
        plan.boss_wait[h] = 0;
        if (++plan.boss_stand[h] >= ns) {
          engine::print_error("race_autopilot: no head hit found");
          return 1;
        }
      }
    } else {
      int i = r->death_platform;
      // Every jump point and hop here; then again after each wait here and on the platform
      // before (its landing may meet what moves on this one).
      if (++plan.lead_hop[i] >= NL * NH * NJ) {
        plan.lead_hop[i] = 0;
        if (++wait_pair[i] >= 2 * NW - 1) {
          // Then another landing from the platform before.
          wait_pair[i] = 0;
          plan.wait[i] = 0;
          if (i > 0) plan.wait[i - 1] = 0;
          if (i == 0 || ++plan.lead_hop[i - 1] >= NL * NH * NJ) {
            engine::print_error("race_autopilot: stuck at platform " + std::to_string(i));
            return 1;
          }
        }
        int w = (wait_pair[i] + 1) / 2;
        if (wait_pair[i] % 2 == 1 && i > 0) {
          plan.wait[i - 1] = w;
          plan.wait[i] = 0;
        } else {
          if (i > 0) plan.wait[i - 1] = 0;
          plan.wait[i] = w;
        }
      }
    }
    r = sim.run(plan, seconds);
    if (r && r->death_platform > best) {
      best = r->death_platform;
      std::string line = "plan --plan=";
      for (size_t k = 0; k < plan.lead_hop.size(); ++k)
        line += (k ? "," : "") + std::to_string(plan.lead_hop[k]);
      line += ";";
      for (size_t k = 0; k < plan.wait.size(); ++k)
        line += (k ? "," : "") + std::to_string(plan.wait[k]);
      std::fprintf(stderr, "%s (platform %d)\n", line.c_str(), best);
    }
    if (r && r->hits_clean > best_hits) {
      best_hits = r->hits_clean;
      std::fprintf(stderr, "boss ;%d,%d,%d;%d,%d,%d (hits %d)\n", plan.boss_stand[0],
                   plan.boss_stand[1], plan.boss_stand[2], plan.boss_wait[0], plan.boss_wait[1],
                   plan.boss_wait[2], best_hits);
    }
    if (tries % 20 == 0)
      std::fprintf(stderr, "try %d: platform %d, hits %d, steps %zu\n", tries, r->death_platform,
                   r->hits_clean, r->steps.size());
  }
  if (!r || !r->finished) {
    engine::print_error("race_autopilot: no finishing script found");
    return 1;
  }
  std::string text = "[\n";
  for (size_t i = 0; i < r->steps.size(); ++i) {
    const RunControls& c = r->steps[i];
    char line[48];
    std::snprintf(line, sizeof line, " [%d, %d, %d]%s\n",
                  static_cast<int>(std::lround(c.axis * 100)), c.jump_held ? 1 : 0,
                  c.jump_pressed ? 1 : 0, i + 1 < r->steps.size() ? "," : "");
    text += line;
  }
  text += "]\n";
  if (!engine::write_file(out, text)) {
    engine::print_error("race_autopilot: cannot write " + out);
    return 1;
  }
  std::printf("%s\n", engine::Json{{"steps", r->steps.size()}, {"finished", true}}.dump().c_str());
  return 0;
}
