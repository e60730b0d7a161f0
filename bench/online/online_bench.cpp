/*
 * Times the client side of an online match, from decoding a snapshot and the bare predict and
 * interpolate loop up to 3D runner views, the whole match screen and its draw lists. Snapshots are
 * built as JSON and encoded to wire bytes, then either parsed straight into a playback or handed
 * to the net client, from which the screen gets them. Time is passed in or advanced by hand, so
 * nothing waits for a real clock. The match id "M" must agree between snapshots, playback and
 * screen setup, and the id "A" between the welcome packet and the first roster entry.
 */
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/args.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/io/json.hpp"
#include "engine/scene3d/sub_viewport.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "src/arena/protocol/arena_protocol.hpp"
#include "src/online/match_presenter.hpp"
#include "src/online/net_client.hpp"
#include "src/online/online_arena_screen.hpp"
#include "src/online/online_runner_view.hpp"
#include "src/online/snapshot_playback.hpp"
#include "src/services/display_host.hpp"
#include "src/services/game_state.hpp"
#include "src/services/settings.hpp"

namespace {

using engine::Json;
using tumblo::InputPacer;
using tumblo::SnapshotPlayback;

// Sizes the snapshot rows, the playback and the rosters alike; these have to agree.
constexpr size_t RUNNERS = 8;

// An eight-runner snapshot with 20 hazard objects, as the server encodes it.
std::string wire_snapshot(int tick) {
  Json p = Json::array();
  // Every x grows by 1 per tick, so successive snapshots differ and interpolation has movement to
  // work on. Runner 2 is at 202 in tick 1 and at 203 in tick 2.
  for (size_t i = 0; i < RUNNERS; ++i)
    p.push_back(Json::array({100.5 * i + tick, 420.25, 260.0, -12.5, 1, 1, 3.5}));
  Json pl = Json::array();
  for (int i = 0; i < 12; ++i) pl.push_back(Json::array({i * 180.0, 600.0, 1}));
  Json hz = Json::array();
  for (int i = 0; i < 20; ++i)
    hz.push_back({{"k", "saw"}, {"x", i * 90.5}, {"y", 300.0}, {"r", 40}, {"a", 0.25}});
  // Thirty ticks make one second, so tick 30 carries time 1.0. Callers advance their own time by
  // 1/30 per snapshot to match.
  return tumblo::protocol::encode({{"t", "snap"}, {"mid", "M"}, {"tick", tick}, {"time", tick / 30.0},
                                   {"p", p}, {"pl", pl}, {"hz", hz}, {"peels", Json::array()},
                                   {"ev", Json::array({Json{{"e", "kick"}, {"id", "A"}}})}});
}

void BM_SnapshotIntake(benchmark::State& state) {
  // Encoding happens once, outside the timing; only the parse and the intake are measured.
  const std::string bytes = wire_snapshot(1);
  SnapshotPlayback play("M", RUNNERS, 0);
  int tick = 0;
  double now = 0;
  for (auto _ : state) {
    // Parsed anew each time because intake takes the message by move and leaves nothing to reuse.
    auto msg = engine::parse_json(bytes);
    (*msg)["tick"] = ++tick;  // each one newer than the last
    benchmark::DoNotOptimize(play.intake(std::move(*msg), now += 1.0 / 30));
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_SnapshotIntake);

void BM_FrameLoop(benchmark::State& state) {
  SnapshotPlayback play("M", RUNNERS, 0);
  double now = 0;
  // Fills the playback with one second of snapshots, which leaves now at about 1.0.
  for (int t = 1; t <= 30; ++t) play.intake(*engine::parse_json(wire_snapshot(t)), now += 1.0 / 30);
  InputPacer pacer;
  for (auto _ : state) {
    now += 1.0 / 60;
    benchmark::DoNotOptimize(pacer.frame(1.0 / 60, play.eliminated()));
    play.predict(1.0 / 60, 1.0);
    float sum = play.pred().x;
    // Runner 0 is read from the prediction above, so interpolation starts at 1. It looks half a
    // second back: in the first pass now is about 1.017, so the others are sampled at 0.517,
    // between snapshots 15 and 16.
    for (size_t i = 1; i < RUNNERS; ++i) sum += play.interp(i, now - 0.5).x;
    // The sum gives the positions a use, so the compiler cannot drop the work that produced them.
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_FrameLoop);

// A desktop with a display (the runner views build their 3D heroes).
class BenchDisplay final : public tumblo::DisplayHost {
 public:
  // Fixed answers, so a choice made from the device or display comes out the same on whatever
  // machine runs the benchmark.
  tumblo::DeviceInfo device_info() const override {
    return {"Linux", false, 8, "AMD Radeon RX 6600", "AMD", "OpenGL 4.6", "x11"};
  }
  double refresh_rate() const override { return 60; }
  double frames_per_second() const override { return 60; }
  bool window_focused() const override { return true; }
  tumblo::WindowSize window_size() const override { return {1280, 720}; }
  void set_max_fps(int) override {}
  void set_low_processor_mode(bool) override {}
  void set_content_scale(double) override {}
  void vibrate(int) override {}
};

// Collects every due 3D scene as a GL backend would and draws nothing: our side of a render.
class CollectingBackend final : public engine::Viewport3DBackend {
 public:
  // Reports that it draws although it does not, so it is treated like a real backend and the
  // scenes are prepared for it.
  bool draws() const override { return true; }
  void render(engine::SubViewport&, const engine::RenderScene& scene) override {
    benchmark::DoNotOptimize(&scene);
  }
};

std::string bench_dir() {
  // The name is fixed, so files written by an earlier run may still be there. Creating a directory
  // that already exists is not an error.
  const auto dir = std::filesystem::temp_directory_path() / "tumblo_online_bench";
  std::filesystem::create_directories(dir);
  return dir.string();
}

// Eight runner views at "high", running: per frame the views' step (pose, render requests) and
// the collection of their 3D scenes for the renderer, without a GPU (the GL driver's own time
// apart).
void BM_EightRunnerViewsHigh(benchmark::State& state) {
  engine::SceneTree tree;
  engine::FakeClock& clock = tree.use_fake_clock();
  tree.root()->add_child(std::make_unique<tumblo::GameState>(
      engine::Args({"--save-path=" + bench_dir() + "/progress.json"}), clock));
  auto* settings =
      tree.root()->add_child(std::make_unique<tumblo::Settings>(std::make_unique<BenchDisplay>()));
  // Chosen before any view exists, so the views are set up with the high quality already in force.
  settings->set_graphics("graphics_quality", "high");
  std::vector<tumblo::OnlineRunnerView*> views;
  for (int i = 0; i < 8; ++i) {
    auto v = std::make_unique<tumblo::OnlineRunnerView>();
    // The first value runs 24, 30, 36, 42, 48 and then starts again at 24, so eight views share
    // five different values.
    v->setup(24 + 6 * (i % 5), "R" + std::to_string(i), i == 0, i > 4, -1);
    views.push_back(tree.root()->add_child(std::move(v)));
  }
  CollectingBackend null;
  // Seven values, in the same layout as a runner's row under "p" in the snapshots.
  const Json row = Json::array({0, 0, 300, 0, 1, 1, 0});
  for (auto* v : views) v->apply(row);
  // Half a second of untimed frames, so first-time building and loading do not land in the
  // measured ones.
  for (int i = 0; i < 30; ++i) {
    tree.advance(1.0 / 60, 1.0 / 60);
    engine::render_sub_viewports(tree, null);
  }
  int renders = 0;
  for (auto _ : state) {
    // The row is applied again every frame although it is unchanged, so the cost of taking in a
    // row is part of the frame.
    for (auto* v : views) v->apply(row);
    tree.advance(1.0 / 60, 1.0 / 60);
    renders += engine::render_sub_viewports(tree, null);
  }
  // The library divides the total by the iterations: 800 renders over 100 iterations would show as
  // 8 per frame. A drop in this number means a faster time came from fewer renders.
  state.counters["renders_per_frame"] =
      benchmark::Counter(renders, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EightRunnerViewsHigh)->Unit(benchmark::kMicrosecond);

// The match screen's whole frame for eight runners (discs, no 3D): input, send pacing,
// prediction, interpolation over 30 snapshots, camera, views and the plain drawing half.
void BM_ScreenFrame(benchmark::State& state) {
  engine::SceneTree tree;
  tree.use_fake_clock();
  auto* net = tree.root()->add_child(
      std::make_unique<tumblo::NetClient>(bench_dir() + "/net_account.json"));
  // Gives the client its own id before the screen is built, so that the screen can find itself in
  // the roster as "A".
  net->handle_packet(tumblo::protocol::encode({{"t", "welcome"}, {"id", "A"}, {"token", ""}}));
  auto* vp = tree.root()->make_child<engine::GuiViewport>("Gui");
  vp->set_size(engine::Vec2(1280, 720));
  Json roster = Json::array();
  for (size_t i = 0; i < RUNNERS; ++i)
    roster.push_back({{"id", i == 0 ? "A" : "B" + std::to_string(i)}, {"name", "R"}, {"skin", 24}});
  auto screen = std::make_unique<tumblo::OnlineArenaScreen>();
  // Setup hands over the match before the screen joins the tree.
  screen->setup({{"match",
                  {{"match_id", "M"}, {"map_id", "sky_dash"}, {"roster", roster}}}});
  vp->add_child(std::move(screen));
  // Feeds one second of play, advancing the tree after each packet so that the snapshots arrive
  // spaced out in time and not all at once.
  for (int t = 1; t <= 30; ++t) {
    net->handle_packet(wire_snapshot(t));
    tree.advance(1.0 / 30, 1.0 / 30);
  }
  // No packets arrive in here, so the result is the cost of a frame without that of decoding a
  // snapshot.
  for (auto _ : state) tree.advance(1.0 / 60, 1.0 / 60);
}
BENCHMARK(BM_ScreenFrame)->Unit(benchmark::kMicrosecond);

// The busiest stage: eight runners, 30 hazard objects of every drawn kind, 10 peels.
std::string busiest_snapshot(int tick) {
  Json p = Json::array();
  for (size_t i = 0; i < RUNNERS; ++i)
    p.push_back(Json::array({180.0 * i + 100, 700, 260.0, -12.5, i == 3 ? 0 : 1, 1, 3.5}));
  Json hz = Json::array();
  const Json kinds[] = {
      {{"k", "rect"}, {"x", 200}, {"y", 500}, {"w", 160}, {"h", 60}, {"art", "sweep"}, {"dir", -1}},
      {{"k", "rect"}, {"x", 600}, {"y", 600}, {"w", 120}, {"h", 60}, {"art", "car"}, {"dir", 1}},
      {{"k", "circle"}, {"x", 400}, {"y", 300}, {"r", 40}, {"art", "swing"}, {"px", 400},
       {"py", 100}},
      {{"k", "circle"}, {"x", 900}, {"y", 200}, {"r", 36}, {"art", "drop"}},
      {{"k", "circle"}, {"x", 1100}, {"y", 400}, {"r", 30}, {"art", "ghost"}},
      {{"k", "warn_rect"}, {"x", 700}, {"y", 300}, {"w", 80}, {"h", 400}},
      {{"k", "warn_circle"}, {"x", 1200}, {"y", 700}, {"r", 60}},
      {{"k", "warn_band"}, {"y0", 400}, {"y1", 520}, {"dir", 1}},
      {{"k", "spring"}, {"x", 300}, {"y", 800}, {"w", 90}},
      {{"k", "wind"}, {"dir", 1}, {"accel", 300}},
  };
  // 27 entries from 10 kinds: the first seven appear three times and the last three twice. The
  // three added below, once each, bring the total to 30.
  for (int i = 0; i < 27; ++i) hz.push_back(kinds[i % 10]);
  hz.push_back({{"k", "kill_y"}, {"y", 860}});
  hz.push_back({{"k", "kill_x"}, {"x", 150}});
  hz.push_back({{"k", "shrink"}, {"x0", 100}, {"x1", 1500}, {"art", ""}});
  Json peels = Json::array();
  for (int i = 0; i < 10; ++i) peels.push_back(Json::array({120.0 * i + 80, 700}));
  // The time stays at 20.0 whatever the tick, so this suits a single still stage rather than a run
  // of snapshots.
  return tumblo::protocol::encode({{"t", "snap"}, {"mid", "M"}, {"tick", tick}, {"time", 20.0},
                                   {"p", p}, {"hz", hz}, {"peels", peels}});
}

// The stage, effects and HUD draw lists of the busiest snapshot with 120 particles: what the
// presenter records each frame for the renderer (our CPU side; the GPU's time apart).
void BM_StageAndHudDrawLists(benchmark::State& state) {
  engine::SceneTree tree;
  tree.use_fake_clock();
  auto* net = tree.root()->add_child(
      std::make_unique<tumblo::NetClient>(bench_dir() + "/net_account.json"));
  net->handle_packet(tumblo::protocol::encode({{"t", "welcome"}, {"id", "A"}, {"token", ""}}));
  auto* vp = tree.root()->make_child<engine::GuiViewport>("Gui");
  vp->set_size(engine::Vec2(1280, 720));
  Json roster = Json::array();
  for (size_t i = 0; i < RUNNERS; ++i)
    roster.push_back({{"id", i == 0 ? "A" : "B" + std::to_string(i)},
                      {"name", "Pemain " + std::to_string(i)},
                      {"skin", 24 + 4 * i}});
  auto owned = std::make_unique<tumblo::OnlineArenaScreen>();
  owned->setup({{"match", {{"match_id", "M"}, {"map_id", "lava_tower"}, {"roster", roster}}}});
  tumblo::OnlineArenaScreen* screen = vp->add_child(std::move(owned));
  net->handle_packet(busiest_snapshot(1));
  // One frame lets the screen process the packet before its state is looked at.
  tree.advance(1.0 / 60, 1.0 / 60);
  // Without this test a rejected snapshot would leave an empty stage, and the benchmark would
  // report a fast but meaningless time.
  if (!screen->latest().contains("p")) {
    state.SkipWithError("the snapshot was not taken");
    return;
  }
  // The cast is unchecked, so the screen's drawing half has to be a MatchPresenter here.
  auto& d = static_cast<tumblo::MatchPresenter&>(screen->drawing());
  // Puts three messages up so the HUD has them to draw as well.
  for (int i = 0; i < 3; ++i) d._toast("Pemain " + std::to_string(i) + " tersingkir!");
  // The first child of each of the three layers must be the canvas item that does its drawing, as
  // these casts are unchecked too.
  engine::CanvasItem* stage = static_cast<engine::CanvasItem*>(screen->stage_layer()->get_child(0));
  engine::CanvasItem* fx = static_cast<engine::CanvasItem*>(screen->effects_layer()->get_child(0));
  engine::CanvasItem* hud = static_cast<engine::CanvasItem*>(screen->hud_layer()->get_child(0));
  size_t items = 0;
  for (auto _ : state) {
    // Particles run out as they are updated, so each pass first tops them up to at least 120. This
    // is done with the timer stopped, to keep the load steady without counting the refill.
    state.PauseTiming();
    while (d.particles().size() < 120) d._burst(engine::Vec2(800, 500), engine::Color(1, 1, 1, 1), 30);
    state.ResumeTiming();
    d.update_particles(1.0 / 60);
    for (engine::CanvasItem* c : {stage, fx, hud}) {
      // Marks the item as changed, so draw_list records it again instead of returning the list
      // from the previous pass.
      c->queue_redraw();
      items += c->draw_list().vertices().size();
    }
  }
  // Average vertices per pass over all three items, which shows whether a change in time comes
  // from a change in the amount drawn.
  state.counters["vertices"] = benchmark::Counter(static_cast<double>(items),
                                               benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StageAndHudDrawLists)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
