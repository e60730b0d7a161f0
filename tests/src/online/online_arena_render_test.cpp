// Offscreen renders of the online match screen (1280 × 720, and with a fake notch) and of runner
// views of two skins in every pose, checked on their pixels and written as PNGs.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/io/image.hpp"
#include "engine/render/gl_render_device.hpp"
#include "engine/render3d/gl_viewport_backend.hpp"
#include "src/characters/animal_model.hpp"
#include "src/online/game_pad.hpp"
#include "src/online/online_runner_view.hpp"
#include "src/stage/cat_view.hpp"
#include "tests/src/online/arena_render_rig.hpp"

namespace tumblo::testing {
namespace {

using engine::Color;
using engine::Vec2;

// Four runners on block_panic: the own one shielded, one stunned, the kick pad cooling.
OnlineArenaScreen* play(Render& r) {
  OnlineArenaScreen* s = r.rig->open(match_of("block_panic"));
  r.rig->frames(2);
  // A row starts with x, y, vx, vy and the flags. Bit 8 gives the shield ring and bit 16 the stun
  // stars, so the first row's 1 | 8 = 9 is the shielded runner.
  const std::vector<std::vector<double>> rows = {{350, 700, 0, 0, 1 | 8, 1, 0},
                                                 {650, 700, 200, 0, 1, 1, 0},
                                                 {950, 700, 0, 0, 1 | 16, -1, 0},
                                                 {1250, 520, 0, -300, 1 | 32, -1, 0}};
  // Twelve snapshots with rising tick numbers and two frames after each, 24 frames in total,
  // before the pad is touched.
  for (int t = 1; t <= 12; ++t) {
    r.rig->feed(snap_of(t, rows));
    r.rig->frames(2);
  }
  // The press is held across one frame before the release. The 18 frames that follow leave the pad
  // still cooling, so its seconds are visible in the picture.
  s->pad("kick")->down.emit();
  r.rig->frames(1);
  s->pad("kick")->up.emit();
  r.rig->frames(18);
  return s;
}

// The camera offset is in screen pixels, so it is subtracted after scaling. With zoom 0.5 and
// camera (100, 50), world (650, 700) lands on (225, 300).
Vec2 to_screen(const OnlineArenaScreen& s, Vec2 world) {
  return world * s.zoom() - s.camera();
}

TEST(OnlineArenaRender, TheMatchScreenWithItsPadsAndRunners) {
  Render r;
  OnlineArenaScreen* s = play(r);
  ASSERT_TRUE(s->background() != nullptr) << "the build paints block_panic's background";
  // Without GL there are no pixels to test, so the test is skipped here; the background check
  // above has already run.
  if (!r.shot("online_arena_1280x720")) GTEST_SKIP() << "no GL";
  const Color pad_blue = Color::hex("3f8fe0"), pad_gold = Color::hex("ffc23d");
  // The left pad is centred at (92, 624) and the sample sits 30 px below, at y 654, where the
  // expected colour is halfway between the two blues. The limits leave room for shading and
  // smoothed edges.
  EXPECT_LT(r.nearest(92, 720 - 96 + 30, 14, pad_blue.lerp(Color::hex("1d4f9a"), 0.5)), 0.25)
      << "left pad";
  EXPECT_LT(r.nearest(1280 - 114, 720 - 104 - 30, 10, pad_gold), 0.3) << "jump pad";
  EXPECT_LT(r.nearest(1280 - 264, 720 - 78, 8, Color(1, 1, 1)), 0.1) << "kick's seconds";
  const Vec2 own = to_screen(*s, s->views()[0]->position);
  // The tag hangs 158 world units above the runner's position, so the offset is multiplied by the
  // zoom before it is taken from a screen coordinate.
  EXPECT_LT(r.nearest(int(own.x), int(own.y - 158 * s->zoom()), 6, Color::hex("ff9a3c")), 0.15)
      << "the own tag";
  const Vec2 ring = to_screen(*s, s->views()[0]->position + Vec2(56, -50));
  EXPECT_LT(r.nearest(int(ring.x), int(ring.y), 3, Color::hex("8fd8ff")), 0.25) << "shield ring";
  const Vec2 stars = to_screen(*s, s->views()[2]->position + Vec2(0, -136));
  // The search radius scales with the zoom as well, since the stars spread over an area and not
  // one fixed point.
  EXPECT_LT(r.nearest(int(stars.x), int(stars.y), int(30 * s->zoom()), Color::hex("ffd23f")), 0.2)
      << "stun stars";
  EXPECT_EQ(s->views()[3]->tag_text(), "Pemain 3 · AI");
}

TEST(OnlineArenaRender, AFakeNotchMovesThePadsInside) {
  Render r;
  // Set before play() opens the screen, so that the pads are laid out with the insets in force.
  r.rig->vp->set_fake_safe_area_insets(engine::Insets{60, 0, 30, 15});
  OnlineArenaScreen* s = play(r);
  if (!r.shot("online_arena_notch")) GTEST_SKIP() << "no GL";
  // Adding half the pad's width turns its left edge into its centre. The left inset moves the
  // centre from 92 to 152, so the edge is at 96; the right inset moves the jump pad's centre from
  // 1166 to 1136.
  EXPECT_DOUBLE_EQ(s->pad("left")->position().x + 56, 92 + 60);
  EXPECT_DOUBLE_EQ(s->pad("jump")->position().x + 70, 1280 - 114 - 30);
  EXPECT_LT(r.nearest(152, 720 - 96 + 30, 14, Color::hex("3f8fe0").lerp(Color::hex("1d4f9a"), 0.5)),
            0.25);
}

// The live path with a real roster: the server's match_found through Net's packet handler,
// its MatchInfo handed on to the screen as the party screen hands it. Every runner builds the
// skin of its roster entry, and the player's hero wears the cap bought on this device.
TEST(OnlineArenaRender, EveryRunnerOfTheRosterBuildsItsOwnSkin) {
  Render r;
  // The outfit goes into the save data before the screen opens, because the player's hero takes
  // its cap from there and not from the roster.
  r.rig->world->gs->data()["outfit"] = {{"hat", "cap"}};
  // The index is the place in the roster: 42 belongs to "me", 38 to "bot3" and 52 to "bot5". The
  // podium check below relies on these pairs.
  const int skins[] = {42, 24, 31, 38, 45, 52, 29, 36};
  Json roster = Json::array();
  for (int i = 0; i < 8; ++i)
    roster.push_back({{"id", i == 0 ? "me" : "bot" + std::to_string(i)},
                      {"name", i == 0 ? "Ana" : "Bot " + std::to_string(i)},
                      {"skin", skins[i]},
                      {"bot", i > 0}});
  Json found;
  // Declared after `found`, so the connection is cut before the variable its handler writes to
  // goes away.
  engine::ScopedConnection link(r.rig->net->match_found.connect([&](Json m) { found = m; }));
  r.rig->feed({{"t", "match_found"}, {"match_id", "m1"}, {"map_id", "block_panic"}, {"seed", 7},
               {"roster", roster}, {"start_in", 6.0}});
  ASSERT_FALSE(found.is_null());
  OnlineArenaScreen* s = r.rig->open(found);
  r.rig->frames(2);
  for (int t = 1; t <= 6; ++t) {
    r.rig->feed(snap_of(t, standing(8)));
    r.rig->frames(2);
  }
  ASSERT_EQ(s->views().size(), 8u);
  for (int i = 0; i < 8; ++i) {
    const OnlineRunnerView* v = s->views()[static_cast<size_t>(i)];
    EXPECT_EQ(v->skin, skins[i]) << i;
    ASSERT_NE(v->hero_view(), nullptr) << i;
    ASSERT_NE(v->hero_view()->cat, nullptr) << i;
    EXPECT_EQ(v->hero_view()->cat->skin_id, skins[i]) << "the model of runner " << i;
    // The bots are compared with an empty object, so a cap that leaks from the player to another
    // runner fails the test.
    const Json worn = i == 0 ? Json{{"hat", "cap"}} : Json::object();
    EXPECT_EQ(v->hero_view()->cat->outfit, worn) << i;
    EXPECT_EQ(v->z_index, i == 0 ? OnlineRunnerView::Z_LOCAL : OnlineRunnerView::Z_OTHER) << i;
  }
  EXPECT_EQ(s->views()[0]->render_px(), r.rig->world->settings->player_render_size());
  if (!r.shot("online_arena_roster_skins")) GTEST_SKIP() << "no GL";
  // Eight heroes of six furs: the pictures above the feet are not all the same colour.
  std::vector<Color> furs;
  for (const OnlineRunnerView* v : s->views()) {
    // 60 units above the feet falls on the body, where the fur colour shows.
    const Vec2 at = to_screen(*s, v->position + Vec2(0, -60));
    furs.push_back(r.img.get_pixel(int(at.x), int(at.y)));
  }
  int differ = 0;
  // Adds one for each runner whose red, green and blue differences from the first sum to more than
  // 0.15: 0.10 + 0.04 + 0.02 = 0.16 counts. Of the seven comparisons four must pass, as some furs
  // repeat.
  for (size_t i = 1; i < furs.size(); ++i)
    differ += std::abs(furs[i].r - furs[0].r) + std::abs(furs[i].g - furs[0].g) +
                  std::abs(furs[i].b - furs[0].b) >
              0.15;
  EXPECT_GE(differ, 4) << "the runners are not all one cat";

  // The podium of the result builds the winners' skins too, the player's with the cap.
  Json results = Json::array(), names = Json::array();
  const char* by_place[] = {"bot5", "me", "bot3", "bot1", "bot2", "bot4", "bot6", "bot7"};
  for (int i = 0; i < 8; ++i) {
    results.push_back({{"id", by_place[i]}, {"place", i + 1}});
    // Looks the name up by id, so `names` follows the finishing order instead of the roster order.
    for (const Json& e : roster)
      if (e["id"] == by_place[i]) names.push_back({{"id", e["id"]}, {"name", e["name"]}});
  }
  r.rig->feed({{"t", "match_result"}, {"mid", "m1"}, {"results", results}, {"names", names}});
  r.rig->frames(2);
  // Traced through by_place: bot5 came first with skin 52, me second with 42 and bot3 third with
  // 38. That is why only podium index 1 wears the cap.
  const int podium_skins[] = {52, 42, 38};
  for (int i = 0; i < 3; ++i) {
    const auto* v = s->find_as<OnlineRunnerView>("Podium" + std::to_string(i));
    ASSERT_NE(v, nullptr) << i;
    ASSERT_NE(v->hero_view(), nullptr) << i;
    EXPECT_EQ(v->hero_view()->cat->skin_id, podium_skins[i]) << "podium " << i;
    const Json worn = i == 1 ? Json{{"hat", "cap"}} : Json::object();
    EXPECT_EQ(v->hero_view()->cat->outfit, worn) << "podium " << i;
  }
  // An assertion and not a skip: the earlier shot worked, so GL is present and a failure here is a
  // real one.
  ASSERT_TRUE(r.shot("online_result_podium_skins"));
}

TEST(OnlineArenaRender, RunnerViewsOfTwoSkinsInEveryPose) {
  Render r(Vec2(1400, 640));
  r.rig->world->settings->set_graphics("graphics_quality", "high");
  // The inputs that should lead to each pose. Y grows downwards, so vy -400 is a jump and 300 a
  // fall; flag 16 makes the tumble, and the win comes from `won` alone.
  struct Pose {
    double vx, vy;
    int flags;
    bool won;
  } poses[] = {{0, 0, 1, false},   {250, 0, 1 | 8, false}, {0, -400, 1, false},
               {0, 300, 1, false}, {0, 0, 1 | 16, false},  {0, 0, 1, true}};
  std::vector<OnlineRunnerView*> views;
  for (int skin = 0; skin < 2; ++skin)
    for (int p = 0; p < 6; ++p) {
      auto v = std::make_unique<OnlineRunnerView>();
      v->setup(skin == 0 ? 24 : 33, skin == 0 ? "Dizo" : "Momo", p == 0, p == 3, skin == 0 ? 0 : 1,
               p == 1 ? engine::Json{{"trail", "polaris"}, {"profile_frame", "starlight"}}
                      : engine::Json{{"victory_animation", "supernova"}});
      v->won = poses[p].won;
      // Six columns 230 px apart, from x 120 to 1270, and two rows at y 290 and 600, which fit the
      // 1400 by 640 viewport.
      v->position = Vec2(120 + 230 * p, 290 + 310 * skin);
      views.push_back(r.rig->vp->add_child(std::move(v)));
    }
  for (int f = 0; f < 20; ++f) {
    for (size_t i = 0; i < views.size(); ++i) {
      // Views were added skin by skin, so i % 6 is the pose and i / 6 the skin: view 7 is the
      // second skin running.
      const Pose& p = poses[i % 6];
      // The winning view gets no movement at all, so its pose comes from the flag set above.
      if (!p.won) views[i]->apply(engine::Json::array({0, 0, p.vx, p.vy, p.flags, 1, 0}));
    }
    r.rig->frames(1);
  }
  for (size_t i = 0; i < views.size(); ++i) {
    static const char* want[] = {"idle", "run", "jump", "fall", "tumble", "win"};
    EXPECT_EQ(views[i]->pose(), want[i % 6]) << i;
  }
  if (!r.shot("online_runner_views")) GTEST_SKIP() << "no GL";
  for (OnlineRunnerView* v : views) {
    ASSERT_NE(v->hero_view(), nullptr);
    EXPECT_GT(v->hero_view()->render_count(), 0u);
  }
  const Vec2 own = views[0]->position;
  EXPECT_LT(r.nearest(int(own.x), int(own.y - 158), 4, Color::hex("ff9a3c")), 0.12) << "KAMU tag";
  // View 7 stands at (350, 600), so this samples around (320, 442), left of the tag's middle.
  EXPECT_LT(r.nearest(int(views[7]->position.x) - 30, int(views[7]->position.y - 158), 4,
                      Color::hex("ef7a2c")),
            0.12)
      << "team 1 tag";
  EXPECT_LT(r.nearest(int(views[1]->position.x + 56), int(views[1]->position.y - 50), 3,
                      Color::hex("8fd8ff")),
            0.2)
      << "shield";
  EXPECT_LT(r.nearest(int(views[4]->position.x), int(views[4]->position.y - 136), 30,
                      Color::hex("ffd23f")),
            0.15)
      << "stun stars";
  // The hero itself: opaque, coloured pixels above the feet.
  int hero = 0;
  // Scans a box 80 px wide and 100 px high, 8000 pixels. One counts when red plus green exceeds
  // 0.1 and its blue is more than 0.05 away from that of 1b2340, about 0.25.
  for (int y = int(own.y) - 120; y < int(own.y) - 20; ++y)
    for (int x = int(own.x) - 40; x < int(own.x) + 40; ++x)
      hero += r.img.get_pixel(x, y).r + r.img.get_pixel(x, y).g > 0.1 &&
              std::abs(r.img.get_pixel(x, y).b - Color::hex("1b2340").b) > 0.05;
  EXPECT_GT(hero, 1500);
}

}  // namespace
}  // namespace tumblo::testing
