/*
 * Pins down three rules of a campaign run: how many stars it earns, which tiles carry seals, and
 * when its input can still be replayed. A recorder is started first, then given its run id, and
 * after that each step may mark a jump before recording one frame. Once a step breaks the replay
 * rules, the recorder stays invalid until the end.
 */
#include <gtest/gtest.h>

#include "engine/io/json.hpp"
#include "src/campaign/campaign_run_rules.hpp"

namespace tumblo {
namespace {

// Finishing gives one star, enough coins a second and a run without retry a third. 6 of 10 coins
// are enough and 5 are not. A level without coins grants the coin star.
TEST(CampaignStars, CoinStarAndRetry) {
  struct Case {
    int coins, available;
    bool retry;
    int stars;
  } cases[] = {{6, 10, false, 3}, {5, 10, false, 2}, {0, 0, false, 3},
               {0, 0, true, 2},   {6, 10, true, 2},  {0, 10, true, 1},
               {1, 1, false, 3},  {2, 3, false, 3},  {1, 3, false, 2}};
  for (const Case& c : cases)
    EXPECT_EQ(campaign_stars(c.coins, c.available, c.retry), c.stars)
        << c.coins << "/" << c.available;
}

std::vector<SealTile> row(int n) {
  // The centres are 300 apart from 100 on, and each tile spans 200.
  std::vector<SealTile> t;
  for (int i = 0; i < n; ++i) t.push_back(SealTile{i * 300.0 + 100, 200, false});
  return t;
}

TEST(SealPositions, SpreadAndStepLeftPastBusyTiles) {
  EXPECT_EQ(seal_positions(row(10), {}, 2), (std::vector<int>{2, 6}));
  EXPECT_EQ(seal_positions(row(10), {}, 0), (std::vector<int>{}));
  EXPECT_EQ(seal_positions(row(2), {}, 2), (std::vector<int>{}));
  // Never on the first or last tile.
  for (int p : seal_positions(row(4), {}, 3)) {
    EXPECT_GE(p, 1);
    EXPECT_LE(p, 2);
  }
  // Tile 6 would carry the second seal. With 6 and 5 both busy, it steps left to 4.
  auto tiles = row(10);
  tiles[6].busy = true;
  tiles[5].busy = true;
  EXPECT_EQ(seal_positions(tiles, {}, 2), (std::vector<int>{2, 4}));
  // A trap centre within span/2 + 40 of the home counts as on the tile.
  EXPECT_EQ(seal_positions(row(10), {2 * 300.0 + 100 + 139}, 2), (std::vector<int>{1, 6}));
  // The limit here is 200 / 2 + 40 = 140, so a trap 139 from tile 2 blocks it and one 141 away
  // doesn't.
  EXPECT_EQ(seal_positions(row(10), {2 * 300.0 + 100 + 141}, 2), (std::vector<int>{2, 6}));
}

TEST(ReplayRecorder, Frames) {
  ReplayRecorder r;
  r.start(true);
  r.set_run_id("run-1");
  struct Step {
    double axis;
    int left, right;
    bool held, jump;
    int want_axis;
  } steps[] = {{0.0, 0, 0, false, false, 0},     {0.005, 0, 0, false, false, 1},
               {-0.005, 0, 0, false, false, -1}, {0.5, 0, 1, true, true, 100},
               {0.2, 1, 0, true, false, -80},    {-3, 0, 0, false, true, -100}};
  for (const Step& s : steps) {
    // The mark must come before record, which puts it in that one frame and clears it.
    if (s.jump) r.mark_jump();
    r.record(s.axis, s.left, s.right, s.held, false, false, 1.0);
  }
  ASSERT_TRUE(r.valid());
  ASSERT_EQ(r.frames().size(), std::size(steps));
  for (size_t i = 0; i < std::size(steps); ++i) {
    EXPECT_EQ(r.frames()[i].axis, steps[i].want_axis) << i;
    EXPECT_EQ(r.frames()[i].held, steps[i].held);
    EXPECT_EQ(r.frames()[i].pressed, steps[i].jump) << "pressed is cleared after each frame";
  }
  const engine::Json t = engine::Json::parse(r.trace_text(42));
  EXPECT_EQ(t["level"], 42);
  EXPECT_EQ(t["frames"][3], engine::Json::parse("[100,true,true]"));
}

// Each case records a good step, a breaking one and another good one. The frame count stays at 1,
// so recording doesn't resume.
TEST(ReplayRecorder, DroppedForGood) {
  struct Case {
    const char* what;
    bool paused, exhausted;
    double sensitivity;
  } cases[] = {{"paused", true, false, 1.0},
               {"game over", false, true, 1.0},
               {"sensitivity 1.3", false, false, 1.3}};
  for (const Case& c : cases) {
    ReplayRecorder r;
    r.start(true);
    r.record(0, 0, 0, false, false, false, 1.0);
    r.record(0, 0, 0, false, c.paused, c.exhausted, c.sensitivity);
    r.record(0, 0, 0, false, false, false, 1.0);
    EXPECT_FALSE(r.valid()) << c.what;
    EXPECT_EQ(r.frames().size(), 1u) << c.what;
  }
  ReplayRecorder none;
  none.start(false);
  none.record(0, 0, 0, false, false, false, 1.0);
  EXPECT_TRUE(none.frames().empty());
  ReplayRecorder refused;
  refused.start(true);
  // An empty run id invalidates a replay that had started normally.
  refused.set_run_id("");
  EXPECT_FALSE(refused.valid());
}

TEST(ReplayRecorder, SixThousandFramesAtMost) {
  ReplayRecorder r;
  r.start(true);
  for (int i = 0; i < 6000; ++i) r.record(0, 0, 0, false, false, false, 1.0);
  EXPECT_TRUE(r.valid());
  EXPECT_EQ(r.frames().size(), 6000u);
  r.record(0, 0, 0, false, false, false, 1.0);
  EXPECT_FALSE(r.valid()) << "the 6,001st step drops the replay";
}

}  // namespace
}  // namespace tumblo
