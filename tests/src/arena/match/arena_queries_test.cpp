// The world queries the bots make of the match, the preview form and spectating.
#include <gtest/gtest.h>

#include "src/arena/match/arena_obstacles.hpp"
#include "src/arena/match/arena_rules.hpp"
#include "tests/src/arena/match/arena_match_fixture.hpp"

namespace tumblo::arena {
namespace {

using engine::Rect2;
using engine::Vec2;
using test::MatchFixture;
using test::TICK;

TEST(ArenaQueries, DangerInTakesTheFirstInListOrder) {
  MatchFixture f("fx_survival");
  f.start();
  auto* tile = f.m->falling[0];  // a crumbling tile at (13, 7), before the spikes in the list
  auto* spikes = dynamic_cast<SpikeTrap*>(f.m->obstacles[5].get());
  // Half a tile to the right, so both danger rects reach into the probe and the list order has to
  // decide between them.
  spikes->position = tile->position + Vec2(64, 0);
  tile->set_trigger();
  const Rect2 probe(tile->position + Vec2(0, -60), Vec2(128, 60));
  EXPECT_EQ(f.m->danger_in(probe), tile->danger_rect());
  // With false the tile is passed over although it stands earlier in the list, so the answer moves
  // on to the spikes.
  EXPECT_EQ(f.m->danger_in(probe, false), spikes->danger_rect());
  // A miss comes back as a rect of zero size, so a caller has to test the size.
  EXPECT_EQ(f.m->danger_in(Rect2(-5000, -5000, 10, 10)).size, Vec2());
}

TEST(ArenaQueries, GroundWallsAndLandings) {
  MatchFixture f("fx_survival");
  f.ticks(2);  // bodies in the space
  // This is (640, 892), 4 px above the floor's surface at 7 * 128 = 896.
  const Vec2 floor(5 * 128, 7 * 128 - 4);
  struct Case {
    const char* what;
    bool got, want;
  };
  // The queries run while the array is filled, so every row sees the same world. The wall row
  // starts at (-40, 936), 40 px below the surface, where going right meets the floor's side.
  const Case cases[] = {
      {"ground under the floor", f.m->ground_below(floor + Vec2(0, -20), 300), true},
      {"no ground past the edge", f.m->ground_below(Vec2(20 * 128, 6 * 128), 300), false},
      {"no wall on open floor", f.m->wall_ahead(floor, 1), false},
      {"axis 0 is never a wall", f.m->wall_ahead(floor, 0), false},
      {"a wall: the floor's side seen from below", f.m->wall_ahead(Vec2(-40, 7 * 128 + 40), 1), true},
      {"landing ahead on the floor", f.m->landing_reachable(floor, 1), true},
      {"no landing into the void", f.m->landing_reachable(Vec2(30 * 128, 7 * 128), 1), false},
  };
  for (const auto& k : cases) EXPECT_EQ(k.got, k.want) << k.what;
}

TEST(ArenaQueries, NearestLauncherIgnoresOnesFarAboveOrBelow) {
  MatchFixture f("fx_survival");
  f.m->launchers = {Vec2(100, 500), Vec2(400, 900), Vec2(120, 1000)};
  // (100, 500) and (120, 1000) both lie 10 px to the side, so sideways distance cannot choose. A
  // height gap of 300 px rules out the first, while 200 px is still accepted.
  const auto l = f.m->nearest_launcher(Vec2(110, 800));
  ASSERT_TRUE(l);
  EXPECT_EQ(*l, Vec2(120, 1000));
  f.m->launchers = {Vec2(110, 500)};  // 300 px above
  EXPECT_FALSE(f.m->nearest_launcher(Vec2(110, 800)));
}

TEST(ArenaQueries, BallImpactSetsOffOnlyNearIdleHitTiles) {
  MatchFixture f("fx_survival");
  f.start();
  struct Case {
    const char* trigger;
    double dx;  // tile centre minus impact x
    bool set_off;
  };
  // The reach ends between 115 and 116 px from the tile's centre. With dx = 115 the impact is at
  // 64 - 115 = -51, so 51 px left of the tile's left edge still counts.
  const Case cases[] = {{"hit", 0, true}, {"hit", 115, true}, {"hit", 116, false},
                        {"step", 0, false}, {"rule", 0, false}};
  for (const auto& k : cases) {
    auto t = std::make_unique<FallingTile>("FallingTile");
    t->setup({{"x", 30}, {"y", 3}, {"trigger", k.trigger}}, f.m);
    auto* tile = static_cast<FallingTile*>(f.m->add_obstacle(std::move(t)));
    f.m->falling.push_back(tile);
    f.m->ball_impact(Vec2(tile->position.x + 64 - k.dx, 7 * 128));
    EXPECT_EQ(tile->state != FallingTile::State::IDLE, k.set_off) << k.trigger << " " << k.dx;
    // Each row's tile has the same x, so an entry left in the list would be in reach of the next
    // row's impact.
    f.m->falling.pop_back();
  }
}

TEST(ArenaQueries, PreviewShowsTheMapAsSetUp) {
  ArenaData::set_config(load_arena_config(engine::data_path(ArenaData::CONFIG_PATH)));
  ArenaData::set_arenas(load_arena_maps(std::string(TUMBLO_FIXTURE_DIR) + "/arena_match/maps.json"));
  engine::SceneTree tree;
  tree.use_fake_clock();
  auto s = std::make_unique<ArenaManager>();
  s->setup({{"arena", "fx_survival"}, {"preview", true}});
  ArenaManager* m = tree.root()->add_child(std::move(s));
  ASSERT_TRUE(m->built);
  EXPECT_EQ(m->state, MatchState::END);
  EXPECT_TRUE(m->runners.empty());
  EXPECT_EQ(m->hud, nullptr);
  // The obstacle's own clock must stand still through the 30 iterations, which shows that a
  // preview does not step its hazards.
  const double t = m->obstacles[5]->t;
  for (int i = 0; i < 30; ++i) tree.iteration(TICK);
  EXPECT_DOUBLE_EQ(m->obstacles[5]->t, t);
  EXPECT_TRUE(m->events.empty());
  EXPECT_EQ(m->camera->position, Vec2(9, 5.5) * 128);  // the map's camera rectangle centre
}

TEST(ArenaQueries, SpectatingFollowsTheFurthestRightRunner) {
  MatchFixture f("fx_survival");
  f.start();
  // Moved before the player goes out, because the elimination is what picks the runner to watch.
  f.runner("bot3")->position.x = 11 * 128;
  f.m->player->eliminate("Jatuh!");
  EXPECT_EQ(f.m->spectate, f.runner("bot3"));
  EXPECT_TRUE(f.hud->spectating);
  f.runner("bot3")->eliminate("Jatuh!");  // the watched one goes out: the next furthest right
  EXPECT_NE(f.m->spectate, f.runner("bot3"));
  EXPECT_TRUE(f.m->spectate->alive);
}

}  // namespace
}  // namespace tumblo::arena
