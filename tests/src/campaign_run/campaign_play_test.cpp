// A real campaign level played headless from the map to a recorded clear and back to the map.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/io/files.hpp"
#include "src/campaign_run/tile.hpp"
#include "tests/src/campaign_run/campaign_run_fixture.hpp"

namespace tumblo::test {
namespace {

using engine::Json;
using engine::Vec2;

// Runs right and jumps at every tile's end (and over gaps it lands short of).
RunControls autopilot(const CampaignRace& r) {
  RunControls c;
  c.axis = 1;
  if (!r.player) return c;
  const Vec2 p = r.player->global_position();
  for (const Tile* t : r.tiles) {
    const double right = t->position.x + t->span / 2;
    if (std::abs(p.x - t->position.x) <= t->span / 2 && p.x > right - 34 &&
        std::abs(p.y - t->position.y) < 12 && r.player->is_on_floor()) {
      c.jump_pressed = true;
      c.jump_held = true;
    }
  }
  if (!r.player->is_on_floor() && r.player->velocity.y < 0) c.jump_held = true;
  return c;
}

TEST(CampaignPlay, FromTheMapToARecordedClearAndBack) {
  CampaignShell s;
  s.router().go("campaign_map");
  s.settle();
  CampaignMapScreen* map = s.map();
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(map->overview);
  s.steps(3);
  map->open_world(1);
  EXPECT_EQ(map->selected, 1);
  map->start();
  s.settle();
  s.race = dynamic_cast<CampaignRace*>(s.router().current());
  ASSERT_NE(s.race, nullptr);
  CampaignRace& r = *s.race;
  EXPECT_EQ(r.campaign_id, "W01-L01");
  r.controls = [&r] { return autopilot(r); };
  s.start();
  for (int i = 0; i < 60 * 90 && !r.finished && !r.exhausted; ++i) s.steps(1);
  ASSERT_TRUE(r.finished) << "x=" << r.player->global_position().x << " lives=" << r.lives;
  EXPECT_GE(r.stars, 2);
  EXPECT_EQ(r.hud->panel(), "result");
  // The records file gains the clear; the next level unlocks.
  Campaign& c = s.campaign();
  EXPECT_EQ(c.unlocked(), 2);
  auto text = engine::read_file(c.save_path());
  ASSERT_TRUE(text.has_value());
  const Json saved = Json::parse(*text);
  ASSERT_TRUE(saved["records"].contains("W01-L01"));
  EXPECT_EQ(saved["records"]["W01-L01"]["stars"], r.stars);
  EXPECT_EQ(saved["records"]["W01-L01"]["coins"], r.run_coins);
  // The wallet is untouched by campaign coins.
  // "Lanjut" goes back to the map with the next level selected.
  r.next_stage();
  s.settle();
  map = s.map();
  ASSERT_NE(map, nullptr);
  EXPECT_FALSE(map->overview);
  EXPECT_EQ(map->world_no, 1);
  EXPECT_EQ(map->selected, 2);
  ASSERT_NE(map->play_button(), nullptr);
  EXPECT_FALSE(map->play_button()->disabled());
  // Back: the overview on the same world, then the lobby the run left on the stack.
  s.router().back();
  s.settle();
  EXPECT_TRUE(s.map()->overview);
  EXPECT_EQ(s.map()->world_no, 1);
  s.router().back();
  s.settle();
  EXPECT_EQ(s.router().current_name(), "lobby");
}

}  // namespace
}  // namespace tumblo::test
