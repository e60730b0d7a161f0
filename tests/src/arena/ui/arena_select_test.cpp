/*
 * Drives the arena selection screen through a test rig that boots the program, opens screens, taps
 * nodes and advances time by frames. The tests cover focus, card width, starting a match or
 * tournament, the progress chips, an empty arena list and the rendered card pictures. A started
 * match is seen through a stub for "arena_match", which records the visit and its parameters.
 * ArenaData and the preview cache are static and outlive a rig, so tests set or clear what they
 * depend on before opening the screen.
 */
#include "src/arena/ui/arena_select_screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "engine/render/texture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/simple_controls.hpp"
#include "src/input/swipe_scroll.hpp"
#include "tests/src/arena/ui/arena_ui_rig.hpp"

namespace tumblo::arena {
namespace {

using test::ArenaRig;

// Counts the live picture views left anywhere in the tree.
int preview_nodes(const engine::Node* n) {
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test. The result adds 1 or 0 to the counts of all subtrees.
  int c = n->name().rfind("Preview_", 0) == 0;
  for (const auto& k : n->children()) c += preview_nodes(k.get());
  return c;
}

TEST(ArenaSelect, IndicatorArrowsAndFocusParameter) {
  ArenaRig rig("select_focus", "");
  rig.go("arena_select");
  ArenaSelectScreen* s = rig.select();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->cards().size(), 6u);
  EXPECT_EQ(s->indicator_text(), "Arena 1 / 6");
  EXPECT_EQ(s->difficulty(), "normal");
  // Focus counts from zero while the indicator counts from one, so index 5 reads "Arena 6 / 6".
  s->go_to(5);
  rig.frames(1.0);
  EXPECT_EQ(s->indicator_text(), "Arena 6 / 6");
  // Focus does not wrap: the right arrow on the last card leaves it at 5, and the left arrow then
  // gives 4.
  rig.tap(rig.find("ArrowRight"));
  rig.frames(0.5);
  EXPECT_EQ(s->focus(), 5);
  rig.tap(rig.find("ArrowLeft"));
  rig.frames(1.0);
  EXPECT_EQ(s->focus(), 4);

  struct Case {
    engine::Json focus;
    int want;
  };
  // Whole numbers are clamped to the six cards, so 99 becomes 5 and -4 becomes 0. Other JSON types
  // are not converted: the string "2" and the fraction 1.5 both fall back to card 0.
  const Case cases[] = {{3, 3}, {99, 5}, {-4, 0}, {"2", 0}, {1.5, 0}};
  for (const auto& c : cases) {
    rig.go("arena_select", {{"focus", c.focus}});
    rig.frames(0.5);
    ASSERT_NE(rig.select(), nullptr);
    EXPECT_EQ(rig.select()->focus(), c.want) << c.focus.dump();
  }
}

TEST(ArenaSelect, CardWidthFollowsTheCarouselDownToItsWholeWidth) {
  // 1600 wide: 0.56 of the carousel within 560..880; held upright at the largest interface
  // scale (600 units) the carousel is narrower than 560 and each card takes all of it.
  struct Case {
    engine::Vec2 window;
    double scale;
  };
  for (const Case c : {Case{{1600, 720}, 1.0}, Case{{720, 1280}, 1.2}}) {
    ArenaRig rig("select_width", "", {}, false, c.window);
    // The scale is set, and frames are run, before the screen opens, so the cards are laid out
    // under it from the start.
    rig.gui->set_ui_scale(c.scale);
    rig.frames(0.3);
    rig.go("arena_select");
    rig.frames(0.5);
    ArenaSelectScreen* s = rig.select();
    ASSERT_NE(s, nullptr);
    auto* carousel = dynamic_cast<engine::Control*>(rig.find("Carousel"));
    ASSERT_NE(carousel, nullptr);
    const double w = carousel->size().x;
    // The outer min matters only when the carousel is narrower than the lower clamp. A width of
    // 1500 wants 840; a width of 540 gives 302, is raised to 560 and then cut back to 540.
    const double want = std::min(std::clamp(0.56 * w, 560.0, 880.0), w);
    EXPECT_LE(w, rig.gui->visible_size().x - 48 + 0.5) << "the carousel stays inside the margins";
    for (const auto& card : s->cards()) EXPECT_NEAR(card.button->size().x, want, 0.5);
    // Proves that the scaled case really reaches the narrow branch; at 560 or more the outer min
    // would go untested.
    if (c.scale > 1) {
      EXPECT_LT(w, 560);
    }
  }
}

TEST(ArenaSelect, SideCardThenFocusedCardStartsIt) {
  ArenaRig rig("select_tap", "");
  rig.stub({"arena_match"});
  rig.go("arena_select");
  ArenaSelectScreen* s = rig.select();
  // The same call means two things: on a side card it only moves the focus, and on the card
  // already in focus it starts the match. The empty visit list between the two taps tells them
  // apart.
  s->tap_card(1);
  rig.frames(1.0);
  EXPECT_EQ(s->focus(), 1);
  EXPECT_TRUE(rig.stub_visits.empty());
  s->tap_card(1);
  rig.wait_idle();
  ASSERT_EQ(rig.stub_visits.size(), 1u);
  EXPECT_EQ(engine::str_of(rig.stub_visits[0].second, "arena"), "magma_madness");
  EXPECT_EQ(ArenaData::session().playlist, std::vector<std::string>{"magma_madness"});
}

TEST(ArenaSelect, HardTournamentOfThreeDistinctArenas) {
  ArenaRig rig("select_tour", "");
  rig.stub({"arena_match"});
  rig.go("arena_select");
  auto* hard = rig.find<engine::Button>("Diff_hard");
  ASSERT_NE(hard, nullptr);
  rig.tap(hard);
  EXPECT_EQ(rig.select()->difficulty(), "hard");
  // The difficulty buttons exclude each other, so pressing one must release the other.
  EXPECT_TRUE(hard->is_pressed());
  EXPECT_FALSE(rig.find<engine::Button>("Diff_normal")->is_pressed());
  rig.tap(rig.find("Tournament"));
  rig.wait_idle();
  const auto& s = ArenaData::session();
  ASSERT_EQ(s.playlist.size(), 3u);
  // A set drops duplicates, so it keeps three entries only if all the ids differ. Which three are
  // drawn does not matter here.
  EXPECT_EQ(std::set<std::string>(s.playlist.begin(), s.playlist.end()).size(), 3u);
  EXPECT_EQ(s.difficulty, "hard");
  ASSERT_EQ(rig.stub_visits.size(), 1u);
  EXPECT_EQ(engine::str_of(rig.stub_visits[0].second, "arena"), s.playlist[0]);
}

TEST(ArenaSelect, BestPlaceChipsAndChipLabels) {
  ArenaRig rig("select_best", "arena_match/select.json");
  {
    // The file must be written after the rig is built, because building it deletes earlier
    // progress under this tag. The inner scope closes the stream, so the content is on disk before
    // the time stamp is taken.
    std::ofstream f(rig.save);
    // The place of fx_two is text instead of a number, so its card must show no best chip, while
    // fx_one shows "#1".
    f << R"({"version": 1, "trophies": 4, "wins": 1, "podiums": 2, "matches": 3,
             "best": {"fx_one": 1, "fx_two": "x"}})";
  }
  ArenaData::progress_file().set_path(rig.save);
  const auto before = std::filesystem::last_write_time(rig.save);
  rig.go("arena_select");
  ArenaSelectScreen* s = rig.select();
  ASSERT_EQ(s->cards().size(), 2u);
  ASSERT_NE(s->cards()[0].best_chip, nullptr);
  EXPECT_TRUE(ArenaRig::has_text(s->cards()[0].best_chip, "Terbaik: #1"));
  EXPECT_EQ(s->cards()[1].best_chip, nullptr);
  EXPECT_EQ(s->cards()[0].chip_texts, (std::vector<std::string>{"Dinding dorong", "teapot"}));
  EXPECT_TRUE(s->cards()[1].chip_texts.empty());
  EXPECT_TRUE(ArenaRig::has_text(s, "Trofi 4  •  Menang 1  •  Podium 2  •  Main 3"));
  EXPECT_EQ(obstacle_label("roller"), "Bola permen");
  // An obstacle kind without a label of its own is shown by its raw id, which is why "teapot" also
  // appears among the first card's chips.
  EXPECT_EQ(obstacle_label("teapot"), "teapot");
  EXPECT_EQ(std::filesystem::last_write_time(rig.save), before) << "the screen writes no progress";
}

TEST(ArenaSelect, NoArenasShowsAnEmptyCarousel) {
  ArenaRig rig("select_empty", "arena_match/select.json");
  rig.stub({"arena_match"});
  // Replaces the arenas the rig has just loaded, and must come before the screen opens. The focus
  // of 3 then points at a card that does not exist.
  ArenaData::set_arenas({});
  rig.go("arena_select", {{"focus", 3}});
  ArenaSelectScreen* s = rig.select();
  ASSERT_NE(s, nullptr);
  rig.frames(0.5);
  EXPECT_EQ(s->indicator_text(), "Arena 0 / 0");
  EXPECT_TRUE(ArenaRig::has_text(s, "Belum ada arena."));
  EXPECT_TRUE(ArenaRig::has_text(s, "Arena 0 / 0"));
  // Each of these would act on a card or arena if there were one. With none, they must neither
  // leave the screen nor open a match.
  rig.tap(rig.find("ArrowRight"));
  rig.tap(rig.find("ArrowLeft"));
  rig.tap(rig.find("Tournament"));
  s->tap_card(0);
  s->request_picture(0);
  rig.wait_idle();
  EXPECT_TRUE(rig.stub_visits.empty());
  EXPECT_EQ(rig.router().current_name(), "arena_select");
}

TEST(ArenaSelect, HeadlessRunKeepsThePlaceholders) {
  ArenaRig rig("select_headless", "");
  rig.go("arena_select");
  rig.frames(1.0);
  ArenaSelectScreen* s = rig.select();
  // The rig was built without its gpu switch, so no picture view may start and each card keeps a
  // null texture.
  EXPECT_EQ(s->live_views(), 0);
  for (const auto& c : s->cards()) EXPECT_EQ(c.picture->texture(), nullptr) << c.def.id;
}

TEST(ArenaSelectRender, LeavingMidRenderLeavesNoViewAndCachesNothing) {
  // The cache is shared by all tests in the process. A picture left by an earlier test would fill
  // a card at once, and no view would be live to interrupt.
  ArenaSelectScreen::preview_cache().clear();
  ArenaRig rig("select_leave", "", {}, true);
  if (!rig.device) GTEST_SKIP() << "no GL context";
  rig.go("arena_select");
  rig.shot("arena_select_first_frame");
  rig.frames(1.0 / 60);
  // Makes sure the screen is left while a picture is still being rendered; without a live view the
  // checks below would prove nothing.
  ASSERT_GT(rig.select()->live_views(), 0);
  rig.router().go("lobby");
  rig.wait_idle();
  rig.frames(0.2);
  // Counts from the root of the tree, so a view parented outside the screen is found too.
  EXPECT_EQ(preview_nodes(rig.tree.root()), 0);
  EXPECT_TRUE(ArenaSelectScreen::preview_cache().empty());
}

TEST(ArenaSelectRender, LivePicturesOfTheFocusedCardAndItsNeighbour) {
  ArenaSelectScreen::preview_cache().clear();
  ArenaRig rig("select_png", "", {}, true, {1600, 720});
  if (!rig.device) GTEST_SKIP() << "no GL context";
  rig.go("arena_select");
  // Pictures need drawn frames to finish, so each round takes a shot and then advances one frame.
  // After six rounds no view may be left.
  for (int i = 0; i < 6; ++i) {
    rig.shot("arena_select");
    rig.frames(1.0 / 60);
  }
  ArenaSelectScreen* s = rig.select();
  EXPECT_EQ(s->live_views(), 0);
  EXPECT_EQ(ArenaSelectScreen::preview_cache().size(), 2u);  // cards 0 and 1
  EXPECT_NE(s->cards()[0].picture->texture(), nullptr);
  EXPECT_NE(s->cards()[1].picture->texture(), nullptr);
  // Only the focused card and its neighbour get a picture; card 2 is two steps away and stays
  // empty.
  EXPECT_EQ(s->cards()[2].picture->texture(), nullptr);
  rig.frames(0.5);
  ASSERT_TRUE(rig.shot("arena_select"));
  // The focused card's picture is no longer the sky-blue placeholder in its middle.
  const engine::Rect2 card = s->cards()[0].button->global_rect();
  // Samples the horizontal centre, 30 percent of the way down the card. The three channel
  // differences are summed, so a clear change in one channel is enough.
  const engine::Color mid = rig.at(card.center().x, card.position.y + card.size.y * 0.3);
  const engine::Color sky = engine::Color::hex("8fc7e8");
  EXPECT_GT(std::abs(mid.r - sky.r) + std::abs(mid.g - sky.g) + std::abs(mid.b - sky.b), 0.05);
  // A second visit is free: the cache fills the cards at once.
  rig.router().go("lobby");
  rig.wait_idle();
  rig.go("arena_select");
  // No shot is taken after the return, so the texture can only come from the cache.
  EXPECT_NE(rig.select()->cards()[0].picture->texture(), nullptr);
  EXPECT_EQ(rig.select()->live_views(), 0);
}

}  // namespace
}  // namespace tumblo::arena
