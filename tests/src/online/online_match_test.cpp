#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/online/snapshot_playback.hpp"
#include "tests/src/online/online_world.hpp"

namespace tumblo::testing {
namespace {

// A solo player queues on the real server, bots fill the match, and the client holds "right"
// through a whole survival match: inputs at the pacer's rate, snapshots through the playback.
TEST(OnlineMatch, ASoloPlayerHoldingRightPlaysAWholeSurvivalMatch) {
  OnlineWorld w;
  server::ServerOptions opt;
  opt.force_map = "mini_survival";
  ASSERT_TRUE(w.h.start_matches(opt));
  Game& g = w.game();
  ASSERT_TRUE(w.online(g));
  g.net->queue_start();
  ASSERT_TRUE(w.until([&] { return !g.net->last_match().empty(); }, 2000, 0.1));
  const Json match = g.net->last_match();
  const std::string mid = engine::str_of(match, "match_id");
  const Json& roster = match["roster"];
  int local = -1;
  for (size_t i = 0; i < roster.size(); ++i)
    if (engine::str_of(roster[i], "id") == g.net->account_id()) local = static_cast<int>(i);
  ASSERT_GE(local, 0);

  SnapshotPlayback play(mid, roster.size(), local);
  double now = 0;
  int taken = 0;
  g.net->snapshot.connect(g.net, [&](const Json& s) { taken += play.intake(s, now); });
  Json result;
  g.net->match_result.connect(g.net, [&](const Json& r) { result = r; });
  InputPacer pacer;
  float first_x = 0, best_x = 0;
  const Json right = {{"ax", 1},       {"jump", false},   {"kick", false},
                      {"dash", false}, {"shield", false}, {"banana", false}};
  const double frame = 1.0 / 60;
  for (int i = 0; i < 60 * 400 && result.is_null(); ++i) {
    now += frame;
    if (pacer.frame(frame, play.eliminated())) g.net->send_input(mid, right);
    w.round(frame);
    if (play.started() && !play.eliminated()) {
      const float x = play.row_pos(static_cast<size_t>(local)).x;
      if (first_x == 0) first_x = x;
      best_x = std::max(best_x, x);
    }
  }
  ASSERT_FALSE(result.is_null());
  EXPECT_EQ(engine::str_of(result, "mid"), mid);
  EXPECT_EQ(g.net->last_result(), result);
  EXPECT_GT(taken, 30);
  EXPECT_GT(best_x, first_x + 50) << "the own runner moved right in the server's snapshots";
  EXPECT_EQ(g.net->queue_state(), "idle");
}

}  // namespace
}  // namespace tumblo::testing
