// Speed of level play: one physics tick of the busiest extended classic level (every platform
// body, the runner's slide and its shadow ray), eight arena-sized characters among 90 bodies,
// and a whole headless run frame (steps, HUD, redraws and the draw lists, no GL driver).

#include <benchmark/benchmark.h>

#include "bench/common/bench_samples.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/args.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/math/math_util.hpp"
#include "engine/physics2d/character_body2d.hpp"
#include "engine/render/canvas_batcher.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "src/app/app_host.hpp"
#include "src/app/game_main.hpp"
#include "src/shell/router.hpp"
#include "src/data/data_db.hpp"
#include "src/race/level_platform.hpp"
#include "src/race/race_game.hpp"
#include "src/race/ruvu_player.hpp"
#include "src/services/settings.hpp"

namespace {

// Times one step of three simulated worlds. The first two drive physics directly, with the moves
// and the flush of the physics space between samples.start() and samples.stop(), so no scene tree
// traversal is in the sample. The third goes through the whole app and samples a tree advance plus
// the building of the GUI's draw lists. Each one sets up its tree on a fake clock before the loop,
// moves on by STEP per iteration, and puts characters back once they fall, die or reach the end,
// so a long run keeps doing comparable work.
constexpr double STEP = 1.0 / 60.0;

std::string bench_user_dir() { return tumblo::bench::bench_user_dir("tumblo_race_bench"); }

using tumblo::bench::Samples;

// The classic level with the most platforms after its extension.
tumblo::LevelRef busiest_level(engine::SceneTree& tree) {
  tumblo::DataDB* db = tumblo::DataDB::get(tree);
  tumblo::LevelRef best;
  size_t most = 0;
  // Without a DataDB the loop ends at once and the result stays empty, so the caller has to test
  // it.
  for (int i = 0; db && i < db->level_count(); ++i) {
    tumblo::LevelRef l = db->get_level(i);
    size_t n = l ? tumblo::level_platforms(*l).size() : 0;
    // A null level counts 0 and cannot win, and the strict comparison keeps the earlier level on a
    // tie. The comma puts both assignments under the one if: counts of 12, 15 and 15 leave most at
    // 15 and best at the second level.
    if (n > most) most = n, best = l;
  }
  return best;
}

void BM_PhysicsTickBusiestLevel(benchmark::State& state) {
  std::string dir = bench_user_dir();
  engine::SceneTree tree;
  tree.use_fake_clock();
  // The services come before busiest_level(), which looks the DataDB up in this tree.
  tumblo::create_services(tree, engine::Args({"--save-path=" + dir + "/progress.json"}));
  tumblo::LevelRef level = busiest_level(tree);
  if (!level) {
    state.SkipWithError("no levels");
    return;
  }
  auto* world = tree.root()->make_child<engine::PhysicsWorld2D>("World");
  for (const engine::Rect2& r : tumblo::level_platforms(*level)) {
    auto p = std::make_unique<tumblo::LevelPlatform>();
    p->position = r.position;
    p->size = r.size;
    world->add_child(std::move(p));
  }
  auto* runner = world->make_child<tumblo::RuvuPlayer>();
  engine::Vec2 spawn = tumblo::level_point(*level, "spawn", {100, 560});
  runner->reset_at(spawn);
  runner->axis = 1;
  runner->jump_held = true;
  double width = tumblo::level_width(*level);
  int n = 0;
  Samples samples;
  for (auto _ : state) {
    // The request is made before the sample starts, so its cost stays out. It falls on ticks 40,
    // 80 and so on, every 40 / 60 = 0.67 s of simulated time.
    if (++n % 40 == 0) runner->request_jump();
    samples.start();
    runner->physics_process(STEP);
    world->space().flush(STEP);
    samples.stop();
    // Y grows downwards, so a position beyond 900 means a fall. The reset runs after
    // samples.stop() and with the library's timer paused, which keeps it out of both measurements.
    if (runner->dying() || runner->global_position().x > width ||
        runner->global_position().y > 900) {
      state.PauseTiming();
      runner->reset_at(spawn);
      state.ResumeTiming();
    }
  }
  state.counters["bodies"] = static_cast<double>(world->space().bodies().size());
  samples.report(state);
}
BENCHMARK(BM_PhysicsTickBusiestLevel)->Unit(benchmark::kMicrosecond);

void BM_ArenaEightCharacters(benchmark::State& state) {
  engine::SceneTree tree;
  tree.use_fake_clock();
  auto* world = tree.root()->make_child<engine::PhysicsWorld2D>("World");
  // 90 bodies: a floor of 60 tiles, 20 ledges and 10 moving blocks.
  for (int i = 0; i < 60; ++i) {
    auto* b = world->make_child<engine::StaticBody2D>();
    b->position = {i * 100.0 + 50, 620};
    b->add_shape(engine::Shape2D::rectangle({100, 40}));
    // Tiles 0, 7, 14 and so on up to 56, nine of the 60, carry a surface velocity, so characters
    // also cross moving ground.
    if (i % 7 == 0) b->surface_velocity = {80, 0};
  }
  for (int i = 0; i < 20; ++i) {
    auto* b = world->make_child<engine::StaticBody2D>();
    // The remainder cycles the ledges through three heights: 420, 360 and 300.
    b->position = {i * 300.0 + 150, 420.0 - (i % 3) * 60};
    b->add_shape(engine::Shape2D::rectangle({160, 20}));
  }
  std::vector<engine::AnimatableBody2D*> movers;
  for (int i = 0; i < 10; ++i) {
    auto* b = world->make_child<engine::AnimatableBody2D>();
    b->position = {i * 600.0 + 300, 520};
    b->add_shape(engine::Shape2D::rectangle({120, 20}));
    movers.push_back(b);
  }
  std::vector<engine::CharacterBody2D*> runners;
  for (int i = 0; i < 8; ++i) {
    auto* c = world->make_child<engine::CharacterBody2D>();
    c->collision_layer = 2;
    // The mask leaves out the characters' own layer 2, so the eight do not block one another and
    // each meets just the level's bodies.
    c->collision_mask = 1;
    c->position = {200.0 + i * 700, 598};
    c->add_shape(engine::Shape2D::capsule(30, 92), {0, -46});
    c->floor_snap_length = 14;
    c->floor_max_angle = engine::deg_to_rad(50);
    runners.push_back(c);
  }
  double t = 0;
  Samples samples;
  for (auto _ : state) {
    samples.start();
    t += STEP;
    // The index shifts each block's phase by one radian, so the blocks move out of step, each
    // between 480 and 560.
    for (size_t i = 0; i < movers.size(); ++i)
      movers[i]->position.y = 520 + 40 * std::sin(t * 2 + i);
    for (size_t i = 0; i < runners.size(); ++i) {
      engine::CharacterBody2D* c = runners[i];
      c->velocity.x = (i % 2 ? -1 : 1) * 420;
      // Gravity adds 2600 / 60 = 43.3 per tick, and the cap of 1400 limits the speed of a long
      // fall.
      c->velocity.y = std::min(c->velocity.y + 2600 * STEP, 1400.0);
      // Each character has its own tick in a cycle of 50, so jumps are spread out: character 3 may
      // jump when the tick count modulo 50 is 3, and only from the floor.
      if (c->is_on_floor() && static_cast<int>(t * 60) % 50 == static_cast<int>(i))
        c->velocity.y = -900;
      c->move_and_slide(STEP);
      engine::Vec2 p = c->global_position();
      // The floor spans x from 0 to 6000. A character that leaves it returns to its own start with
      // no speed, and the interpolation is reset so the jump back is not treated as motion.
      if (p.x < 0 || p.x > 6000 || p.y > 900) {
        c->position = {200.0 + i * 700, 598};
        c->velocity = {};
        c->reset_interpolation();
      }
    }
    world->space().flush(STEP);
    samples.stop();
  }
  samples.report(state);
}
BENCHMARK(BM_ArenaEightCharacters)->Unit(benchmark::kMicrosecond);

void BM_RunFrameRichEffects(benchmark::State& state) {
  std::string dir = bench_user_dir();
  engine::SceneTree tree;
  tree.use_fake_clock();
  engine::Args args({"--save-path=" + dir + "/progress_frame.json"});
  tumblo::create_services(tree, args);
  tumblo::AppHost* host = tumblo::install_main_scene(tree, args, true, {1280, 720});
  auto* gui = dynamic_cast<engine::GuiViewport*>(host->parent());
  if (tumblo::Settings* st = tumblo::Settings::get(tree))
    st->set_value(tumblo::Settings::EFFECTS, "rich");
  tumblo::Router* router = tumblo::Router::get(tree);
  // The boot screen hands over to the lobby on its own: the run opens after that.
  for (int i = 0; i < 1200 && router->current_name() != "lobby"; ++i) tree.advance(STEP);
  // The limit of 600 steps, 10 s of simulated time, keeps a router that does not settle from
  // hanging the benchmark; the cast below then finds no RaceGame and the benchmark is skipped.
  for (int i = 0; i < 600 && (router->busy() || router->has_queued()); ++i) tree.advance(STEP);
  router->go("race", {{"level", 0}});
  for (int i = 0; i < 600 && (router->busy() || router->has_queued()); ++i) tree.advance(STEP);
  auto* game = dynamic_cast<tumblo::RaceGame*>(router->current());
  if (!game) {
    state.SkipWithError(("no run screen: " + router->current_name()).c_str());
    return;
  }
  game->controls = [] { return tumblo::RunControls{1.0, true, false}; };
  for (int i = 0; i < 120; ++i) tree.advance(STEP);
  engine::CanvasFrame frame;
  // Taken after the 120 warm-up steps, so a reset returns the runner to where measuring began, not
  // to the level's spawn.
  engine::Vec2 start = game->player->global_position();
  Samples samples;
  for (auto _ : state) {
    samples.start();
    tree.advance(STEP);
    gui->build_frame(frame);
    benchmark::DoNotOptimize(frame);
    samples.stop();
    if (game->player->dying() || game->finished) {
      state.PauseTiming();
      game->player->reset_at(start);
      state.ResumeTiming();
    }
    // The burst is started outside the sample, but its effects are advanced and drawn in the
    // sampled frames that follow.
    if (static_cast<int>(tree.frame_count()) % 45 == 0)
      game->burst(game->player->global_position(), engine::Color(1, 0.8, 0.3, 1));
  }
  samples.report(state);
}
BENCHMARK(BM_RunFrameRichEffects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
