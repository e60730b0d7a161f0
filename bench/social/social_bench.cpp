// Speed of the social screens on our CPU (no GL driver): one roulette frame with 120 confetti
// pieces in the air over a strip of 48 cards and a roster of eight, and a friends drawer rebuild
// (it rebuilds on every signal) with 200 friends, 12 recent players and 50 requests, and with
// 10,000 friends.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/args.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/io/json.hpp"
#include "engine/render/canvas_batcher.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "src/app/game_main.hpp"
#include "src/online/net_client.hpp"
#include "src/social/friends_drawer.hpp"
#include "src/social/map_roulette.hpp"
#include "src/ui/theme_builder.hpp"

namespace {

using engine::Json;

// The program's services on a fake clock with a 1280 × 720 viewport of the game's theme.
struct Services {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "tumblo-social-bench";
  engine::SceneTree tree;
  engine::GuiViewport* gui = nullptr;
  engine::CanvasFrame frame;
  Services() {
    std::filesystem::create_directories(dir);
    setenv("TUMBLO_USER_DIR", dir.c_str(), 1);
    tree.use_fake_clock();
    engine::Args args({"--save-path=" + (dir / "progress.json").string()});
    tumblo::create_services(tree, args);
    gui = tree.root()->make_child<engine::GuiViewport>("Main");
    gui->set_size(engine::Vec2(1280, 720));
    gui->set_theme(tumblo::ThemeBuilder::build());
  }
  ~Services() {
    gui->free_now();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Json card(const std::string& prefix, int i) {
  return {{"id", prefix + std::to_string(i)}, {"name", "Pemain " + std::to_string(i)},
          {"level", i % 30}, {"skin", 24 + i % 30}, {"status", i % 3 ? "lobby" : "offline"}};
}

// A "social" packet with that many friends, recent players and incoming / outgoing requests.
Json social_packet(int friends, int recent, int incoming, int outgoing) {
  Json social = {{"t", "social"}};
  for (int i = 0; i < friends; ++i) social["friends"].push_back(card("AR-F", i));
  for (int i = 0; i < recent; ++i) social["recent"].push_back(card("AR-R", i));
  for (int i = 0; i < incoming; ++i) social["incoming"].push_back(card("AR-I", i));
  for (int i = 0; i < outgoing; ++i) social["outgoing"].push_back(card("AR-O", i));
  return social;
}

// The network client after the server's welcome, holding `social`.
tumblo::NetClient* signed_in(Services& s, const Json& social) {
  tumblo::NetClient* net = tumblo::NetClient::get(s.tree);
  net->handle_packet(engine::dump_json(Json{{"t", "welcome"}, {"id", "AR-ME0000"}, {"token", ""}}));
  net->handle_packet(engine::dump_json(social));
  return net;
}

// A full-screen control for a drawer to open on.
engine::Control* drawer_host(Services& s) {
  auto* host = s.gui->make_child<engine::Control>("Host");
  host->set_anchors_preset(engine::LayoutPreset::FullRect);
  return host;
}

void BM_RouletteFrame(benchmark::State& state) {
  Services s;
  auto m = std::make_unique<tumblo::MapRoulette>();
  m->map_id = "sky_dash";
  m->pool = Json::array({"block_panic", "lava_tower", "sky_dash", "windy_ridge", "ball_meadow",
                         "ball_ice", "crown_castle", "crown_beach"});
  for (int i = 0; i < 8; ++i)
    m->roster.push_back({{"id", "AR-" + std::to_string(i)}, {"name", "Pemain"},
                         {"skin", 24 + 6 * i}, {"bot", i > 3}});
  m->set_processing(false);
  tumblo::MapRoulette* r = s.gui->add_child(std::move(m));
  s.gui->update_layout();
  while (r->phase() == "spin") r->step(1.0 / 60);
  s.gui->build_frame(s.frame);
  for (auto _ : state) {
    r->step(0.0);  // keeps the 120 pieces in the air
    s.gui->build_frame(s.frame);
    benchmark::DoNotOptimize(s.frame);
  }
  state.counters["cards"] = static_cast<double>(r->sequence().size());
  state.counters["confetti"] = static_cast<double>(r->confetti().size());
}
BENCHMARK(BM_RouletteFrame)->Unit(benchmark::kMicrosecond);

void BM_DrawerRebuild(benchmark::State& state, const char* tab) {
  Services s;
  tumblo::NetClient* net = signed_in(s, social_packet(200, 12, 25, 25));
  tumblo::FriendsDrawer* d = tumblo::FriendsDrawer::open_on(drawer_host(s), tab);
  s.gui->update_layout();
  s.tree.iteration(0.0);
  for (auto _ : state) {
    d->rebuild();
    s.gui->update_layout();
    s.tree.iteration(0.0);  // frees the last body
  }
  state.counters["online"] = net->is_online() ? 1 : 0;
  state.counters["rows"] = static_cast<double>(d->body()->children().size());
}
BENCHMARK_CAPTURE(BM_DrawerRebuild, friends, "Teman")->Unit(benchmark::kMillisecond);

// A social snapshot with one friend's presence changed, as the server sends them: the drawer
// rebuilds from the signal, keeping the unchanged rows.
void BM_DrawerSocialUpdate(benchmark::State& state) {
  Services s;
  Json social = social_packet(200, 12, 50, 0);
  tumblo::NetClient* net = signed_in(s, social);
  tumblo::FriendsDrawer* d = tumblo::FriendsDrawer::open_on(drawer_host(s), "Teman");
  s.gui->update_layout();
  s.tree.iteration(0.0);
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Json& f = social["friends"][static_cast<size_t>(i++ % 200)];
    f["status"] = f["status"] == "lobby" ? "match" : "lobby";
    const std::string bytes = engine::dump_json(social);
    state.ResumeTiming();
    net->handle_packet(bytes);
    s.gui->update_layout();
    s.tree.iteration(0.0);
  }
  state.counters["rebuilds"] = d->rebuilds();
}
BENCHMARK(BM_DrawerSocialUpdate)->Unit(benchmark::kMillisecond);

// The first build of a drawer on "Teman" with nothing to keep.
void BM_DrawerFirstBuild(benchmark::State& state) {
  Services s;
  signed_in(s, social_packet(200, 12, 0, 0));
  engine::Control* host = drawer_host(s);
  for (auto _ : state) {
    tumblo::FriendsDrawer* d = tumblo::FriendsDrawer::open_on(host, "Teman");
    s.gui->update_layout();
    state.PauseTiming();
    d->queue_free();
    s.tree.iteration(0.0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DrawerFirstBuild)->Unit(benchmark::kMillisecond);

// A long list: 10,000 friends, 200 incoming requests and 200 recent players (Net keeps 50 and
// 12 of them), built on "Teman" from nothing.
void BM_DrawerLongListBuild(benchmark::State& state) {
  Services s;
  signed_in(s, social_packet(10000, 200, 200, 0));
  engine::Control* host = drawer_host(s);
  tumblo::FriendsDrawer* d = nullptr;
  for (auto _ : state) {
    d = tumblo::FriendsDrawer::open_on(host, "Teman");
    s.gui->update_layout();
    state.PauseTiming();
    state.counters["built"] = d->items_built();
    d->queue_free();
    s.tree.iteration(0.0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DrawerLongListBuild)->Unit(benchmark::kMillisecond);

// The same list arriving as one social message while the drawer is open: parse, keep, rebuild
// and lay out.
void BM_DrawerLongListArrives(benchmark::State& state) {
  Services s;
  tumblo::NetClient* net = signed_in(s, social_packet(200, 12, 0, 0));
  tumblo::FriendsDrawer* d = tumblo::FriendsDrawer::open_on(drawer_host(s), "Teman");
  s.gui->update_layout();
  s.tree.iteration(0.0);
  Json social = social_packet(10000, 200, 200, 0);
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Json& f = social["friends"][static_cast<size_t>(i++ % 10000)];
    f["status"] = f["status"] == "lobby" ? "match" : "lobby";
    const std::string bytes = engine::dump_json(social);
    state.ResumeTiming();
    net->handle_packet(bytes);
    s.gui->update_layout();
    s.tree.iteration(0.0);
  }
  state.counters["bytes"] = static_cast<double>(engine::dump_json(social).size());
  state.counters["built"] = d->items_built();
}
BENCHMARK(BM_DrawerLongListArrives)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawerRebuild, requests, "Permintaan")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
