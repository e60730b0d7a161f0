// Local arena: a play tick on a map holding every obstacle kind and rule, building the busiest
// packaged map, and saving a result to the arena progress file.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "engine/core/scene_tree.hpp"
#include "engine/io/paths.hpp"
#include "src/arena/config/arena_config.hpp"
#include "src/arena/match/arena_bot.hpp"
#include "src/arena/match/arena_manager.hpp"

namespace {

using namespace tumblo::arena;
using engine::Json;

void load_packaged() {
  ArenaData::set_config(load_arena_config(engine::data_path(ArenaData::CONFIG_PATH)));
  ArenaData::set_user_args(engine::Args({"--arena-autopilot"}));
}

// The first packaged map with the obstacles, falling groups and rules of all the others added.
LocalArenaDef everything() {
  const auto maps = load_arena_maps(engine::data_path(ArenaData::ARENAS_PATH));
  LocalArenaDef all = maps.front();
  all.id = "bench_all";
  all.time = 1e6;
  for (const auto& m : maps) {
    if (&m == &maps.front()) continue;
    for (const auto& o : m.obstacles) all.obstacles.push_back(o);
    for (const auto& f : m.falling) all.falling.push_back(f);
    for (auto it = m.rules.begin(); it != m.rules.end(); ++it) all.rules[it.key()] = *it;
  }
  return all;
}

void BM_PlayTick(benchmark::State& st) {
  load_packaged();
  ArenaData::set_arenas({everything()});
  ArenaData::rng().seed(1);
  ArenaData::new_session({"bench_all"});
  engine::SceneTree tree;
  tree.use_fake_clock();
  auto s = std::make_unique<ArenaManager>();
  s->setup({{"arena", "bench_all"}});
  ArenaManager* m = tree.root()->add_child(std::move(s));
  for (int i = 0; i < 200 && m->state == MatchState::COUNTDOWN; ++i) tree.iteration(1.0 / 60);
  int n = 0;
  for (auto _ : st) {
    // Scripted input: the player runs back and forth and jumps now and then.
    m->player->input_axis = (n / 90) % 2 ? -1 : 1;
    if (n % 40 == 0) m->player->press_jump();
    m->player->jump_held = n % 40 < 15;
    // Keep everyone in play so every runner is stepped and affected.
    for (auto* r : m->runners) {
      r->alive = true;
      r->finished = false;
      if (r->position.y > 9 * 128) r->respawn_at(r->checkpoint);
    }
    m->state = MatchState::PLAY;
    tree.iteration(1.0 / 60);
    ++n;
  }
  st.counters["obstacles"] = static_cast<double>(m->obstacles.size());
}
BENCHMARK(BM_PlayTick)->Unit(benchmark::kMicrosecond)->ComputeStatistics("median", [](const std::vector<double>& v) {
  std::vector<double> s = v;
  std::sort(s.begin(), s.end());
  return s[s.size() / 2];
});

// ArenaBot.think of all eight runners (the player on autopilot) for one tick on the busiest map,
// decisions included; `every_tick` gives every bot a reaction of 0 so each call decides.
void BM_BotThink(benchmark::State& st, bool every_tick) {
  load_packaged();
  ArenaData::set_arenas({everything()});
  ArenaData::rng().seed(3);
  ArenaData::new_session({"bench_all"});
  engine::SceneTree tree;
  tree.use_fake_clock();
  auto s = std::make_unique<ArenaManager>();
  s->setup({{"arena", "bench_all"}});
  ArenaManager* m = tree.root()->add_child(std::move(s));
  for (int i = 0; i < 200 && m->state == MatchState::COUNTDOWN; ++i) tree.iteration(1.0 / 60);
  for (int i = 0; i < 120; ++i) tree.iteration(1.0 / 60);  // runners spread over the floor
  if (every_tick)
    for (auto* r : m->runners) r->bot = std::make_unique<ArenaBot>(r, BotProfile{0, 0.1, 0.5, 0.3});
  for (auto _ : st) {
    for (auto* r : m->runners) {
      r->alive = true;
      r->finished = false;
      r->bot->think(1.0 / 60);
    }
  }
}
BENCHMARK_CAPTURE(BM_BotThink, normal, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BotThink, every_tick, true)->Unit(benchmark::kMicrosecond);

void BM_BuildBusiestMap(benchmark::State& st) {
  load_packaged();
  ArenaData::set_arenas(load_arena_maps(engine::data_path(ArenaData::ARENAS_PATH)));
  ArenaData::rng().seed(1);
  ArenaData::new_session({"candy_fort"});
  for (auto _ : st) {
    ArenaManager m;
    m.setup({{"arena", "jungle_dash"}});
    benchmark::DoNotOptimize(m.build());
  }
}
BENCHMARK(BM_BuildBusiestMap)->Unit(benchmark::kMicrosecond);

void BM_SaveResult(benchmark::State& st, const std::string& dir) {
  load_packaged();
  std::filesystem::create_directories(dir);
  ArenaProgressFile f(dir + "/arena_progress_v1.json");
  f.load();
  for (auto _ : st) benchmark::DoNotOptimize(f.save_result("block_panic", 2, 20));
}
BENCHMARK_CAPTURE(BM_SaveResult, tmpfs, std::string("/dev/shm/tumblo_arena_bench"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SaveResult, disk, std::string("bench-output/arena"))->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
