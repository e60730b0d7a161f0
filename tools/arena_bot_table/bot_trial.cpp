#include "tools/arena_bot_table/bot_trial.hpp"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "engine/core/scene_tree.hpp"
#include "src/arena/config/arena_config.hpp"
#include "src/arena/match/arena_bot.hpp"
#include "src/arena/match/arena_manager.hpp"
#include "src/arena/match/arena_rules.hpp"

namespace tumblo::arena {

namespace {

constexpr double TICK = 1.0 / 60.0;
// Seconds past the map's time limit after which a match that did not end is cut off.
constexpr double OVERTIME = 5.0;

// Drives the player's runner through the match's own input path (a held move pad and the jump
// action), as a finger on the pads would.
void drive(ArenaManager& m, TrialPlayer how, double& turn_clock, double& dir) {
  if (how == TrialPlayer::IDLE || !m.player || m.state != MatchState::PLAY) return;
  turn_clock -= TICK;
  if (turn_clock <= 0) {
    turn_clock += HOP_TURN;
    dir = -dir;
  }
  m.touches[0] = dir > 0 ? "right" : "left";
  if (m.player->is_on_floor()) m.perform("jump");
}

}  // namespace

// What a runner was doing and facing when it went out: its place and speed, its bot's goal, and
// the nearest push wall.
std::string describe(const ArenaManager& m, const ArenaRunner& r) {
  char buf[256];
  std::string wall = "-";
  double best = 1e18;
  for (const auto& ref : m.obstacles)
    if (const auto* w = dynamic_cast<const PushWall*>(ref.get()))
      if (std::abs(w->position.x - r.position.x) < best) {
        best = std::abs(w->position.x - r.position.x);
        std::snprintf(buf, sizeof buf, "%s dir %+.0f x %.0f", w->pattern.c_str(), w->dir,
                      w->position.x);
        wall = buf;
      }
  const engine::Vec2 goal = r.bot ? r.bot->goal() : r.position;
  std::snprintf(
      buf, sizeof buf,
      "%5.1f s %-6s at (%5.0f, %4.0f) v (%5.0f, %5.0f) floor %d goal (%5.0f, %4.0f) wall %s",
      m.elapsed, r.id.c_str(), r.position.x, r.position.y, r.velocity.x, r.velocity.y,
      r.is_on_floor() ? 1 : 0, goal.x, goal.y, wall.c_str());
  return buf;
}

TrialResult run_trial(const std::string& arena, const std::string& difficulty, TrialPlayer player,
                      uint64_t seed, bool trace) {
  TrialResult out;
  out.arena = arena;
  // The autopilot switch keeps the progress file untouched; the player's bot is then taken away.
  ArenaData::set_user_args(engine::Args({std::string(ArenaData::AUTOPILOT_ARG)}));
  ArenaData::rng().seed(seed);
  ArenaData::new_session({arena}, difficulty);
  engine::SceneTree tree;
  // The map's rules draw from a generator seeded with the clock at build: a different start
  // time per seed gives each match its own wall, crumble and decay sequence.
  tree.use_fake_clock().set_ticks_usec(static_cast<int64_t>(seed) * 7919 * 1000);
  auto screen = std::make_unique<ArenaManager>();
  screen->setup({{"arena", arena}});
  ArenaManager* m = tree.root()->add_child(std::move(screen));
  if (!m->built || !m->player) {
    ArenaData::set_user_args({});
    return out;
  }
  out.race = m->mode == "race";
  m->player->bot.reset();
  // A race runs on until every runner is through or the time is up.
  m->data.qualify = static_cast<int>(m->runners.size());
  std::map<const ArenaRunner*, double> out_at, finish_at;
  std::map<const ArenaRunner*, std::string> last_seen;
  double turn_clock = HOP_TURN, dir = -1;
  const int limit = static_cast<int>((ArenaManager::COUNTDOWN + m->data.time + OVERTIME) / TICK);
  for (int i = 0; i < limit && m->state != MatchState::END; ++i) {
    drive(*m, player, turn_clock, dir);
    if (trace)
      for (const ArenaRunner* r : m->runners)
        if (r->alive) last_seen[r] = describe(*m, *r);
    tree.iteration(TICK);
    for (const ArenaRunner* r : m->runners) {
      if (!r->alive && !out_at.count(r)) {
        out_at[r] = m->elapsed;
        if (trace) out.trace.push_back(last_seen[r]);
      }
      if (r->finished && !finish_at.count(r)) finish_at[r] = m->elapsed;
    }
  }
  out.length = m->elapsed;
  auto time_of = [&](const ArenaRunner* r) {
    if (out.race) return finish_at.count(r) ? finish_at[r] : -1.0;
    return out_at.count(r) ? out_at[r] : out.length;
  };
  for (const ArenaRunner* r : m->runners) {
    if (r == m->player) {
      out.player_time = time_of(r);
      out.player_out = out_at.count(r) > 0;
      continue;
    }
    out.bot_ids.push_back(r->id);
    out.bot_time.push_back(time_of(r));
    out.bot_out.push_back(out_at.count(r) > 0);
  }
  ArenaData::set_user_args({});
  return out;
}

TrialRow run_row(const std::string& arena, const std::string& difficulty, TrialPlayer player,
                 int seeds) {
  TrialRow row;
  row.arena = arena;
  row.difficulty = difficulty;
  row.player = player == TrialPlayer::IDLE ? "idle" : "hop";
  double bots = 0, count = 0;
  for (int s = 1; s <= seeds; ++s) {
    const TrialResult t = run_trial(arena, difficulty, player, static_cast<uint64_t>(s));
    if (t.bot_time.empty()) continue;
    row.race = t.race;
    ++row.seeds;
    if (row.per_bot.size() < t.bot_time.size()) row.per_bot.resize(t.bot_time.size(), 0.0);
    bool all_out = true;
    for (size_t i = 0; i < t.bot_time.size(); ++i) {
      const double v = t.race ? (t.bot_time[i] >= 0 ? 1.0 : 0.0) : t.bot_time[i];
      row.per_bot[i] += v;
      bots += v;
      ++count;
      all_out = all_out && t.bot_out[i];
    }
    row.player_mean += t.race ? (t.player_time >= 0 ? 1.0 : 0.0) : t.player_time;
    if (!t.race && all_out && !t.player_out) row.all_bots_out_early += 1;
  }
  if (row.seeds == 0) return row;
  for (double& v : row.per_bot) v /= row.seeds;
  row.bots_mean = count > 0 ? bots / count : 0;
  row.player_mean /= row.seeds;
  row.all_bots_out_early /= row.seeds;
  return row;
}

std::string table_header(size_t bots) {
  std::string h = "| map | difficulty | player | bots mean |";
  std::string rule = "|---|---|---|---|";
  for (size_t i = 0; i < bots; ++i) {
    h += " bot " + std::to_string(i + 1) + " |";
    rule += "---|";
  }
  h += " player | all bots out first |\n";
  rule += "---|---|\n";
  return h + rule;
}

std::string format_row(const TrialRow& row) {
  char buf[64];
  auto cell = [&](double v) {
    if (row.race)
      std::snprintf(buf, sizeof buf, " %.0f %% |", v * 100);
    else
      std::snprintf(buf, sizeof buf, " %.1f s |", v);
    return std::string(buf);
  };
  std::string s =
      "| " + row.arena + " | " + row.difficulty + " | " + row.player + " |" + cell(row.bots_mean);
  for (double v : row.per_bot) s += cell(v);
  s += cell(row.player_mean);
  if (row.race) {
    s += " – |";
  } else {
    std::snprintf(buf, sizeof buf, " %.0f %% |", row.all_bots_out_early * 100);
    s += buf;
  }
  return s + "\n";
}

}  // namespace tumblo::arena
