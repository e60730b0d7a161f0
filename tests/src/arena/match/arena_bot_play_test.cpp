// Bots play every packaged map: races are finished, survival is outlived.
#include <gtest/gtest.h>

#include <cstdio>

#include "src/arena/match/arena_bot.hpp"
#include "tests/src/arena/match/arena_match_fixture.hpp"

namespace tumblo::arena {
namespace {

using test::MatchFixture;

constexpr int SEEDS = 10;

std::string packaged_maps() { return engine::data_path(ArenaData::ARENAS_PATH); }

std::vector<LocalArenaDef> packaged() { return load_arena_maps(packaged_maps()); }

// Plays one match to its end; `idle` takes every bot away. Answers each runner's time in play
// (s) and the number of runners that finished.
struct Outcome {
  double mean_in_play = 0;
  int finished = 0;
  std::string furthest;  // each runner's furthest x in tiles (for failure messages)
};
Outcome play(const std::string& id, uint64_t seed, bool idle) {
  MatchFixture f(id, {"--arena-autopilot"}, seed, packaged_maps());
  EXPECT_TRUE(f.m->built) << id;
  if (!f.m->built) return {};
  f.m->data.qualify = static_cast<int>(f.m->runners.size());  // run on until all are through
  if (idle)
    for (auto* r : f.m->runners) r->bot.reset();
  std::map<const ArenaRunner*, double> out_at, far;
  const int limit = static_cast<int>((f.m->data.time + 5) * 60);
  for (int i = 0; i < limit && f.m->state != MatchState::END; ++i) {
    f.ticks(1);
    for (auto* r : f.m->runners)
    {
      if (!r->alive && !out_at.count(r)) out_at[r] = f.m->elapsed;
      far[r] = std::max(far[r], r->position.x / TILE);
    }
  }
  Outcome o;
  for (auto* r : f.m->runners) {
    o.mean_in_play += out_at.count(r) ? out_at[r] : f.m->elapsed;
    o.finished += r->finished;
    o.furthest += " " + std::to_string(static_cast<int>(far[r]));
  }
  o.mean_in_play /= static_cast<double>(f.m->runners.size());

  return o;
}

TEST(ArenaBotPlay, RaceMapsAreFinishedByAtLeastSixOfEight) {
  for (const auto& map : packaged()) {
    if (!map.is_race()) continue;
    for (uint64_t seed = 1; seed <= SEEDS; ++seed) {
      const Outcome o = play(map.id, seed, false);
      EXPECT_GE(o.finished, 6) << map.id << " seed " << seed << ", furthest tiles:" << o.furthest;
    }
  }
}

// Runners that get no input stand on their spawn point until the map takes them.
TEST(ArenaBotPlay, SurvivalBotsOutliveIdleRunners) {
  for (const auto& map : packaged()) {
    if (map.is_race()) continue;
    double bots = 0, idle = 0;
    for (uint64_t seed = 1; seed <= SEEDS; ++seed) {
      bots += play(map.id, seed, false).mean_in_play;
      idle += play(map.id, seed, true).mean_in_play;
    }
    std::printf("%s: bots %.1f s, idle %.1f s in play\n", map.id.c_str(), bots / SEEDS, idle / SEEDS);
    EXPECT_GT(bots, idle) << map.id;
  }
}

}  // namespace
}  // namespace tumblo::arena
