#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "src/online/online_arena_screen.hpp"
#include "src/online/online_runner_view.hpp"
#include "src/online/snapshot_playback.hpp"
#include "tests/src/online/online_world.hpp"

namespace tumblo::testing {
namespace {

// One player online against the real server, which forces the survival mini map, queued until
// the match is made.
class OnlineMatch : public ::testing::Test {
 protected:
  void SetUp() override {
    server::ServerOptions opt;
    opt.force_map = "mini_survival";
    ASSERT_TRUE(w.h.start_matches(opt));
    game = &w.game();
    ASSERT_TRUE(w.online(*game));
    game->net->queue_start();
    ASSERT_TRUE(w.until([&] { return !game->net->last_match().empty(); }, 2000, 0.1));
    match = game->net->last_match();
  }
  OnlineWorld w;
  Game* game = nullptr;
  Json match;
};

// A solo player queues on the real server, bots fill the match, and the client holds "right"
// through a whole survival match: inputs at the pacer's rate, snapshots through the playback.
TEST_F(OnlineMatch, ASoloPlayerHoldingRightPlaysAWholeSurvivalMatch) {
  Game& g = *game;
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

// The same over the screen: opened with the match as the party screen opens it, driven by a held
// "right" key, it plays the whole match from the server's snapshots until this match's result.
TEST_F(OnlineMatch, TheScreenPlaysAWholeMatchFromTheServersSnapshots) {
  Game& g = *game;

  auto* vp = g.tree.root()->make_child<engine::GuiViewport>("Gui");
  vp->set_size(engine::Vec2(1280, 720));
  engine::Input input;
  engine::KeyEvent right;
  right.scancode = engine::Scancode::Right;
  right.pressed = true;
  input.parse(engine::InputEvent(right));
  auto made =
      std::make_unique<OnlineArenaScreen>(sim::ArenaCatalog(server::testing::test_arena_dir()));
  made->use_input(&input);
  made->setup({{"match", match}});
  OnlineArenaScreen* s = vp->add_child(std::move(made));
  ASSERT_TRUE(s->playable());
  ASSERT_GE(s->local_idx(), 0);
  const size_t me = static_cast<size_t>(s->local_idx());

  double first_x = -1, best_x = 0;
  int snaps = 0, last_tick = -1;
  for (int i = 0; i < 60 * 400 && !s->result_shown(); ++i) {
    w.round(1.0 / 60);
    if (!s->playback().started()) continue;
    const Json& row = s->latest()["p"][me];
    const int tick = s->latest()["tick"].get<int>();
    if (tick != last_tick) {
      ++snaps;
      last_tick = tick;
    }
    if (static_cast<int64_t>(row[4].get<double>()) & 1) {
      if (first_x < 0) first_x = row[0].get<double>();
      best_x = std::max(best_x, row[0].get<double>());
    }
  }
  ASSERT_TRUE(s->result_shown());
  EXPECT_EQ(engine::str_of(s->result(), "mid"), s->mid());
  EXPECT_GT(snaps, 30);
  EXPECT_GT(s->inputs_sent(), 30);
  EXPECT_TRUE(s->input()["ax"] == 1 || s->eliminated());
  EXPECT_GT(best_x, first_x + 50) << "the own runner moved right in the server's snapshots";
  EXPECT_FALSE(s->handle_back()) << "back leaves once the result shows";
}

}  // namespace
}  // namespace tumblo::testing
