#pragma once

// The online match screen in a GUI viewport on a fake clock, with a NetClient that has no
// connection: the test feeds it the server's messages through its packet handler.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_tree.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_event.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "src/arena/protocol/arena_protocol.hpp"
#include "src/online/net_client.hpp"
#include "src/online/online_arena_screen.hpp"
#include "src/online/match_presenter.hpp"
#include "src/ui/theme_builder.hpp"
#include "tests/src/services/settings_test_support.hpp"

namespace tumblo::testing {

using engine::Json;

/// A roster of `n` entries; entry `me` (when >= 0) has the id "me".
inline Json roster_of(int n, int me = 0) {
  Json r = Json::array();
  for (int i = 0; i < n; ++i)
    r.push_back({{"id", i == me ? "me" : "p" + std::to_string(i)},
                 {"name", "Pemain " + std::to_string(i)},
                 {"skin", 24 + i},
                 {"bot", i >= 4}});
  return r;
}

/// A match_found of match "m1" on `map`.
inline Json match_of(const std::string& map, int n = 4, int me = 0) {
  return {{"t", "match_found"}, {"match_id", "m1"},           {"map_id", map},
          {"seed", 7},          {"roster", roster_of(n, me)}, {"start_in", 6.0}};
}

/// A snapshot of match `mid` at `tick` with runner rows `rows`.
inline Json snap_of(int tick, const std::vector<std::vector<double>>& rows,
                    const std::string& mid = "m1") {
  Json p = Json::array();
  for (const auto& r : rows) p.push_back(r);
  return {{"t", "snap"}, {"mid", mid}, {"tick", tick}, {"time", tick / 30.0}, {"p", p}};
}

/// `n` rows standing alive at x = 200 + 150 i, y = 700.
inline std::vector<std::vector<double>> standing(int n, double dx = 0) {
  std::vector<std::vector<double>> rows;
  for (int i = 0; i < n; ++i) rows.push_back({200.0 + 150 * i + dx, 700, 0, 0, 1, 1, 0});
  return rows;
}

struct ArenaScreenRig {
  /// With `heroes` the tree has GameState and Settings on a fake display (3D runner views);
  /// without, only a test router (the views draw their discs).
  explicit ArenaScreenRig(bool heroes = false, engine::Vec2 size = {1280, 720}) {
    if (heroes) {
      world = std::make_unique<SettingsWorld>(true);
      tree = &world->tree;
      router = world->router;
    } else {
      own_tree = std::make_unique<engine::SceneTree>();
      own_tree->use_fake_clock();
      tree = own_tree.get();
      router = tree->root()->add_child(std::make_unique<TestRouter>());
    }
    net = tree->root()->add_child(std::make_unique<NetClient>(dir.file("net_account.json")));
    vp = tree->root()->make_child<engine::GuiViewport>("Gui");
    vp->set_size(size);
    vp->clear_color = engine::Color::hex("1b2340");
    vp->set_theme(ThemeBuilder::build());
    welcome("me");
  }
  /// The server's welcome for account `id`.
  void welcome(const std::string& id) {
    feed({{"t", "welcome"}, {"id", id}, {"token", ""}, {"allows_bots", true}});
  }
  void feed(const Json& msg) { net->handle_packet(protocol::encode(msg)); }
  /// Opens the screen with `match` (no parameter when null).
  OnlineArenaScreen* open(const Json& match, std::optional<sim::ArenaCatalog> catalog = {}) {
    auto s = std::make_unique<OnlineArenaScreen>(std::move(catalog));
    s->use_input(&input);
    s->setup(match.is_null() ? Json::object() : Json{{"match", match}});
    screen = vp->add_child(std::move(s));
    vp->update_layout();
    return screen;
  }
  MatchPresenter& drawing() { return static_cast<MatchPresenter&>(screen->drawing()); }
  /// `n` frames of `dt` seconds.
  void frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) {
      tree->advance(dt, dt);
      vp->update_layout();
    }
  }
  void key(engine::Scancode sc, bool down) {
    engine::KeyEvent k;
    k.scancode = sc;
    k.pressed = down;
    input.parse(engine::InputEvent(k));
  }

  engine::testing::TempDir dir;
  std::unique_ptr<SettingsWorld> world;
  std::unique_ptr<engine::SceneTree> own_tree;
  engine::SceneTree* tree = nullptr;
  TestRouter* router = nullptr;
  NetClient* net = nullptr;
  engine::GuiViewport* vp = nullptr;
  engine::Input input;
  OnlineArenaScreen* screen = nullptr;
};

}  // namespace tumblo::testing
