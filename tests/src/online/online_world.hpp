#pragma once

// The real arena server and NetClients in their own scene trees, all in the test process; both
// clocks are fake and every socket is on 127.0.0.1.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_tree.hpp"
#include "engine/io/files.hpp"
#include "src/online/net_client.hpp"
#include "tests/src/server/match_harness.hpp"

namespace tumblo::testing {

using engine::Json;
using server::testing::MatchHarness;

/// One game: a tree on a fake clock with a NetClient under its root.
struct Game {
  explicit Game(const std::string& token_path, const std::string& roots = "") {
    tree.use_fake_clock();
    net = tree.root()->add_child(std::make_unique<NetClient>(token_path, roots));
  }
  engine::SceneTree tree;
  NetClient* net = nullptr;
};

/// The server harness plus any number of games; `extra` is polled every round too (a scripted
/// peer, say).
struct OnlineWorld {
  explicit OnlineWorld(const std::string& dir =
                           server::testing::fresh_dir("online_" + server::testing::test_dir_name()))
      : h(dir), dir(dir) {}

  Game& game(const std::string& token_file = "net_account.json") {
    games.push_back(std::make_unique<Game>(dir + "/" + token_file, roots));
    return *games.back();
  }
  /// One round: the server and its scripted clients, then a frame of every game; `dt` seconds
  /// pass on both clocks first.
  void round(double dt = 0.0) {
    if (dt > 0) h.clock.advance(dt);
    h.round(0);
    if (extra) extra();
    for (auto& g : games) {
      if (dt > 0) {
        g->tree.advance(dt, dt);
      } else {
        g->tree.iteration(0.0);
      }
    }
    h.round(0);
  }
  /// Rounds until `done` holds (bounded); false when it never did.
  bool until(const std::function<bool()>& done, int rounds = 4000, double dt = 0.0) {
    for (int i = 0; i < rounds; ++i) {
      round(dt);
      if (done()) return true;
    }
    return false;
  }
  bool online(Game& g, const std::string& host = "127.0.0.1") {
    g.net->connect_to(host, h.server->port());
    return until([&] { return g.net->is_online(); });
  }

  MatchHarness h;
  std::string dir;
  std::string roots;
  std::vector<std::unique_ptr<Game>> games;
  std::function<void()> extra;
};

}  // namespace tumblo::testing
