#pragma once

// Whole matches over the real wire: a server on the short test maps, scripted clients forming
// parties and queueing, and a fake clock advanced one simulation step per round.
#include <string>
#include <vector>

#include "tests/src/server/server_harness.hpp"

namespace tumblo::server::testing {

inline std::string test_arena_dir() {
  return std::string(TUMBLO_FIXTURE_DIR) + "/server/arena";
}

struct MatchHarness : Harness {
  using Harness::Harness;
  bool start_matches(ServerOptions opt = {}, std::vector<std::string> env = {}) {
    if (opt.arena_dir.empty()) opt.arena_dir = test_arena_dir();
    opt.max_unsigned_per_address = 64;
    opt.max_signed_per_address = 64;
    opt.accounts_per_minute = 1000;
    return start(opt, env);
  }
  /// Signed-in clients.
  std::vector<Client*> players(const std::string& prefix, int n) {
    std::vector<Client*> out;
    for (int i = 0; i < n; ++i) {
      Client& c = connect();
      EXPECT_FALSE(c.hello(prefix + std::to_string(i)).is_null());
      out.push_back(&c);
    }
    return out;
  }
  /// A party led by the first client, everyone ready.
  void party(const std::vector<Client*>& g) {
    if (g.size() > 1) {
      Json code = g[0]->request({{"t", "party_code"}}, "party_code");
      for (size_t i = 1; i < g.size(); ++i) {
        g[i]->send({{"t", "party_join_code"}, {"code", code["code"]}});
        settle();
      }
    }
    for (size_t i = 1; i < g.size(); ++i) g[i]->send({{"t", "party_ready"}, {"ready", true}});
    settle();
  }
  /// The leader queues; waits for its "searching".
  Json queue(Client& leader) { return leader.request({{"t", "queue_start"}}, "queue"); }
  /// Advances the clocks by `seconds` in steps of one simulation step, a round each.
  void run(double seconds, double step = 1.0 / 30.0) {
    for (double t = 0; t < seconds - 1e-9; t += step) {
      clock.advance(step);
      round(0);
    }
    settle(2);
  }
  /// Runs until every client has a message of type `t` (bounded).
  bool run_until_all(const std::vector<Client*>& g, const std::string& t, double limit_s = 30) {
    for (double s = 0; s < limit_s; s += 1.0 / 30.0) {
      bool all = true;
      for (auto* c : g) all = all && !c->last(t).is_null();
      if (all) return true;
      clock.advance(1.0 / 30.0);
      round(0);
    }
    return false;
  }
};

inline std::vector<Client*> concat(std::vector<std::vector<Client*>> parts) {
  std::vector<Client*> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace tumblo::server::testing
