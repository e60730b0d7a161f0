// Speed of campaign play: one fixed step of a finale-sized level (60 tiles, 12 hazards, 6
// traps, 3 encounters) on the whole headless program, and building a world view of the map
// (ten level cards with their previews and the detail panel, no bake).

#include <benchmark/benchmark.h>

#include "bench/common/bench_samples.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/args.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "src/app/app_host.hpp"
#include "src/app/game_main.hpp"
#include "src/shell/router.hpp"
#include "src/campaign_run/campaign_map_screen.hpp"
#include "src/campaign_run/campaign_race.hpp"
#include "src/race/ruvu_player.hpp"

namespace {

using engine::Json;

// One simulated frame at 60 frames per second. Each tree.advance call below moves the fake clock
// by this amount, so simulated time depends on the number of steps and not on how fast the machine
// runs.
constexpr double STEP = 1.0 / 60.0;

// Creates the folder and sets TUMBLO_USER_DIR as a side effect. Both benchmarks call it while
// building the argument of Program's constructor, so the variable is in place before the services
// are created.
std::string bench_user_dir() { return tumblo::bench::bench_user_dir("tumblo_campaign_run_bench"); }

using tumblo::bench::Samples;

// A finale-sized level of world 30: 60 tiles (every fourth moving), 12 hazards, 6 troll traps,
// 3 encounters, 20 coins and two seals.
Json finale_level() {
  // Platforms are 5 wide with centres 7 apart, which leaves gaps of 2. The height cycles through
  // 0.8, 1.6 and 0, so neighbouring platforms differ in height.
  Json plats = Json::array(), hazards = Json::array(), traps = Json::array(), coins = Json::array();
  double x = 3;
  for (int i = 1; i <= 60; ++i) {
    const double h = (i % 3) * 0.8;
    plats.push_back(Json{{"index", i},
                         {"center_x", x},
                         {"width", 5.0},
                         {"height", h},
                         {"moving", i % 4 == 0},
                         {"motion_distance", i % 4 == 0 ? 2.0 : 0.0}});
    // Picks platforms 2, 7, ... 57, which makes 12 hazards. Odd indices become spikes and even
    // ones master_gauntlet, six of each.
    if (i % 5 == 2)
      hazards.push_back(Json{{"kind", i % 2 ? "spikes" : "master_gauntlet"},
                             {"platform_index", i},
                             {"position_x", x + 1}});
    if (i % 3 == 0) coins.push_back(Json{{"x", x}, {"y", h + 1.2}, {"amount", 1}});
    // Picks platforms 5, 15, ... 55, alternating the two kinds. Trap coordinates are scaled by 36
    // with y growing downwards, and the -20 centres the 40-wide box. Platform 5 has x = 31 and h =
    // 1.6, so its trap lies at x = 31 * 36 - 20 = 1096 and y = 530 - 57.6 = 472.4.
    if (i % 10 == 5)
      traps.push_back(Json{{"kind", i % 20 == 5 ? "hidden_spike" : "moving_saw"},
                           {"x", x * 36 - 20},
                           {"y", 530 - h * 36},
                           {"w", 40},
                           {"h", 30}});
    x += 7;
  }
  Json enc = Json::array({Json{{"kind", "pursuer"},
                               {"x", 900},
                               {"y", 480},
                               {"trigger_x", 1020},
                               {"end_x", 1800},
                               {"speed", 180}},
                          Json{{"kind", "pendulum"}, {"x", 4000}, {"y", 300}},
                          Json{{"kind", "geyser"}, {"x", 7000}, {"y", 560}}});
  // After the loop x is 3 + 60 * 7 = 423, one spacing past the last platform's centre at 416. The
  // finish at x - 6 = 417 therefore still lies on platform 60, whose height is 0.
  return Json{{"level_id", "W30-L10"},
              {"name", "Final"},
              {"world_id", 30},
              {"level_in_world", 10},
              {"random_seed", 4242},
              {"platforms", plats},
              {"hazards", hazards},
              {"troll_traps", traps},
              {"encounters", enc},
              {"coin_spawns", coins},
              {"checkpoint_platform_indices", Json::array({20, 40})},
              {"goal", {{"runes_required", 2}}},
              {"spawn", {{"x", 1.0}, {"y", 0.0}}},
              {"finish", {{"x", x - 6}, {"y", 0.0}}},
              {"estimated_track_length", x}};
}

struct Program {
  engine::SceneTree tree;
  tumblo::Router* router = nullptr;
  // The fake clock is switched on before the services exist, so they start on simulated time. The
  // wait for the lobby is capped at 1200 steps, or 20 simulated seconds, so a program that fails
  // to get there cannot hang the benchmark.
  explicit Program(const std::string& save) {
    tree.use_fake_clock();
    engine::Args args({"--save-path=" + save});
    tumblo::create_services(tree, args);
    tumblo::install_main_scene(tree, args, true, {1280, 720});
    router = tumblo::Router::get(tree);
    for (int i = 0; i < 1200 && router->current_name() != "lobby"; ++i) tree.advance(STEP);
    settle();
  }
  // Steps until the router is neither changing scene nor holding a queued change, for at most 600
  // steps (10 simulated seconds). It gives no sign of running out of steps, which is why callers
  // check the current scene afterwards.
  void settle() {
    for (int i = 0; i < 600 && (router->busy() || router->has_queued()); ++i) tree.advance(STEP);
  }
};

void BM_FinaleFixedStep(benchmark::State& state) {
  Program p(bench_user_dir() + "/progress_finale.json");
  const Json level = finale_level();
  // The factory holds its own copy of the level and fills blueprint_source before handing the
  // scene to the router, so the run starts from this level although the route asks for number 1.
  p.router->register_scene("campaign_race", [level] {
    auto g = std::make_unique<tumblo::CampaignRace>();
    g->blueprint_source = level;
    return g;
  });
  p.router->go("campaign_race", {{"number", 1}});
  p.settle();
  auto* game = dynamic_cast<tumblo::CampaignRace*>(p.router->current());
  // The tile count shows that the 60-platform level was really loaded. Another level would give
  // times that mean nothing here.
  if (!game || game->tiles.size() != 60) {
    state.SkipWithError("no campaign run");
    return;
  }
  // Constant input makes the steps comparable. The 120 steps that follow are two simulated seconds
  // of untimed warm-up.
  game->controls = [] { return tumblo::RunControls{1.0, true, false}; };
  for (int i = 0; i < 120; ++i) p.tree.advance(STEP);
  Samples samples;
  for (auto _ : state) {
    if (game->finished || game->exhausted || game->lives < 2) {
      state.PauseTiming();
      game->lives = 3;
      game->exhausted = false;
      game->player->reset_at(tumblo::level_point(game->current, "spawn"));
      state.ResumeTiming();
    }
    // The samples wrap the step alone, so refilling lives and pausing the timer do not enter the
    // median and 99th percentile.
    samples.start();
    p.tree.advance(STEP);
    samples.stop();
  }
  state.counters["tiles"] = static_cast<double>(game->tiles.size());
  state.counters["hazards"] = static_cast<double>(game->hazards.size());
  state.counters["traps"] = static_cast<double>(game->trap_nodes.size());
  state.counters["encounters"] = static_cast<double>(game->encounter_nodes.size());
  samples.report(state);
}
BENCHMARK(BM_FinaleFixedStep)->Unit(benchmark::kMicrosecond);

void BM_MapWorldView(benchmark::State& state) {
  Program p(bench_user_dir() + "/progress_map.json");
  p.router->go("campaign_map", {{"world", 5}});
  p.settle();
  auto* map = dynamic_cast<tumblo::CampaignMapScreen*>(p.router->current());
  if (!map) {
    state.SkipWithError("no map");
    return;
  }
  // Alternates between 1 and -1, so the map goes back and forth between two neighbouring worlds
  // instead of running out of worlds in a long run.
  int d = 1;
  Samples samples;
  for (auto _ : state) {
    samples.start();
    map->switch_world(d);
    samples.stop();
    d = -d;
    state.PauseTiming();
    p.tree.advance(STEP);  // frees the old cards
    state.ResumeTiming();
  }
  state.counters["cards"] = static_cast<double>(map->level_cards().size());
  samples.report(state);
}
BENCHMARK(BM_MapWorldView)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
