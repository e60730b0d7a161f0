// Campaign tiles and timed hazards on the real physics of a running campaign screen, fake clock.

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "src/campaign/world_theme.hpp"
#include "src/campaign_run/hazard.hpp"
#include "src/campaign_run/tile.hpp"
#include "tests/src/campaign_run/campaign_run_fixture.hpp"

namespace tumblo::test {
namespace {

using engine::Json;
using engine::Vec2;

// One frame in seconds. Checks on times allow a frame or two of slack, because wear and phases
// advance in whole steps.
constexpr double STEP = 1.0 / 60;

// A live run on the runway fixture with a default theme for extra tiles and hazards.
struct TileRun : CampaignShell {
  WorldTheme* theme = nullptr;  // every default: 3 s period, a quarter active, 90 px/s push, …
  // The blueprint must be set before play(), since the registered factory copies it into the race
  // as the scene opens. The theme is owned by the race's world, and the member is a plain pointer
  // to it.
  TileRun() {
    blueprint = campaign_fixture("runway.json");
    play(1);
    start();
    theme = race->world->add_child(std::make_unique<WorldTheme>());
  }
  // A tile added to the level (and to the run's track when `track`).
  Tile* tile(const std::string& kind, Vec2 home, double span = 200, int order = 0,
             bool track = false) {
    // Every field is filled in before add_child, so the tile does not enter the tree half
    // configured. The world takes ownership, and the returned pointer is good while the world
    // keeps the tile.
    auto t = std::make_unique<Tile>();
    t->game = race;
    t->theme_world = theme;
    t->kind = kind;
    t->home = home;
    t->span = span;
    t->order = order;
    Tile* out = race->world->add_child(std::move(t));
    // Most tests leave the tile out of this list. The portal test needs it there, as it depends on
    // which tile comes last.
    if (track) race->tiles.push_back(out);
    return out;
  }
  Hazard* hazard(const std::string& pattern, Vec2 at, double phase = 0) {
    auto h = std::make_unique<Hazard>();
    h->game = race;
    h->profile = theme;
    h->pattern = pattern;
    h->emblem = "rock";
    h->phase = phase;
    h->position = at;
    return race->world->add_child(std::move(h));
  }
  // Keeps the runner on the runway, out of every test tile's way.
  void park() { place(Vec2(300, 560)); }
};

TEST(CampaignTile, CrumbleWearsAcrossVisitsAndReturns) {
  TileRun r;
  Tile* t = r.tile("crumble", Vec2(2200, 400));
  // For a span of 200 this is 0.744 + 0.25, about 0.994 s of standing before the tile goes.
  EXPECT_NEAR(t->crumble_time(), 200 / 268.8 + 0.25, 1e-12);
  r.place(t->home);
  // Stops at the first frame with half a second of wear. The cap of 120 steps (2 s) turns a tile
  // that does not wear into a failed check instead of an endless loop.
  for (int i = 0; i < 120 && t->worn < 0.5; ++i) r.steps(1);
  const double first = t->worn;
  EXPECT_NEAR(first, 0.5, 2 * STEP);
  EXPECT_NEAR(t->crumble_ratio, first / t->crumble_time(), 1e-9);
  r.park();
  r.steps(30);
  EXPECT_DOUBLE_EQ(t->worn, first);  // stepping off does not undo the wear
  EXPECT_FALSE(t->gone);
  r.place(t->home);
  int stood = 0;
  for (; stood < 120 && !t->gone; ++stood) r.steps(1);
  ASSERT_TRUE(t->gone);
  // Wear grows by whole frames, so it may pass the limit by up to one step before the tile goes.
  EXPECT_NEAR(t->worn, t->crumble_time(), STEP + 1e-9);
  EXPECT_DOUBLE_EQ(t->crumble_ratio, 0.0);
  r.park();
  int away = 0;
  for (; away < 300 && t->gone; ++away) r.steps(1);
  EXPECT_FALSE(t->gone);
  // 1.65 s is 99 steps. The runner is parked, so nothing wears the tile while it is away.
  EXPECT_NEAR(away * STEP, 1.65, 2 * STEP);
  EXPECT_DOUBLE_EQ(t->worn, 0.0);
}

TEST(CampaignTile, SinkGoesDownWithWear) {
  TileRun r;
  Tile* t = r.tile("sink", Vec2(2200, 400));
  r.place(t->home);
  r.steps(30);
  EXPECT_GT(t->offset.y, 0.0);
  // The depth is worked out from the wear read back from the tile, so the check does not depend on
  // the exact frame of first contact. Half a second of wear gives about 0.5 / 0.994 * 32, or 16
  // px; positive y is down.
  EXPECT_NEAR(t->offset.y, std::clamp(t->worn / t->crumble_time(), 0.0, 1.0) * 32, 1e-9);
}

TEST(CampaignTile, VanishingTilesFollowTheirPhase) {
  struct Case {
    const char* kind;
    // Share of the period during which the tile is gone: 0.16 of 180 steps is about 29 frames,
    // 0.23 about 41.
    double away;
  };
  for (const Case& c : {Case{"cloudstep", 0.16}, Case{"aurora", 0.23}}) {
    TileRun r;
    r.park();
    Tile* a = r.tile(c.kind, Vec2(2200, 300), 200, 0);
    Tile* b = r.tile(c.kind, Vec2(2600, 300), 200, 1);
    int gone_a = 0;
    // -1 marks a tile not yet seen gone, so just the first such frame is kept.
    int first_a = -1, first_b = -1;
    const int period_steps = 180;  // 3 s
    for (int i = 0; i < period_steps; ++i) {
      r.steps(1);
      gone_a += a->gone ? 1 : 0;
      if (a->gone && first_a < 0) first_a = i;
      if (b->gone && first_b < 0) first_b = i;
    }
    EXPECT_NEAR(gone_a / 180.0, c.away, 2.0 / 180) << c.kind;
    // The next index is 0.11 of a period ahead.
    EXPECT_NEAR((first_a - first_b) / 180.0, 0.11, 2.0 / 180) << c.kind;
  }
}

TEST(CampaignTile, LaunchOncePerVisitOfTheCentre) {
  TileRun r;
  Tile* t = r.tile("bounce", Vec2(2200, 400));
  r.place(t->home);
  int launches = 0;
  bool was = false;
  for (int i = 0; i < 180; ++i) {
    r.steps(1);
    // Counts the frames where the lock goes from off to on; a lock that stays on through the
    // flight and the landing counts once.
    if (t->bounce_lock && !was) ++launches;
    was = t->bounce_lock;
  }
  EXPECT_EQ(launches, 1);  // landing back in the centre does not launch again
  // Stepping outside the centre zone releases the lock; the next visit launches again.
  r.place(t->home + Vec2(70, 0));
  r.steps(3);
  EXPECT_FALSE(t->bounce_lock);
  r.place(t->home);
  for (int i = 0; i < 5 && !t->bounce_lock; ++i) r.steps(1);
  EXPECT_TRUE(t->bounce_lock);
  // Up is negative y. The loop above ends on the step that sets the lock, so the launch speed is
  // read before gravity has had long to reduce it.
  EXPECT_LT(r.race->player->velocity.y, -400);
}

TEST(CampaignTile, PortalOnTheLastTileComesBackToIt) {
  TileRun r;
  // Order 1 and a place at the end of race->tiles leave the portal no later tile to send the
  // runner to.
  Tile* t = r.tile("portal", Vec2(2200, 400), 200, 1, true);
  ASSERT_EQ(r.race->tiles.back(), t);
  r.place(t->home);
  // A portal marks its use with the same bounce_lock as a bounce tile. Stopping on that very step
  // lets the position be compared to 1e-6, before the runner moves on.
  for (int i = 0; i < 10 && !t->bounce_lock; ++i) r.steps(1);
  ASSERT_TRUE(t->bounce_lock);
  // With a span of 200 the runner comes out 50 px left of home, at x = 2150.
  EXPECT_NEAR(r.race->player->position.x, t->home.x - 0.25 * t->span, 1e-6);
}

TEST(CampaignTile, SurfacesSetTheRunnerInputs) {
  struct Case {
    const char* kind;
    double above;  // px above the top
    double drift, speed, grip, gravity;
  };
  const double push = 90;
  // Rows of one kind at two heights bracket its reach: the current still pushes at 100 px (0.85 *
  // 90 = 76.5 px/s) and no longer at 150. Crumble is the control row, which leaves all four inputs
  // neutral.
  const Case cases[] = {
      {"ice", 0, 0, 1, 0.13, 1},     {"ice", 60, 0, 1, 1, 1},
      {"honey", 0, 0, 0.57, 1.5, 1}, {"belt", 0, push, 1, 1, 1},
      {"belt", 100, 0, 1, 1, 1},     {"current", 100, 0.85 * push, 1, 1, 1},
      {"current", 150, 0, 1, 1, 1},  {"gravity", 100, 0, 1, 1, 0.6},
      {"crumble", 0, 0, 1, 1, 1},
  };
  for (const Case& c : cases) {
    TileRun r;
    Tile* t = r.tile(c.kind, Vec2(2200, 400));
    RuvuPlayer& p = *r.race->player;
    r.place(t->home - Vec2(0, c.above));
    // Neutral values first, and no step between here and the checks, so that any difference comes
    // from this one apply_surface call.
    p.surface_drift = 0;
    p.surface_speed = 1;
    p.surface_grip = 1;
    p.gravity_scale = 1;
    t->apply_surface(p);
    EXPECT_DOUBLE_EQ(p.surface_drift, c.drift) << c.kind << " " << c.above;
    EXPECT_DOUBLE_EQ(p.surface_speed, c.speed) << c.kind << " " << c.above;
    EXPECT_DOUBLE_EQ(p.surface_grip, c.grip) << c.kind << " " << c.above;
    EXPECT_DOUBLE_EQ(p.gravity_scale, c.gravity) << c.kind << " " << c.above;
  }
  // Petals and gusts swing with the tile's clock.
  TileRun r;
  Tile* t = r.tile("gust", Vec2(2200, 400));
  r.place(t->home - Vec2(0, 50));
  // The clock is set by hand to fix the swing: 0.4 + 0.6 * sin(0.6) is about 0.739, which gives a
  // drift of about 66.5 px/s.
  t->t = 0.3;
  t->apply_surface(*r.race->player);
  EXPECT_NEAR(r.race->player->surface_drift, push * (0.4 + 0.6 * std::sin(0.6)), 1e-9);
}

TEST(CampaignTile, PhaseWallNeverClosesOnTheRunner) {
  TileRun r;
  Tile* far_wall = r.tile("phase_wall", Vec2(2200, 400));
  Tile* near_wall = r.tile("phase_wall", Vec2(3000, 400));
  r.place(near_wall->home + Vec2(17, 0));
  bool far_closed = false, near_closed = false;
  // 200 steps are 3.3 s, more than one full 3 s period, so a wall that is free to close does so
  // within the loop.
  for (int i = 0; i < 200; ++i) {
    // Put back before each step, so that falling or drifting cannot carry the runner out of the
    // near wall's opening.
    r.place(near_wall->home + Vec2(17, 0));
    r.steps(1);
    far_closed = far_closed || !far_wall->gate_open;
    near_closed = near_closed || !near_wall->gate_open;
  }
  // The far wall is the control: it shows that closing was due in this window, without which the
  // next check would prove nothing.
  EXPECT_TRUE(far_closed);
  EXPECT_FALSE(near_closed);
}

TEST(CampaignTile, SwitchedTrackStaysRaisedAfterARespawn) {
  TileRun r;
  Tile* t = r.tile("track", Vec2(2200, 400));
  EXPECT_FALSE(t->gate_open);
  // Standing on the pad, and not merely on the tile, is what sets switched; the gate then opens
  // and the tile rises by 10 px.
  r.place(t->home + Vec2(t->pad_x(), 0));
  for (int i = 0; i < 10 && !t->switched; ++i) r.steps(1);
  ASSERT_TRUE(t->switched);
  r.park();
  r.steps(2);
  EXPECT_TRUE(t->gate_open);
  EXPECT_DOUBLE_EQ(t->offset.y, -10);
  // Both ways back are tried, a direct reset and a death followed by 40 steps. Neither may clear
  // switched, or a runner who returns would find the track lowered again.
  t->reset();
  r.race->kill_player("Aduh");
  r.steps(40);
  EXPECT_TRUE(t->switched);
  EXPECT_DOUBLE_EQ(t->offset.y, -10);
  EXPECT_EQ(t->position.y, t->home.y - 10);
}

TEST(CampaignTile, ColourGateOpensOnlyOnTheRightPad) {
  TileRun r;
  Tile* even = r.tile("color", Vec2(2200, 400), 200, 0);
  // The tile has two pads, at -68 and -34 px for a span of 200. An even order answers to the outer
  // one, an odd order to the inner one.
  EXPECT_DOUBLE_EQ(even->pad_x(), -0.34 * 200);
  r.place(even->home + Vec2(-0.17 * 200, 0));  // the wrong pad
  r.steps(10);
  EXPECT_FALSE(even->switched);
  r.place(even->home + Vec2(-0.34 * 200, 0));
  r.steps(5);
  EXPECT_TRUE(even->switched);
  Tile* odd = r.tile("color", Vec2(3000, 400), 200, 1);
  EXPECT_DOUBLE_EQ(odd->pad_x(), -0.17 * 200);
}

TEST(CampaignTile, TravellingKindsMoveAroundHome) {
  struct Case {
    const char* kind;
    // Largest distances from home in px, with up and down kept apart because a lift rises without
    // dipping below home.
    double max_x, max_up, max_down;
  };
  const double tr = 32;
  // With a travel of 32 px the gear reaches 22.4 px each way, the lift 44.8 px up and the
  // jellylift 60.8 px up. The crane swings 45 px sideways and dips 25 * (1 - cos 1), about 11.5
  // px.
  const Case cases[] = {{"bridge", tr, 0, 0},
                        {"orbit", tr, tr, tr},
                        {"gear", 0.7 * tr, 0.7 * tr, 0.7 * tr},
                        {"lift", 0, 1.4 * tr, 0},
                        {"jellylift", 0, 1.9 * tr, 0},
                        {"crane", 45, 0, 25 * (1 - std::cos(1.0))}};
  for (const Case& c : cases) {
    TileRun r;
    r.park();
    Tile* t = r.tile(c.kind, Vec2(2200, 300));
    double mx = 0, up = 0, down = 0;
    // Longer than the 3 s period, so both extremes of the path are passed.
    for (int i = 0; i < 200; ++i) {
      r.steps(1);
      mx = std::max(mx, std::abs(t->offset.x));
      up = std::max(up, -t->offset.y);
      down = std::max(down, t->offset.y);
      EXPECT_EQ(t->position, t->home + t->offset);
    }
    // The slack is 3% plus half a pixel, since whole frames can step over the exact peak; an axis
    // that should stay still gets just the half pixel.
    EXPECT_NEAR(mx, c.max_x, 0.03 * c.max_x + 0.5) << c.kind;
    EXPECT_NEAR(up, c.max_up, 0.03 * c.max_up + 0.5) << c.kind;
    EXPECT_NEAR(down, c.max_down, 0.03 * c.max_down + 0.5) << c.kind;
  }
}

TEST(CampaignTile, RiderIsCarriedByAMovingTile) {
  TileRun r;
  Tile* t = r.tile("bridge", Vec2(2200, 400), 300);
  r.place(t->home);
  r.steps(5);
  // Measured relative to the tile once the runner has settled for five steps. A rider who is not
  // carried would show the tile's own movement in this difference.
  const double start = r.race->player->position.x - t->position.x;
  r.steps(40);
  EXPECT_NEAR(r.race->player->position.x - t->position.x, start, 4.0);
  EXPECT_TRUE(r.race->player->is_on_floor());
}

TEST(CampaignTile, GrainByWorldAndTheKitRecord) {
  struct Case {
    int world;
    const char* material;
  };
  // Worlds 0 and 31 lie outside the range and take the grain of the nearest end, 1 and 30.
  const Case cases[] = {{1, "cobble"}, {2, "plate"},  {3, "brick"},   {4, "basalt"},
                        {5, "wood"},   {6, "soil"},   {8, "plaster"}, {9, "bark"},
                        {19, "bark"},  {30, "brick"}, {0, "cobble"},  {31, "brick"}};
  for (const Case& c : cases) EXPECT_EQ(Tile::material(c.world), c.material) << c.world;
  TileRun r;
  Tile* t = r.tile("crumble", Vec2(2200, 400), 180, 7);
  // Each number differs from the others, so a field copied into the wrong place of the record
  // shows up.
  t->motion = 12;
  t->t = 2.5;
  t->worn = 0.3;
  t->crumble_ratio = 0.4;
  t->restore = 0.9;
  t->gone_clock = 0.2;
  t->gone = true;
  const KitTile k = t->kit_tile();
  EXPECT_DOUBLE_EQ(k.span, 180);
  EXPECT_EQ(k.kind, "crumble");
  EXPECT_EQ(k.order, 7);
  EXPECT_TRUE(k.gone);
  EXPECT_DOUBLE_EQ(k.motion, 12);
  EXPECT_DOUBLE_EQ(k.t, 2.5);
  EXPECT_DOUBLE_EQ(k.crumble_ratio, 0.4);
  EXPECT_DOUBLE_EQ(k.gone_clock, 0.2);
  EXPECT_DOUBLE_EQ(k.restore, 0.9);
  // Not set above: this is the tile's own delay, the same 1.65 s after which a crumbled tile
  // returns.
  EXPECT_DOUBLE_EQ(k.restore_delay, 1.65);
  // With the world's kit the tile is drawn from its pictures.
  ASSERT_NE(r.race->kit, nullptr);
  t->queue_redraw();
  // The tile is still marked gone here, and the kit draws pictures for it all the same.
  int pictures = 0;
  for (const auto& cmd : t->draw_list().commands())
    pictures += cmd.op == engine::DrawOp::TextureRect ? 1 : 0;
  EXPECT_GT(pictures, 0);
  // Without a kit the tile draws its own slab; gone, only a dashed line.
  r.race->kit = nullptr;
  // The list above was drawn with the kit, so a new one has to be requested after the kit is taken
  // away.
  t->queue_redraw();
  int lines = 0;
  for (const auto& cmd : t->draw_list().commands()) lines += cmd.op == engine::DrawOp::Line ? 1 : 0;
  // Equal counts mean that the list holds nothing but lines; more than five of them are the
  // separate dashes.
  EXPECT_EQ(lines, static_cast<int>(t->draw_list().commands().size()));
  EXPECT_GT(lines, 5);
}

TEST(CampaignHazard, JetWarnsThenStrikes) {
  TileRun r;
  Hazard* h = r.hazard("jet", Vec2(5000, 400));
  int warn = 0, active = 0;
  // Samples one 3 s period every millisecond through evaluate(), without the run's clock, so each
  // count is a time in ms. The active 0.75 s is a quarter of the period.
  for (int i = 0; i < 3000; ++i) {
    h->evaluate(i * 0.001);
    warn += h->warning ? 1 : 0;
    active += h->active ? 1 : 0;
  }
  EXPECT_NEAR(warn * 0.001, 0.72, 0.002);
  EXPECT_NEAR(active * 0.001, 0.75, 0.002);
  // The active window runs from 2.25 to 3 s, so its middle is 2.625 s. The tip is then 69 px above
  // the hazard.
  h->evaluate(3 * (0.75 + 0.125));  // the middle of the window: the jet's top
  EXPECT_NEAR(h->tip.y, -69, 1e-9);
  EXPECT_DOUBLE_EQ(h->radius, 12);
}

TEST(CampaignHazard, KillDistanceAndHarmlessWindows) {
  struct Case {
    const char* pattern;
    double time;
    // Relative to the hazard's own position, not to the world.
    Vec2 feet;
    bool kills;
  };
  // The first two rows bracket the spike's reach at 21 px. The two fall rows differ in time as
  // well as place: harmless at 1 s, deadly near the end of the period.
  const Case cases[] = {
      {"spike", 0.3, Vec2(20.9, 0), true}, {"spike", 0.3, Vec2(21.1, 0), false},
      {"spike", 0.3, Vec2(0, 60), false},  {"spike", 2.9, Vec2(0, 20), true},
      {"fall", 1.0, Vec2(0, -100), false}, {"fall", 2.99, Vec2(0, 0), true},
      {"pendulum", 0.0, Vec2(0, 0), true}, {"roll", 0.75, Vec2(52, 0), true},
  };
  for (const Case& c : cases) {
    TileRun r;
    Hazard* h = r.hazard(c.pattern, Vec2(5000, 400));
    h->evaluate(c.time);
    const int lives = r.race->lives;
    // With no grace left, a touch within reach costs a life at once.
    r.race->respawn_grace = 0;
    h->act(c.feet);
    EXPECT_EQ(r.race->lives, c.kills ? lives - 1 : lives) << c.pattern << " " << c.time;
  }
}

TEST(CampaignHazard, SlowAndWindZones) {
  struct Case {
    const char* pattern;
    Vec2 feet;
    double speed, drift;
  };
  // The slow zone is bracketed vertically, with -12 inside and -14 and 11 outside, and the wind
  // between 100 and 106 px up. The wind's drift of -121.5 px/s points left.
  const Case cases[] = {{"slow", Vec2(0, 0), 0.52, 0}, {"slow", Vec2(0, -12), 0.52, 0},
                        {"slow", Vec2(0, -14), 1, 0},  {"slow", Vec2(0, 11), 1, 0},
                        {"slow", Vec2(45, 0), 1, 0},   {"wind", Vec2(0, -100), 1, -1.35 * 90},
                        {"wind", Vec2(0, -106), 1, 0}};
  for (const Case& c : cases) {
    TileRun r;
    Hazard* h = r.hazard(c.pattern, Vec2(5000, 400));
    h->evaluate(0.1);
    RuvuPlayer& p = *r.race->player;
    p.surface_speed = 1;
    p.surface_drift = 0;
    h->act(c.feet);
    EXPECT_DOUBLE_EQ(p.surface_speed, c.speed) << c.pattern << " " << c.feet.y;
    EXPECT_DOUBLE_EQ(p.surface_drift, c.drift) << c.pattern << " " << c.feet.y;
  }
}

TEST(CampaignHazard, GauntletRollsJetsAndFalls) {
  TileRun r;
  Hazard* h = r.hazard("gauntlet", Vec2(5000, 400));
  const char* want[] = {"roll", "jet", "fall", "roll", "jet"};
  for (int k = 0; k < 5; ++k) {
    // Samples the middle of period k, for example 10.5 s for k = 3, where the sequence of three
    // starts over with a roll.
    h->evaluate(3.0 * k + 1.5);
    EXPECT_EQ(h->current_pattern, want[k]) << k;
  }
}

TEST(CampaignHazard, RunsOnPlayTimeAndStopsWhenPaused) {
  TileRun r;
  Hazard* h = r.hazard("jet", Vec2(5000, 400));
  r.steps(30);
  const double t = h->tick;
  // Shows first that the clock does run, about 0.5 s in 30 steps, so that the standstill after the
  // pause means something.
  EXPECT_NEAR(t, 0.5, 2 * STEP);
  r.race->pause_game();
  r.steps(30);
  EXPECT_DOUBLE_EQ(h->tick, t);
}

}  // namespace
}  // namespace tumblo::test
