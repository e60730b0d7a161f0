/*
 * Tests the match display from its pad geometry up to rendered pixels. The layout tests call
 * static functions or build a bare ArenaMatchHud, while the others let ArenaRig open a whole
 * match. The session in ArenaData is shared by the match and its display and has to be made before
 * the match screen opens, since it holds the playlist, round and points. Opening another round
 * replaces the match, so its manager and display are fetched from the rig again. Tests that read
 * pixels are skipped without a GL context.
 */
#include "src/arena/ui/arena_match_hud.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/label.hpp"
#include "src/arena/match/arena_art.hpp"
#include "src/arena/match/arena_runner.hpp"
#include "tests/src/arena/ui/arena_ui_rig.hpp"

namespace tumblo::arena {
namespace {

using engine::Rect2;
using engine::Vec2;
using test::ArenaRig;

constexpr const char* MAPS = "arena_match/maps.json";

TEST(ArenaHudLayout, PadTableForBothSidesAndTwoInsets) {
  struct Case {
    bool swap;
    std::array<double, 4> insets;  // left, top, right, bottom
    int pad;
    Rect2 want;
  };
  // Sizes at scale 1: d for the two steering pads, dj for the jump pad and da for the ability
  // pads, of which pad 5 is drawn at 0.9 of the size.
  const double d = 148, dj = 176, da = 128;
  const Vec2 view(1280, 720);
  // The line the pads stand on: the view's height less the margin of 24, and in vb1 also less the
  // bottom inset of 10.
  const double vb0 = 720 - 24, vb1 = 720 - 24 - 10;
  // Insets add to the margin: 24 + 40 = 64 on the left and 1280 - 24 - 20 = 1236 on the right. The
  // swapped rows are no mirror image of the others. Mirrored, pad 4 would start at x 24 + 88 - 64
  // = 48, but it belongs at 32 and sits 14 lower, so both sides need their own rows.
  const Case cases[] = {
      {false, {0, 0, 0, 0}, 0, {24, vb0 - d, d, d}},
      {false, {0, 0, 0, 0}, 1, {24 + 1.12 * d, vb0 - d, d, d}},
      {false, {0, 0, 0, 0}, 2, {1256 - dj, vb0 - dj, dj, dj}},
      {false, {0, 0, 0, 0}, 3, {1256 - dj - 1.05 * da, vb0 - 0.9 * da, da, da}},
      {false, {0, 0, 0, 0}, 4, {1256 - 0.5 * dj - 0.5 * da, vb0 - dj - da - 14, da, da}},
      {false, {0, 0, 0, 0}, 5, {1256 - 0.5 * dj - 0.5 * da - 1.12 * da, vb0 - dj - da - 14 + 0.32 * da, 0.9 * da, 0.9 * da}},
      {false, {40, 0, 20, 10}, 0, {64, vb1 - d, d, d}},
      {false, {40, 0, 20, 10}, 2, {1236 - dj, vb1 - dj, dj, dj}},
      {true, {0, 0, 0, 0}, 0, {1256 - 2.12 * d, vb0 - d, d, d}},
      {true, {0, 0, 0, 0}, 1, {1256 - d, vb0 - d, d, d}},
      {true, {0, 0, 0, 0}, 2, {24, vb0 - dj, dj, dj}},
      {true, {0, 0, 0, 0}, 3, {24 + 1.05 * dj, vb0 - 0.9 * da, da, da}},
      {true, {0, 0, 0, 0}, 4, {32, vb0 - dj - da, da, da}},
      {true, {0, 0, 0, 0}, 5, {32 + 1.12 * da, vb0 - dj - da + 0.32 * da, 0.9 * da, 0.9 * da}},
      {true, {40, 0, 20, 10}, 2, {64, vb1 - dj, dj, dj}},
      {true, {40, 0, 20, 10}, 1, {1236 - d, vb1 - d, d, d}},
  };
  for (const auto& c : cases) {
    const auto r = ArenaMatchHud::layout_pads(view, 1.0, 24, c.insets, c.swap)[static_cast<size_t>(c.pad)];
    EXPECT_NEAR(r.position.x, c.want.position.x, 1e-6) << c.swap << " pad " << c.pad;
    EXPECT_NEAR(r.position.y, c.want.position.y, 1e-6) << c.swap << " pad " << c.pad;
    EXPECT_NEAR(r.size.x, c.want.size.x, 1e-6) << c.swap << " pad " << c.pad;
  }
  // The scale grows every pad.
  EXPECT_NEAR(ArenaMatchHud::layout_pads(view, 1.5, 24, {}, false)[2].size.x, 1.5 * dj, 1e-6);
}

// The result is the smaller of the wanted scale and width / 640.16. At 552 both 1.0 and 1.4 give
// about 0.862, while at 1232 a scale of 1.4 needs only 896 and is kept. No width gives 0.
TEST(ArenaHudLayout, PadsShrinkOnlyWhereTheBottomLineDoesNotFit) {
  // The bottom line needs 2.12 d + 1.05 da + dj + 16 = 640.16 at scale 1.
  struct Case {
    double width, scale, want;
  };
  const Case cases[] = {{1232, 1.0, 1.0}, {672, 1.0, 1.0}, {1232, 1.4, 1.4},
                        {552, 1.0, 552 / 640.16}, {552, 1.4, 552 / 640.16}, {0, 1.0, 0}};
  for (const Case& c : cases)
    EXPECT_NEAR(ArenaMatchHud::fit_pad_scale(c.width, c.scale), c.want, 1e-9) << c.width;
}

// Held upright at the largest interface scale (600 units wide): the pads lie inside the view
// without overlapping and answer touches given in pixels, the top bar puts the stats under the
// info panel, and the pause and result cards stack their buttons within the view.
TEST(ArenaHud, UprightAtTheLargestScale) {
  ArenaRig rig("hud_upright", MAPS, {}, false, {720, 1280});
  rig.gui->set_ui_scale(1.2);
  rig.frames(0.2);
  ArenaData::new_session({"fx_race"});
  rig.go("arena_match", {{"arena", "fx_race"}});
  rig.start_match();
  ArenaMatchHud* hud = rig.hud();
  ASSERT_NE(hud, nullptr);
  rig.frames(0.2);
  const Vec2 view = rig.gui->visible_size();
  ASSERT_NEAR(view.x, 600, 0.5);
  // Half a unit of slack keeps rounding in the scaled layout from failing the checks.
  const Rect2 screen = Rect2(Vec2(), view).grow(0.5);
  // A rectangle lies inside the screen exactly when merging it in does not enlarge the screen's
  // area.
  auto encloses = [&screen](const Rect2& r) { return screen.merge(r).area() <= screen.area() + 1e-6; };
  const auto& pads = hud->pads();
  for (size_t i = 0; i < pads.size(); ++i) {
    EXPECT_TRUE(encloses(pads[i].rect)) << pads[i].action;
    for (size_t j = i + 1; j < pads.size(); ++j) {
      const Rect2 o = pads[i].rect.intersection(pads[j].rect);
      // Pads may touch along an edge; only an intersection with both a width and a height is an
      // overlap.
      EXPECT_FALSE(o.size.x > 0 && o.size.y > 0) << pads[i].action << " and " << pads[j].action;
    }
  }
  // Pad rectangles are in interface units but touches arrive in pixels, so the centre is
  // multiplied by the content scale. Without this the touch would miss the pad at any scale other
  // than 1.
  const double k = rig.gui->content_scale();
  engine::InputEvent down;
  down.data = engine::TouchEvent{0, true, false, false, pads[2].rect.center() * k};
  EXPECT_TRUE(rig.match()->screen_input(down));
  EXPECT_EQ(rig.match()->touches[0], "jump");
  engine::InputEvent up;
  up.data = engine::TouchEvent{0, false, false, false, pads[2].rect.center() * k};
  // Lifts the finger again so that jump is not held through the rest of the test.
  rig.match()->screen_input(up);

  auto* stats = hud->root()->find_as<engine::Control>("StatsPanel");
  auto* info = hud->root()->find_as<engine::Control>("InfoPanel");
  ASSERT_TRUE(stats && info);
  rig.gui->update_layout();
  EXPECT_EQ(stats->parent(), info->parent()) << "stacked in one column";
  EXPECT_GE(stats->global_rect().position.y, info->global_rect().end().y);
  EXPECT_LE(stats->global_rect().end().x, view.x);

  // Waits for the open panel to settle and lays it out before measuring. The measured card is the
  // parent of panel_card(), so its frame counts too.
  auto inside = [&, encloses](const char* what) {
    rig.frames(0.3);
    rig.gui->update_layout();
    ASSERT_NE(hud->panel_card(), nullptr) << what;
    auto* card = engine::as_control(hud->panel_card()->parent());
    EXPECT_TRUE(encloses(card->global_rect())) << what;
  };
  rig.match()->set_paused(true);
  inside("pause");
  auto* go_on = hud->panel_card()->find_as<engine::Control>("Button_Lanjut");
  auto* quit = hud->panel_card()->find_as<engine::Control>("Button_Keluar");
  ASSERT_TRUE(go_on && quit);
  EXPECT_LE(go_on->global_rect().end().y, quit->global_rect().position.y) << "Lanjut over the others";
  rig.match()->set_paused(false);
  rig.match()->finish_match();
  inside("result");
  auto* podium = hud->panel_card()->find_as<engine::Control>("Podium");
  ASSERT_NE(podium, nullptr);
  EXPECT_LT(podium->size().x, 620);
  // Turned back to landscape, the result card is re-made at its full size.
  rig.gui->set_size({1280, 720});
  rig.frames(0.3);
  rig.gui->update_layout();
  // Looked up again because the card is rebuilt after the turn, and the earlier pointer belongs to
  // the old one.
  podium = hud->panel_card()->find_as<engine::Control>("Podium");
  ASSERT_NE(podium, nullptr);
  EXPECT_NEAR(podium->size().x, 620, 0.5);
}

TEST(ArenaHudLayout, ControlAtReachAndTies) {
  ArenaMatchHud hud;
  hud.layout();
  const auto& pads = hud.pads();
  const Rect2 left = pads[0].rect, right = pads[1].rect, jump = pads[2].rect;
  struct Case {
    Vec2 at;
    std::string want;
  };
  // A pad answers up to 1.3 times its half width from its centre, beyond its drawn edge: a pad 148
  // wide reaches 96.2. The steering pads' centres are 1.12 widths apart, so their midpoint is 1.12
  // half widths from each, within reach of both, and the order of the pads decides.
  const double hl = left.size.x / 2;
  const Case cases[] = {
      {left.center(), "left"},
      {left.center() + Vec2(-1.3 * hl + 0.01, 0), "left"},
      {left.center() + Vec2(0, 1.3 * hl - 0.01), "left"},
      {left.center() + Vec2(-1.31 * hl, 0), ""},
      {(left.center() + right.center()) / 2, "left"},  // a tie keeps the earlier pad
      {right.center() + Vec2(1.2 * hl, 0), "right"},
      {jump.center(), "jump"},
      {Vec2(640, 200), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(hud.control_at(c.at).value_or(""), c.want) << c.at.x << "," << c.at.y;
}

TEST(ArenaHud, StatusClockAndRoundTexts) {
  ArenaRig rig("hud_texts", MAPS, {});
  ArenaData::new_session({"fx_race"});
  rig.go("arena_match", {{"arena", "fx_race"}});
  ASSERT_NE(rig.hud(), nullptr);
  EXPECT_EQ(rig.hud()->status_text(), "Finis 0/2");
  EXPECT_EQ(rig.hud()->clock_text(), "1:00");
  EXPECT_EQ(rig.hud()->round_text(), "");
  // The texts are worked out when asked for, so setting the field is enough and no frame has to
  // run. 60 - 5.5 = 54.5 s shows as 0:54, rounded down, and a time past the limit stays at 0:00.
  rig.match()->elapsed = 5.5;
  EXPECT_EQ(rig.hud()->clock_text(), "0:54");
  rig.match()->elapsed = 75;
  EXPECT_EQ(rig.hud()->clock_text(), "0:00");
  ArenaData::new_session({"fx_survival", "fx_race", "fx_survival"});
  // Rounds are counted from 0 in the session and from 1 on screen; a playlist of one map shows no
  // round text.
  ArenaData::session().round = 1;
  EXPECT_EQ(rig.hud()->round_text(), "Ronde 2/3");
  rig.go("arena_match", {{"arena", "fx_survival"}});
  EXPECT_EQ(rig.hud()->status_text(), "Tersisa 8/8");
  rig.match()->runners[3]->eliminate("x");
  EXPECT_EQ(rig.hud()->status_text(), "Tersisa 7/8");
  EXPECT_TRUE(ArenaRig::has_text(rig.hud()->root(), "Uji Bertahan  •  BERTAHAN"));
}

TEST(ArenaHud, CountdownAndBanner) {
  ArenaRig rig("hud_banner", MAPS, {});
  ArenaData::new_session({"fx_race"});
  rig.go("arena_match", {{"arena", "fx_race"}});
  ArenaMatchHud* hud = rig.hud();
  ASSERT_NE(hud, nullptr);
  // The countdown rounds up, so 2.4 s left still reads 3, and 0 turns into the start call.
  hud->countdown_tick(2.4);
  EXPECT_EQ(hud->countdown_text(), "3");
  hud->countdown_tick(0.0);
  EXPECT_EQ(hud->countdown_text(), "GO!");
  hud->banner("Satu", false);
  rig.frames(1.0);
  // A new banner replaces the current one and starts with its full time, although the first had
  // already run for a second.
  hud->banner("Dua", true);
  EXPECT_EQ(hud->banner_text(), "Dua");
  EXPECT_NEAR(hud->banner_left(), ArenaMatchHud::BANNER_TIME, 1e-9);
}

TEST(ArenaHud, ResultTitlesTrophiesAndButtons) {
  struct Case {
    int place;
    bool autopilot;
    std::vector<std::string> playlist;
    int round;
    const char* title;
    bool trophies;
    const char* first_button;
  };
  // Place 3 is played by the autopilot and so shows no trophies. Round 1 of three still has a
  // round to follow, while round 2 is the last and offers a new game instead.
  const Case cases[] = {
      {1, false, {"fx_race"}, 0, "JUARA 1!", true, "Main Lagi"},
      {2, false, {"fx_race"}, 0, "Juara 2!", true, "Main Lagi"},
      {3, true, {"fx_race"}, 0, "Juara 3!", false, "Main Lagi"},
      {4, false, {"fx_race", "fx_survival", "fx_race"}, 1, "Peringkat 4", false, "Ronde Berikut"},
      {1, false, {"fx_race", "fx_survival", "fx_race"}, 2, "JUARA 1!", true, "Main Lagi"},
  };
  for (const auto& c : cases) {
    ArenaRig rig("hud_result", MAPS, c.autopilot ? std::vector<std::string>{"--arena-autopilot"} : std::vector<std::string>{});
    ArenaData::new_session(c.playlist);
    ArenaData::session().round = c.round;
    rig.go("arena_match", {{"arena", ArenaData::current_arena_id()}});
    ArenaMatchHud* hud = rig.hud();
    ASSERT_NE(hud, nullptr);
    // The runners are passed in list order as the placements; the title depends only on the place
    // given beside them.
    auto placements = rig.match()->runners;
    hud->show_result(placements, c.place);
    EXPECT_EQ(hud->panel(), "result");
    const auto texts = ArenaRig::texts(hud->panel_card());
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), c.title) << c.place;
    const std::string trophy = "+" + std::to_string(ArenaData::cfg().trophies_for_place(c.place)) + " trofi arena";
    EXPECT_EQ(ArenaRig::has_text(hud->panel_card(), trophy), c.trophies) << c.place;
    EXPECT_NE(hud->panel_card()->find_as<engine::Control>(std::string("Button_") + c.first_button), nullptr) << c.place;
    EXPECT_NE(hud->panel_card()->find_as<engine::Control>("Button_Pilih Arena"), nullptr);
    const bool tour = c.playlist.size() > 1;
    EXPECT_EQ(hud->panel_card()->find_as<engine::Control>("Points") != nullptr, tour);
    // The champion appears only after a tournament's last round: with three maps, round 2 gives 2
    // + 1 >= 3. A single match shows neither points nor champion.
    EXPECT_EQ(hud->panel_card()->find_as<engine::Control>("Champion") != nullptr,
              tour && c.round + 1 >= static_cast<int>(c.playlist.size()));
    EXPECT_FALSE(hud->pads()[0].visible);
  }
}

TEST(ArenaHud, NextRoundReplayFromRoundTwoAndLeave) {
  ArenaRig rig("hud_nav", MAPS, {});
  rig.stub({"arena_select"});
  ArenaData::new_session({"fx_race", "fx_survival", "fx_race"});
  rig.go("arena_match", {{"arena", "fx_race"}});
  // A marker value: moving to the next round must keep it, and a replay must clear it.
  ArenaData::session().points["you"] = 9;
  rig.hud()->next_round();
  rig.wait_idle();
  EXPECT_EQ(ArenaData::session().round, 1);
  EXPECT_EQ(rig.match()->arena_id, "fx_survival");
  EXPECT_EQ(ArenaData::session().points["you"], 9);
  // Replay from the pause panel in round 2: the tournament starts again with no points.
  rig.tree.set_time_scale(3.0);
  rig.hud()->show_pause(true);
  ASSERT_NE(rig.hud()->panel_card()->find_as<engine::Control>("Button_Ulangi"), nullptr);
  rig.hud()->replay();
  // Checked before waiting: the game speed must be back to normal as soon as replay is called, not
  // once the new match has opened.
  EXPECT_EQ(rig.tree.time_scale(), 1.0);
  rig.wait_idle();
  EXPECT_EQ(ArenaData::session().round, 0);
  EXPECT_TRUE(ArenaData::session().points.empty());
  EXPECT_EQ(rig.match()->arena_id, "fx_race");
  rig.tree.set_time_scale(3.0);
  rig.hud()->leave();
  EXPECT_EQ(rig.tree.time_scale(), 1.0);
  rig.wait_idle();
  EXPECT_EQ(rig.router().current_name(), "arena_select");
}

// Being eliminated swaps the pads for the spectator bar at once, without a frame in between.
// Pausing still works for a spectator, and resuming leaves no panel open.
TEST(ArenaHud, SpectatorBarAndPause) {
  ArenaRig rig("hud_spectate", MAPS, {});
  ArenaData::new_session({"fx_survival"});
  rig.go("arena_match", {{"arena", "fx_survival"}});
  rig.start_match();
  ArenaMatchHud* hud = rig.hud();
  rig.match()->player->eliminate("x");
  ASSERT_NE(hud->spectator_bar(), nullptr);
  EXPECT_TRUE(ArenaRig::has_text(hud->spectator_bar(), "Kamu tereliminasi — menonton"));
  EXPECT_FALSE(hud->pads()[0].visible);
  rig.match()->set_paused(true);
  EXPECT_EQ(hud->panel(), "pause");
  EXPECT_TRUE(ArenaRig::has_text(hud->panel_card(), "Jeda"));
  rig.match()->set_paused(false);
  EXPECT_EQ(hud->panel(), "");
}

TEST(ArenaHudRender, ResultPanelAndPadsWithACooldown) {
  ArenaRig rig("hud_png", MAPS, {}, true, {1280, 720});
  if (!rig.device) GTEST_SKIP() << "no GL context";
  ArenaData::new_session({"fx_race"});
  rig.go("arena_match", {{"arena", "fx_race"}});
  rig.start_match();
  ArenaManager* m = rig.match();
  ArenaMatchHud* hud = rig.hud();
  // Starts the kick's cooldown, whose drawing is looked for below; the ability must be ready,
  // hence the started match.
  ASSERT_TRUE(m->player->abilities.use("kick"));
  // Writes the held control directly, as if finger 0 rested on the right pad, so that the pad is
  // drawn pressed.
  m->touches[0] = "right";
  rig.frames(0.2);
  ASSERT_TRUE(rig.shot("arena_hud_pads"));
  const Rect2 kick = hud->pads()[3].rect;
  // The cooldown's dark disc and white arc over the kick pad; the held pad's glow.
  EXPECT_TRUE(rig.has_color(Rect2(kick.center() + Vec2(-4, -0.46 * kick.size.x - 4), Vec2(8, 8)), engine::Color(1, 1, 1), 0.1));
  EXPECT_LT(rig.at(kick.center().x + 0.2 * kick.size.x, kick.center().y).r, 0.75);
  // The result: podium blocks gold (first, middle), silver (second, left).
  std::vector<ArenaRunner*> two(m->runners.begin(), m->runners.begin() + 2);
  m->finish_match();
  // Replaces the panel opened by finish_match with one for two runners, so the third podium place
  // stays empty.
  hud->show_result(two, 1);
  rig.frames(0.5);
  ASSERT_TRUE(rig.shot("arena_hud_result"));
  auto* podium = hud->panel_card()->find_as<engine::Control>("Podium");
  ASSERT_NE(podium, nullptr);
  const Rect2 pr = podium->global_rect();
  // The podium is split into thirds, and each sample box is centred on one: 1/2 of the width for
  // first place, 1/6 for second and 5/6 for third, 40 to 20 px above the bottom.
  EXPECT_TRUE(rig.has_color(Rect2(pr.position + Vec2(pr.size.x / 2 - 20, pr.size.y - 40), Vec2(40, 20)),
                            engine::Color::hex("ffd23f"), 0.08));
  EXPECT_TRUE(rig.has_color(Rect2(pr.position + Vec2(pr.size.x / 6 - 20, pr.size.y - 40), Vec2(40, 20)),
                            engine::Color::hex("c0c7d1"), 0.08));
  // With only two runners placed, the colour of third place must not appear.
  EXPECT_FALSE(rig.has_color(Rect2(pr.position + Vec2(5 * pr.size.x / 6 - 20, pr.size.y - 40), Vec2(40, 20)),
                             engine::Color::hex("d9a066"), 0.05));
  // "KAMU" over the first block: its letters are centred 92 px above the block's top, clear of
  // the line above.
  const double block_top = pr.position.y + pr.size.y - 150;
  // The start values lie outside the picture: if no dark pixel is found, ink_bottom stays -1 and
  // the check after the loop stops the test.
  int ink_top = 1 << 20, ink_bottom = -1;
  // Scans the rows around the expected centre, within the middle third less 14 px at each side,
  // which keeps the neighbouring blocks out.
  for (int y = static_cast<int>(block_top - 92 - 22); y <= static_cast<int>(block_top - 92 + 20); ++y)
    for (int x = static_cast<int>(pr.position.x + pr.size.x / 3 + 14);
         x < static_cast<int>(pr.position.x + 2 * pr.size.x / 3 - 14); ++x) {
      const engine::Color p = rig.at(x, y);
      // Counts a pixel as ink when its three channels add up to less than 1 out of 3.
      if (p.r + p.g + p.b < 1.0) {
        ink_top = std::min(ink_top, y);
        ink_bottom = std::max(ink_bottom, y);
      }
    }
  ASSERT_GE(ink_bottom, 0) << "the name is drawn";
  EXPECT_NEAR((ink_top + ink_bottom) / 2.0, block_top - 92, 4) << ink_top << ".." << ink_bottom;
}

TEST(ArenaHudRender, PauseButtonOpensThePausePanel) {
  ArenaRig rig("hud_pause_png", MAPS, {}, true, {1280, 720});
  if (!rig.device) GTEST_SKIP() << "no GL context";
  ArenaData::new_session({"fx_race"});
  rig.go("arena_match", {{"arena", "fx_race"}});
  rig.start_match();
  rig.frames(0.3);
  ASSERT_TRUE(rig.shot("arena_hud_pause_before"));
  // Taken before the tap as the reference for the dimming; the point lies near the bottom edge,
  // clear of the card.
  const engine::Color world = rig.at(640, 690);
  auto* pause = rig.hud()->root()->find_as<engine::Control>("PauseButton");
  ASSERT_NE(pause, nullptr);
  rig.tap(pause);
  rig.frames(0.5);
  ASSERT_TRUE(rig.shot("arena_hud_pause"));
  ASSERT_EQ(rig.hud()->panel(), "pause");
  EXPECT_TRUE(rig.match()->paused);
  EXPECT_TRUE(ArenaRig::has_text(rig.hud()->panel_card(), "Jeda"));
  // The world dims under the panel and the card's cream fills the middle.
  const engine::Color dim = rig.at(640, 690);
  EXPECT_LT(dim.r + dim.g + dim.b, (world.r + world.g + world.b) * 0.8);
  const engine::Color mid = rig.at(640, 300);
  EXPECT_GT(mid.r, 0.85);
  EXPECT_GT(mid.g, 0.8);
  for (const char* name : {"Button_Lanjut", "Button_Ulangi", "Button_Keluar"}) {
    auto* b = rig.hud()->panel_card()->find_as<engine::Control>(name);
    ASSERT_NE(b, nullptr) << name;
    const Rect2 card = rig.hud()->panel_card()->global_rect();
    // A button is inside the card when cutting it by the card leaves it unchanged.
    EXPECT_EQ(card.intersection(b->global_rect()), b->global_rect()) << name;
  }
}

}  // namespace
}  // namespace tumblo::arena

namespace tumblo::arena {
namespace {

// From the selection screen a three-round tournament under autopilot plays to its result.
TEST(ArenaTournament, ThreeRoundsFromTheSelectionScreenToTheChampion) {
  ArenaRig rig("tournament", "", {"--arena-autopilot"});
  rig.go("arena_select");
  ASSERT_NE(rig.select(), nullptr);
  rig.select()->tournament();
  rig.wait_idle();
  // A copy, so that the rounds are compared with the playlist as it was drawn up at the start.
  const auto playlist = ArenaData::session().playlist;
  ASSERT_EQ(playlist.size(), 3u);
  for (int round = 0; round < 3; ++round) {
    ASSERT_NE(rig.match(), nullptr) << round;
    EXPECT_EQ(rig.match()->arena_id, playlist[static_cast<size_t>(round)]);
    EXPECT_TRUE(rig.match()->autopilot);
    rig.start_match();
    rig.frames(2.0);
    // Ends the round after two seconds of play instead of waiting for the autopilot to finish it.
    rig.match()->finish_match();
    rig.frames(0.2);
    ArenaMatchHud* hud = rig.hud();
    ASSERT_EQ(hud->panel(), "result") << round;
    EXPECT_TRUE(hud->pads()[0].visible == false);
    if (round < 2) {
      EXPECT_NE(hud->panel_card()->find_as<engine::Control>("Button_Ronde Berikut"), nullptr);
      EXPECT_EQ(hud->panel_card()->find_as<engine::Control>("Champion"), nullptr);
      hud->next_round();
      rig.wait_idle();
    } else {
      EXPECT_NE(hud->panel_card()->find_as<engine::Control>("Button_Main Lagi"), nullptr);
      ASSERT_NE(hud->panel_card()->find_as<engine::Control>("Champion"), nullptr);
      const auto st = ArenaData::standings();
      // The human's entry has the id "you" and is shown as KAMU!; other ids are turned into names
      // through the roster.
      const std::string who = st.front() == "you" ? "KAMU!" : ArenaData::roster_entry(st.front()).name;
      EXPECT_TRUE(ArenaRig::has_text(hud->panel_card(), "Juara turnamen: " + who));
    }
  }
  EXPECT_FALSE(std::filesystem::exists(rig.save)) << "autopilot saves nothing";
  rig.hud()->leave();
  rig.wait_idle();
  EXPECT_EQ(rig.router().current_name(), "arena_select");
}

}  // namespace
}  // namespace tumblo::arena

namespace tumblo::arena {
namespace {

// Without the control pictures every pad is a plain disc with its drawn icon; nothing crashes.
TEST(ArenaHudLayout, MissingControlPicturesDrawPlainDiscs) {
  const char* old = std::getenv("TUMBLO_ASSET_DIR");
  // Copied before setenv, which may invalidate the pointer from getenv. Afterwards old serves only
  // to tell whether the variable was set.
  const std::string keep = old ? old : "";
  const std::string empty = std::string(TUMBLO_TEST_OUTPUT_DIR) + "/arena_ui/no_assets";
  std::filesystem::create_directories(empty);
  setenv("TUMBLO_ASSET_DIR", empty.c_str(), 1);
  // Forgets pictures loaded by earlier tests; otherwise they would still be drawn and the empty
  // folder would go unnoticed.
  ArenaArt::clear();
  ArenaMatchHud hud;
  hud.layout();
  hud.queue_redraw();
  // Asking for the draw list performs the drawing, and that is when missing pictures are counted,
  // so this must come before the count is read.
  const size_t vertices = hud.draw_list().vertices().size();
  EXPECT_EQ(hud.missing_pictures(), 6);
  EXPECT_GT(vertices, 6u * 40u);  // a disc, a ring and an icon per pad
  // The checks above do not stop the test when they fail, so the variable is put back even then
  // and later tests find their pictures.
  if (old)
    setenv("TUMBLO_ASSET_DIR", keep.c_str(), 1);
  else
    unsetenv("TUMBLO_ASSET_DIR");
  // Drops what was remembered from the empty folder, so that the next drawing looks the pictures
  // up again.
  ArenaArt::clear();
  hud.queue_redraw();
  (void)hud.draw_list();
  // The number stays at 6 because the second drawing adds no miss to the six from the first.
  EXPECT_EQ(hud.missing_pictures(), 6) << "with the pictures back no pad misses one";
}

}  // namespace
}  // namespace tumblo::arena
