// Speed of the online service dialogs on our CPU (no GL driver, the 2D preview stand-in): the
// Rodu Zada build of a 100-tier season (200 tiles with labels, layout, draw lists) and its
// rebuild after a claim, the server wallet list rebuilt over 500 catalogue items, and the live
// service dialog's per-frame countdown update of 40 lines.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/args.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/canvas_batcher.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "src/account/qev_account.hpp"
#include "src/app/game_main.hpp"
#include "src/ui/account/live_service_dialog.hpp"
#include "src/ui/account/online_economy_dialog.hpp"
#include "src/ui/account/star_pass_dialog.hpp"
#include "src/ui/theme_builder.hpp"

namespace {

using engine::Json;

// The program's services on a fake clock with a 1280 × 720 viewport of the game's theme.
struct Services {
  // Declared before the tree, so it outlives it; the save file and the account's data folder are
  // both placed in it.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "tumblo-account-ui-bench";
  engine::SceneTree tree;
  engine::GuiViewport* gui = nullptr;
  engine::CanvasFrame frame;
  tumblo::QevAccount* account = nullptr;
  engine::FakeClock* clock = nullptr;
  Services() {
    std::filesystem::create_directories(dir);
    // Installed before create_services, so the services start on the fake clock. The pointer is
    // kept because BM_LiveCountdownFrame40Lines moves time by hand.
    clock = &tree.use_fake_clock();
    engine::Args args({"--save-path=" + (dir / "progress.json").string()});
    tumblo::create_services(tree, args);
    gui = tree.root()->make_child<engine::GuiViewport>("Main");
    gui->set_size(engine::Vec2(1280, 720));
    gui->set_theme(tumblo::ThemeBuilder::build());
    // An account node that create_services left under this name is freed first, so the one added
    // below, with the temporary data folder, takes its place.
    if (engine::Node* old = tree.root()->get_node(tumblo::QevAccount::NODE_NAME)) old->free_now();
    tumblo::AccountConfig c;
    c.data_folder = dir.string();
    account = tree.root()->add_child(std::make_unique<tumblo::QevAccount>(c));
  }
  ~Services() {
    // The viewport and any dialog in it go while the account still exists: the members, the tree
    // among them, are destroyed only after this body. The error_code overload keeps a failed
    // removal from throwing out of the destructor.
    gui->free_now();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Layout runs first, so the frame is built from current sizes.
  void draw() {
    gui->update_layout();
    gui->build_frame(frame);
  }
};

// Built by the first benchmark that asks, before its timed loop, and shared until the program
// exits. Each benchmark therefore frees its dialog, or the next one would lay out and draw it too.
Services& services() {
  static Services s;
  return s;
}

Json star_pass_snapshot(int claimed_levels) {
  Json tiers = Json::array();
  // Tier i opens at (i - 1) * 100 xp: tier 40 at 3,900 and tier 41 at 4,000, so the player's 3,950
  // xp agrees with level 40. With 10 claims, free levels 11 to 40 are reached but unclaimed.
  for (int i = 1; i <= 100; ++i)
    tiers.push_back({{"xp", (i - 1) * 100},
                     {"free", {{"coins", 10 * i}}},
                     {"premium", {{"diamonds", i}, {"tickets", 1}, {"item", "trail:polaris"},
                                  {"item_info", {{"name", "Jejak Polaris"}}}}}});
  Json claims = Json::array();
  for (int i = 1; i <= claimed_levels; ++i) claims.push_back({{"track", "free"}, {"level", i}});
  return {{"server_time", 1798761600000},
          {"season", {{"id", "s-1"}, {"title", "Season Bintang"}, {"ends_at", "2027-02-01T00:00:00Z"},
                      {"tiers", tiers}, {"claims_open", true}, {"active", true},
                      {"premium_diamonds", 120}, {"level_diamonds", 15}}},
          {"history", {{{"id", "s-1"}, {"title", "Season Bintang"}}}},
          {"player", {{"level", 40}, {"natural_level", 40}, {"xp", 3950}, {"diamonds", 40},
                      {"premium", true}}},
          {"claims", claims}};
}

void BM_StarPassBuild100Tiers(benchmark::State& state) {
  Services& s = services();
  const Json snap = star_pass_snapshot(10);
  auto once = [&] {
    auto* d = s.gui->add_child(std::make_unique<tumblo::StarPassDialog>(*s.account));
    d->apply_snapshot(snap);
    s.draw();
    d->free_now();
  };
  once();  // warm glyphs
  for (auto _ : state) once();
}
BENCHMARK(BM_StarPassBuild100Tiers)->Unit(benchmark::kMillisecond);

void BM_StarPassRebuildAfterClaim(benchmark::State& state) {
  Services& s = services();
  auto* d = s.gui->add_child(std::make_unique<tumblo::StarPassDialog>(*s.account));
  d->apply_snapshot(star_pass_snapshot(10));
  s.draw();
  // Made outside the loop, so building the JSON is not timed. The first pass goes from 10 claims
  // to 11; later passes apply equal data to the same dialog.
  const Json after = star_pass_snapshot(11);
  for (auto _ : state) {
    d->apply_snapshot(after);
    s.draw();
  }
  d->free_now();
}
BENCHMARK(BM_StarPassRebuildAfterClaim)->Unit(benchmark::kMillisecond);

void BM_WalletListRebuild500Items(benchmark::State& state) {
  Services& s = services();
  Json catalog = Json::object();
  const char* slots[] = {"skin", "hat", "body", "wings", "trail", "emote"};
  // Item i is an event item when i % 3 is 0, which with slot i % 6 happens only for skin and
  // wings: 167 event items against 333 shop items.
  for (int i = 0; i < 500; ++i)
    catalog[std::string(slots[i % 6]) + ":item" + std::to_string(i)] = {
        {"name", "Kosmetik " + std::to_string(i)}, {"slot", slots[i % 6]}, {"rarity", "rare"},
        {"acquisition", i % 3 ? "shop" : "event"}, {"price", 100 + i}, {"currency", "coin"}};
  Json inventory = Json::array();
  // Repeats the catalogue's key formula, and the two must stay equal for owned items to match: i =
  // 7 gives hat:item7. Steps of 7 give 72 owned items over all six slots.
  for (int i = 0; i < 500; i += 7) inventory.push_back(std::string(slots[i % 6]) + ":item" + std::to_string(i));
  const Json snap = {{"catalog", catalog}, {"wallet", {{"coins", 5000}, {"diamonds", 40}}},
                     {"inventory", inventory}, {"equipped", {{"skin", "skin:24"}}}};
  auto* d = s.gui->add_child(std::make_unique<tumblo::OnlineEconomyDialog>(*s.account));
  d->apply_snapshot(snap);
  s.draw();
  for (auto _ : state) {
    d->rebuild_list();
    s.draw();
  }
  d->free_now();
}
BENCHMARK(BM_WalletListRebuild500Items)->Unit(benchmark::kMillisecond);

void BM_LiveCountdownFrame40Lines(benchmark::State& state) {
  Services& s = services();
  Json missions = Json::array();
  for (int i = 0; i < 40; ++i)
    missions.push_back({{"id", "m" + std::to_string(i)}, {"key", "k"}, {"title", "Misi"},
                        {"progress", 1}, {"target", 3}, {"reward", {{"coins", 10}}},
                        {"ends_at", "2027-01-02T00:00:00Z"}});
  auto* d = s.gui->add_child(std::make_unique<tumblo::LiveServiceDialog>(*s.account, 0));
  // The missions end 24 hours after this server time, so at 1/60 s a pass it takes 5,184,000
  // passes to use up a countdown.
  d->apply_snapshot({{"server_time", 1798761600000}, {"missions", missions}});
  s.draw();
  // No return is needed: after SkipWithError the timed loop does not run, and the dialog is still
  // freed below.
  if (d->countdown_count() != 40) state.SkipWithError("expected 40 countdown lines");
  for (auto _ : state) {
    s.clock->advance(1.0 / 60);
    d->update_countdowns();
  }
  d->free_now();
}
BENCHMARK(BM_LiveCountdownFrame40Lines)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
