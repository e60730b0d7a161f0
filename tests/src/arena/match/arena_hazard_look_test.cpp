// What the obstacles and rule hazards draw over time: warning cues, slides, fades, spins and
// squashes, read from their command lists; and their draw layers against the runners.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "src/arena/match/arena_art.hpp"
#include "src/arena/match/arena_obstacles.hpp"
#include "src/arena/match/arena_rules.hpp"
#include "tests/src/arena/match/arena_match_fixture.hpp"

namespace tumblo::arena {
namespace {

using engine::Color;
using engine::DrawCommand;
using engine::DrawOp;
using engine::Json;
using engine::Rect2;
using engine::Vec2;
using test::MatchFixture;
using test::TICK;

constexpr const char* LOOKS = "arena_match/looks.json";

using test::made;
using test::run_to;

// The textured commands of `item`'s fresh draw list that show picture `path`.
std::vector<DrawCommand> pictures(engine::CanvasItem& item, const std::string& path) {
  // Forces the item to record its commands again from its present state; otherwise the list could
  // still show an earlier moment.
  item.queue_redraw();
  const auto tex = ArenaArt::tex(path);
  std::vector<DrawCommand> out;
  // A picture that is not packaged gives an empty list, just like one that is not drawn. Tests
  // that expect nothing to be drawn would then pass for the wrong reason, which is why
  // ArtIsPackaged checks that the art is there.
  if (!tex) return out;
  for (const auto& c : item.draw_list().commands())
    if (c.op == DrawOp::TextureRect && c.texture == tex) out.push_back(c);
  return out;
}

bool same(const Color& a, const Color& b) {
  // Compares after rounding to 8 bits per channel, so tiny floating point differences in a tint do
  // not count.
  return a.to_rgba8() == b.to_rgba8();
}

TEST(ArenaHazardLook, ArtIsPackaged) {
  ASSERT_NE(ArenaArt::tex("obstacles/steam_vent/steam"), nullptr) << "arena art not built";
}

TEST(ArenaHazardLook, SteamHintInTheLastFifteenPercent) {
  // period 2, active 0.5: blowing 0-0.5 s, nothing to 1.7 s, the hint from 1.7 s (85 %).
  struct Case {
    double t;
    bool shown;
    double alpha, height;
  };
  // 1.65 s and 1.75 s lie on either side of the hint's start. 2.1 s is 0.1 s into the second
  // period, so the full jet must be back, which shows that the cycle repeats.
  const Case cases[] = {{0.2, true, 1.0, 300},   {1.0, false, 0, 0},      {1.65, false, 0, 0},
                        {1.75, true, 0.35, 120}, {1.95, true, 0.35, 120}, {2.1, true, 1.0, 300}};
  for (const auto& k : cases) {
    auto v =
        made<SteamVent>({{"type", "steam_vent"}, {"period", 2}, {"active", 0.5}, {"power", 900}});
    run_to(*v, k.t);
    const auto steam = pictures(*v, "obstacles/steam_vent/steam");
    ASSERT_EQ(steam.size(), k.shown ? 1u : 0u) << k.t;
    if (!k.shown) continue;
    EXPECT_NEAR(steam[0].color.a, k.alpha, 0.01) << k.t;
    EXPECT_NEAR(steam[0].rect.size.y, k.height, 0.5) << k.t;
    // The bottom edge stays at the item's origin for both heights: the jet spans -300 to 0 and the
    // hint -120 to 0.
    EXPECT_NEAR(steam[0].rect.end().y, 0, 0.5) << "rises from the vent at " << k.t;
  }
}

TEST(ArenaHazardLook, SpikeTrapWarningTintAndHeights) {
  // period 2, up 0.5: raised to 0.5 s, warning from 1.55 s.
  struct Case {
    double t;
    double centre_y;
    bool tinted;
  };
  // Smaller y is higher. The spikes rest at 8, lift to -14 as a warning and stand at -32 when
  // raised. They are drawn in every phase, so only height and tint tell the phases apart.
  const Case cases[] = {{0.2, -32, false}, {1.0, 8, false}, {1.6, -14, true}, {1.9, -14, true}};
  for (const auto& k : cases) {
    auto s = made<SpikeTrap>({{"type", "spike_trap"}, {"period", 2}, {"up", 0.5}});
    run_to(*s, k.t);
    const auto spikes = pictures(*s, "obstacles/spike_trap/spikes");
    ASSERT_EQ(spikes.size(), 1u);
    EXPECT_NEAR(spikes[0].rect.center().y, k.centre_y, 0.01) << k.t;
    EXPECT_EQ(same(spikes[0].color, Color(1, 0.6, 0.6)), k.tinted) << k.t;
  }
}

TEST(ArenaHazardLook, GeyserBaseBlinksDuringItsWarning) {
  auto g = made<Geyser>({{"warning", 1.0}, {"active", 1.0}, {"height", 3}, {"x", 5}, {"y", 9}});
  double low = 1, high = 0;
  // Stops just short of 1 s, so that every step checked is still within the warning.
  while (g->t < 0.98) {
    g->step(TICK);
    // Swings between 0.4 and 1. The first peak comes when 14 t reaches half of pi, at about 0.11
    // s, so the warning holds several blinks and both extremes are met.
    const double want = 0.4 + 0.6 * std::abs(std::sin(14 * g->t));
    EXPECT_NEAR(g->base_opacity(), want, 1e-9);
    low = std::min(low, g->base_opacity());
    high = std::max(high, g->base_opacity());
    const auto base = pictures(*g, "obstacles/magma_geyser/geyser_base");
    ASSERT_EQ(base.size(), 1u);
    EXPECT_NEAR(base[0].color.a, g->base_opacity(), 0.01);
    EXPECT_TRUE(pictures(*g, "obstacles/magma_geyser/magma_column").empty()) << "no column yet";
  }
  EXPECT_LT(low, 0.5);
  EXPECT_GT(high, 0.95);
  run_to(*g, 1.5);
  EXPECT_DOUBLE_EQ(g->base_opacity(), 1.0);
  const auto column = pictures(*g, "obstacles/magma_geyser/magma_column");
  ASSERT_EQ(column.size(), 1u);
  EXPECT_NEAR(column[0].rect.size.y, 3 * 128, 0.01);
  // The column is 384 px tall and centred at -192, so its foot is at the origin.
  EXPECT_NEAR(column[0].rect.center().y, -3 * 64, 0.01);
}

TEST(ArenaHazardLook, FallingTileTintsThenFades) {
  MatchFixture f("fx_survival");
  f.start();
  FallingTile* tile = f.m->falling.front();
  EXPECT_TRUE(same(tile->tint(), Color(1, 1, 1, 1)));
  // Triggers the tile by hand, so no runner has to step on it.
  tile->set_trigger();
  f.ticks(1);
  EXPECT_TRUE(same(tile->tint(), Color(1, 0.85, 0.8))) << "shaking";
  const auto cracked = pictures(*tile, "obstacles/falling_tile/tile_cracked");
  ASSERT_EQ(cracked.size(), 1u) << "a stone tile cracks";
  EXPECT_TRUE(same(cracked[0].color, Color(1, 0.85, 0.8)));
  while (tile->state == FallingTile::State::SHAKE) f.ticks(1);
  // The fall: opaque while more than a second is left, then fading with the timer.
  f.ticks(6);
  EXPECT_DOUBLE_EQ(tile->tint().a, 1.0);
  while (tile->timer > 0.5) f.ticks(1);
  // The loop above ends on the first tick at or below 0.5, which need not be exactly 0.5, so the
  // opacity is compared with the timer itself.
  EXPECT_NEAR(tile->tint().a, tile->timer, 1e-9);
  EXPECT_NEAR(pictures(*tile, "obstacles/falling_tile/tile_cracked")[0].color.a, tile->timer, 0.01);
  while (tile->state == FallingTile::State::FALL) f.ticks(1);
  tile->queue_redraw();
  EXPECT_TRUE(tile->draw_list().empty()) << "gone";
}

TEST(ArenaHazardLook, DoorSlidesInAQuarterSecond) {
  auto d = made<Door>({{"type", "door"}, {"h", 2}});
  const double h = 256;
  EXPECT_DOUBLE_EQ(d->picture_centre(), -0.5 * h);
  d->set_open(true);
  // The state flips at once, while the picture takes another 15 ticks to follow.
  EXPECT_TRUE(d->is_open);
  for (int i = 0; i < 6; ++i) d->step(TICK);  // 0.1 s of 0.25 s
  // The whole slide is 1.1 times the height, 281.6 px. After 6 of 15 ticks 40 % is done, so the
  // centre has gone from -128 to -240.64.
  EXPECT_NEAR(d->picture_centre(), -0.5 * h - 1.1 * h * 0.4, 0.01);
  for (int i = 0; i < 9; ++i) d->step(TICK);
  EXPECT_NEAR(d->picture_centre(), -1.6 * h, 1e-6);
  const auto pic = pictures(*d, "interactives/door/door");
  ASSERT_EQ(pic.size(), 1u);
  EXPECT_NEAR(pic[0].rect.center().y, -1.6 * h, 0.01);
  // Closing takes the same 15 ticks and must end exactly where the door began.
  d->set_open(false);
  for (int i = 0; i < 15; ++i) d->step(TICK);
  EXPECT_NEAR(d->picture_centre(), -0.5 * h, 1e-6);
}

TEST(ArenaHazardLook, BrokenBoxFadesAfterASecond) {
  auto b = made<BreakableBox>({{"type", "breakable_box"}});
  b->smash();
  struct Case {
    double t, alpha;
  };
  // One box is carried through all rows, so the times must rise. The fade runs from 1.0 to 1.4 s,
  // which puts 1.2 s at half.
  const Case cases[] = {{0.5, 1.0}, {1.0, 1.0}, {1.2, 0.5}, {1.4, 0.0}, {3.0, 0.0}};
  for (const auto& k : cases) {
    run_to(*b, k.t);
    EXPECT_NEAR(b->opacity(), k.alpha, 0.02) << k.t;
    const auto pic = pictures(*b, "interactives/breakable_box/box_broken");
    // Once the box has faded out, the test leaves open whether an invisible picture is still
    // drawn.
    if (k.alpha > 0.02) {
      ASSERT_EQ(pic.size(), 1u) << k.t;
      EXPECT_NEAR(pic[0].color.a, k.alpha, 0.02) << k.t;
      EXPECT_NEAR(pic[0].rect.center().y, -62, 0.01);
    }
  }
}

TEST(ArenaHazardLook, PowerupHiddenDuringItsCooldownAndBobbing) {
  auto p = made<Powerup>({{"type", "powerup"}, {"x", 0}, {"y", 0}});
  run_to(*p, 0.5);
  auto pic = pictures(*p, "items/powerup_box/box");
  ASSERT_EQ(pic.size(), 1u);
  EXPECT_NEAR(pic[0].rect.size.x, 96 * 0.6, 0.01);
  EXPECT_NEAR(pic[0].rect.center().y, 8 * std::sin(3 * p->t), 0.01);
  // Sets the cooldown directly in place of a pickup. It starts at about 0.5 s, so by 9 s more than
  // its 8 s have passed and the box must be back.
  p->cooldown = 8;
  p->step(TICK);
  EXPECT_TRUE(pictures(*p, "items/powerup_box/box").empty()) << "hidden, not faded";
  run_to(*p, 9);
  EXPECT_EQ(pictures(*p, "items/powerup_box/box").size(), 1u);
}

TEST(ArenaHazardLook, CoinsSpinAlongTheRow) {
  auto c = made<Coins>({{"type", "coins"}, {"n", 3}, {"dx", 1}});
  for (double at : {0.0, 0.3, 0.9}) {
    run_to(*c, at);
    const auto coins = pictures(*c, "items/coin/coin");
    ASSERT_EQ(coins.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      const double want =
          0.7 * std::abs(std::cos(3 * c->t + 0.01 * 128.0 * static_cast<double>(i)));
      EXPECT_NEAR(c->coin_scale_x(i), want, 1e-9);
      EXPECT_NEAR(coins[i].rect.size.x, 48 * want, 0.01) << at << " coin " << i;
      // Only the width follows the spin; the height stays at 33.6 px.
      EXPECT_NEAR(coins[i].rect.size.y, 48 * 0.7, 0.01);
    }
  }
}

TEST(ArenaHazardLook, PushWallBlocksMirroredWhenMovingLeft) {
  for (double dir : {1.0, -1.0}) {
    auto w = made<PushWall>({{"dir", dir},
                             {"speed", 100},
                             {"pattern", "X_X"},
                             {"x", 5},
                             {"floor_y", 7},
                             {"x_min", 0},
                             {"x_max", 18}});
    w->queue_redraw();
    int blocks = 0;
    for (const auto& c : w->draw_list().commands()) {
      if (c.op == DrawOp::TextureRect) ++blocks;
    }
    // The pattern has two X, and the gap between them draws no block.
    EXPECT_EQ(blocks, 2);
    // The texture's left edge lands on the block's right side when mirrored.
    const auto& v = w->draw_list().vertices();
    ASSERT_FALSE(v.empty());
    // Finds the leftmost vertex and the texture coordinate it carries. That is 0 for a plain block
    // and 1 for a mirrored one, so mirroring is seen without comparing pixels.
    double u_at_left = 0, left = 1e9;
    for (const auto& p : v)
      if (p.x < left) {
        left = p.x;
        u_at_left = p.u;
      }
    EXPECT_NEAR(left, -64, 0.01);
    EXPECT_NEAR(u_at_left, dir > 0 ? 0.0 : 1.0, 0.01) << dir;
  }
}

TEST(ArenaHazardLook, CannonSquashesItsGunAndSpinsItsBalls) {
  MatchFixture f("fx_cannon", {}, 7, LOOKS);
  ASSERT_TRUE(f.m->built);
  Cannon* cannon = nullptr;
  for (const auto& ref : f.m->obstacles)
    if (auto* c = dynamic_cast<Cannon*>(ref.get())) cannon = c;
  ASSERT_NE(cannon, nullptr);
  EXPECT_EQ(cannon->gun_scale(), Vec2(1, 1));
  f.start();
  // Waits for the first shot, 10 s at most, and stops on the tick the ball appears, since the
  // squash lasts only 0.25 s and has to be read at its start.
  for (int i = 0; i < 600 && cannon->balls.empty(); ++i) f.ticks(1);
  ASSERT_FALSE(cannon->balls.empty());
  const Vec2 squashed = cannon->gun_scale();
  EXPECT_GT(squashed.x, 1.1);
  EXPECT_LT(squashed.y, 0.95);
  const auto& ball = cannon->balls.front();
  // Plain pointers into nodes that go away when the ball lands, so they are read only while it is
  // in flight.
  BallPicture* pic = ball.picture.get();
  TargetMarker* marker = ball.marker.get();
  ASSERT_NE(pic, nullptr);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(pic->z_index, BALL_Z);
  EXPECT_EQ(marker->z_index, BALL_Z);
  EXPECT_EQ(marker->position, ball.target);
  // Taken before the next 15 ticks, to have something to measure the spin and the shrinking ring
  // against.
  const double turn = pic->rotation, ring = marker->radius();
  f.ticks(15);  // 0.25 s
  EXPECT_EQ(cannon->gun_scale(), Vec2(1, 1)) << "back after 0.25 s";
  // 0.25 s at 6 rad/s is 1.5 rad. The absolute value lets the ball spin either way.
  EXPECT_NEAR(std::abs(pic->rotation - turn), 6 * 0.25, 0.02) << "6 rad/s";
  EXPECT_EQ(pic->position, cannon->balls.front().pos);
  EXPECT_LT(marker->radius(), ring) << "the ring shrinks";
  EXPECT_GT(marker->opacity(), 0.4);
  // Mirrored gun when it fires to the left.
  cannon->queue_redraw();
  // The gun is back at scale 1 by now, so the squash cannot be what puts a transform into the
  // list.
  bool mirrored = false;
  for (const auto& c : cannon->draw_list().commands())
    if (c.op == DrawOp::Transform) mirrored = true;
  EXPECT_TRUE(mirrored);
  // Landing frees the picture and the marker.
  engine::WeakRef<BallPicture> gone_pic(pic);
  // Weak references can still be asked after the nodes are gone, when the plain pointers may no
  // longer be used.
  engine::WeakRef<TargetMarker> gone_marker(marker);
  for (int i = 0; i < 600 && !cannon->balls.empty(); ++i) f.ticks(1);
  // One more tick after the last ball has left the list, so that nodes freed late in a tick are
  // gone too.
  f.ticks(1);
  EXPECT_FALSE(gone_pic.get());
  EXPECT_FALSE(gone_marker.get());
}

TEST(ArenaHazardLook, RollerBallsSpinTintedAboveTheRunners) {
  MatchFixture f("fx_cannon", {}, 7, LOOKS);
  Roller* roller = nullptr;
  for (const auto& ref : f.m->obstacles)
    if (auto* r = dynamic_cast<Roller*>(ref.get())) roller = r;
  ASSERT_NE(roller, nullptr);
  f.start();
  for (int i = 0; i < 600 && roller->rolls.empty(); ++i) f.ticks(1);
  // The two lists run in parallel: the picture at an index belongs to the ball at the same index,
  // as the last check of this test relies on.
  ASSERT_EQ(roller->roll_pictures.size(), roller->rolls.size());
  BallPicture* pic = roller->roll_pictures.front().get();
  ASSERT_NE(pic, nullptr);
  EXPECT_TRUE(same(pic->self_modulate, Color::hex("ff8fc8")));
  EXPECT_NEAR(pic->size.x, 48 * 1.6, 1e-9);
  EXPECT_EQ(pic->z_index, BALL_Z);
  const double turn = pic->rotation;
  f.ticks(30);
  // 30 ticks are 0.5 s, so 2.5 rad. Here the sign counts, unlike for the cannon: a ball rolling
  // left must turn the other way.
  EXPECT_NEAR(pic->rotation - turn, 5 * 0.5 * roller->direction(), 0.02) << "5 rad/s along its way";
  EXPECT_EQ(pic->position, roller->rolls.front());
}

TEST(ArenaHazardLook, HazardsAreDrawnOverTheRunners) {
  MatchFixture f("fx_layers", {}, 7, LOOKS);
  ASSERT_TRUE(f.m->built);
  f.start();
  // 120 ticks are 2 s, enough for that wall to be among the obstacles.
  f.ticks(120);  // the first wall comes 1.6 s into play
  const int runner_z = f.m->player->z_index;
  // The player is one layer above RUNNER_Z, so a hazard that covers the player also covers a
  // runner drawn at RUNNER_Z.
  EXPECT_EQ(runner_z, RUNNER_Z + 1);
  // Looking up a kind that was never found gives 0, which none of the checks below expects, so a
  // missing obstacle fails here as well.
  std::map<std::string, int> z;
  for (const auto& ref : f.m->obstacles) {
    ObstacleBase* o = ref.get();
    // An entry can outlive its obstacle, in which case the reference gives null.
    if (!o) continue;
    if (dynamic_cast<PushWall*>(o)) z["push_wall"] = o->z_index;
    if (dynamic_cast<Lava*>(o)) z["lava"] = o->z_index;
    if (dynamic_cast<Geyser*>(o)) z["geyser"] = o->z_index;
    if (dynamic_cast<Water*>(o)) z["water"] = o->z_index;
    if (dynamic_cast<Slime*>(o)) z["slime"] = o->z_index;
  }
  EXPECT_EQ(z["push_wall"], 11);
  EXPECT_EQ(z["lava"], 13);
  EXPECT_EQ(z["geyser"], 13);
  EXPECT_EQ(z["water"], 14);
  // Slime is left out of the loop below, as it is not required to be in front of the runners.
  EXPECT_EQ(z["slime"], 1);
  for (const char* kind : {"push_wall", "lava", "geyser", "water"})
    EXPECT_GT(z[kind], runner_z) << kind;
}

}  // namespace
}  // namespace tumblo::arena
