// The campaign map: entry parameters, the overview's cards, arrows and scrubber, the world view's
// selection, detail panel and play button, and the level preview's drawing.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input_event.hpp"
#include "engine/io/files.hpp"
#include "src/campaign_run/level_preview.hpp"
#include "src/campaign_run/world_scrubber.hpp"
#include "src/input/gesture_router.hpp"
#include "src/input/swipe_scroll.hpp"
#include "src/ui/components/top_bar.hpp"
#include "src/ui/design_tokens.hpp"
#include "tests/src/campaign_run/campaign_run_fixture.hpp"

namespace tumblo::test {
namespace {

using engine::Json;
using engine::Vec2;

// Every label text below `n`.
std::vector<std::string> texts(engine::Node* n) {
  std::vector<std::string> out;
  CampaignShell::collect(n, out);
  return out;
}

// Compares whole label texts; a label that merely contains `t` does not count.
bool has_text(engine::Node* n, const std::string& t) {
  auto all = texts(n);
  return std::find(all.begin(), all.end(), t) != all.end();
}

// A shell that lays the screens out before every frame, as a drawn frame would.
struct MapShell : CampaignShell {
  // Four laid-out frames let the screen build and size itself before a test reads it. The result
  // comes from map(), so tests check it before use where the route itself is in question.
  CampaignMapScreen* open(Json params = Json::object()) {
    show("campaign_map", std::move(params));
    frames(4);
    return map();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      // Layout comes first so that the frame works with current sizes. The extra pass after the
      // loop covers whatever the last frame added or moved, which tests measure straight away.
      gui->update_layout();
      run(1.0 / 60);
    }
    gui->update_layout();
  }
};

TEST(CampaignMap, NewPlayerSeesTheOverviewOnWorldOne) {
  MapShell s;
  CampaignMapScreen* m = s.open();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->overview);
  // `world_no` counts from 1 while focus() and the card list count from 0, so world 1 is focus 0.
  EXPECT_EQ(m->world_no, 1);
  EXPECT_EQ(m->focus(), 0);
  EXPECT_EQ(m->indicator()->text(), "World 01 / 30");
  EXPECT_TRUE(m->left_arrow()->disabled());
  EXPECT_FALSE(m->right_arrow()->disabled());
  ASSERT_EQ(m->world_cards().size(), 30u);
  EXPECT_EQ(m->top_bar()->subtitle, "0 / 300 level selesai   •   0 / 900 bintang");
  engine::Button* w2 = m->world_cards()[1];
  EXPECT_TRUE(has_text(w2, "Terkunci"));
  EXPECT_TRUE(has_text(w2, "Selesaikan World 01 untuk membuka"));
  EXPECT_TRUE(has_text(w2, "PRATINJAU"));
  EXPECT_TRUE(has_text(m->world_cards()[0], "LIHAT LEVEL"));
  EXPECT_TRUE(has_text(m->world_cards()[0], "Moonlit Ruins"));
  // Only the focused card and its two neighbours on each side hold art; only it runs live fx.
  int art = 0, fx = 0;
  for (engine::Button* card : m->world_cards()) {
    art += card->find("Art") ? 1 : 0;
    fx += card->find("Fx") ? 1 : 0;
  }
  // The first card has no neighbours on its left, so the window of two to each side holds 1 + 2 =
  // 3 cards.
  EXPECT_EQ(art, 3);
  EXPECT_EQ(fx, 1);
  EXPECT_FALSE(m->handle_back());  // the overview lets the router go back
}

TEST(CampaignMap, AFinishedWorldTurnsGoldAndTheActiveWorldMovesOn) {
  MapShell s;
  // Ten levels are exactly world 1. Each counts three stars when no number is given, hence the 30
  // / 30 below.
  clear_levels(s.campaign(), 10);
  CampaignMapScreen* m = s.open();
  EXPECT_EQ(m->world_no, 2);
  EXPECT_EQ(m->focus(), 1);
  EXPECT_EQ(m->scrubber()->colors[0], DS::c(DS::REWARD));
  EXPECT_NE(m->scrubber()->colors[1], DS::c(DS::REWARD));
  EXPECT_TRUE(has_text(m->world_cards()[0], "10 / 10 level selesai"));
  EXPECT_TRUE(has_text(m->world_cards()[0], "30 / 30"));
  // Focus far away: the art window follows.
  m->go_to(29, false);
  // The cards' art is checked only after some frames have passed since the focus moved.
  s.frames(3);
  EXPECT_EQ(m->indicator()->text(), "World 30 / 30");
  EXPECT_TRUE(m->right_arrow()->disabled());
  // Art is also taken away: card 0 had it when the map opened and is now far outside the window.
  EXPECT_EQ(m->world_cards()[0]->find("Art"), nullptr);
  EXPECT_NE(m->world_cards()[29]->find("Fx"), nullptr);
}

TEST(CampaignMap, LockedWorldOpensAsAPreview) {
  MapShell s;
  CampaignMapScreen* m = s.open(Json{{"world", 3}});
  ASSERT_FALSE(m->overview);
  // With nothing cleared in world 3 the selection falls on its first level, (3 − 1) × 10 + 1 = 21.
  EXPECT_EQ(m->selected, 21);
  ASSERT_EQ(m->level_cards().size(), 10u);
  for (engine::Button* card : m->level_cards()) {
    auto* p = dynamic_cast<LevelPreview*>(card->find("LevelPreview"));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->locked);
  }
  // rfind with position 0 tests for a prefix, so the level's own hint may follow the lock notice.
  EXPECT_EQ(
      m->hint_label()->text().rfind("Terkunci — selesaikan level sebelumnya untuk membuka. ", 0),
      0u);
  EXPECT_TRUE(has_text(m->play_button(), "TERKUNCI"));
  EXPECT_TRUE(m->play_button()->disabled());
  // Calls start() directly, past the disabled button, to show that the refusal does not rest on
  // the button alone.
  m->start();  // refused
  s.settle();
  EXPECT_EQ(s.router().current_name(), "campaign_map");
  // Selecting a locked level still moves the selection.
  m->select_level(23);
  EXPECT_EQ(m->selected, 23);
}

TEST(CampaignMap, EntrySelectionTable) {
  struct Case {
    int cleared;
    Json params;
    bool overview;
    int world;
    int selected;
  };
  // A `selected` of 0 leaves the choice to the map. World 4 holds levels 31–40: with 36 cleared
  // the next one is 37, and with 51 cleared nothing is left to play, so its last level, 40, is
  // taken. World 99 is brought down to 30, whose first level is 291. In the overview no level is
  // selected, which reads as 0.
  const Case cases[] = {
      {36, Json{{"world", 4}, {"selected", 0}}, false, 4, 37},
      {51, Json{{"world", 4}, {"selected", 0}}, false, 4, 40},
      {0, Json{{"world", 1}, {"selected", 57}}, false, 1, 1},  // another world's level
      {0, Json{{"world", 99}}, false, 30, 291},
      {5, Json{{"world", 2}, {"overview", true}}, true, 2, 0},
      {5, Json{{"focus", 7}}, true, 7, 0},
      {12, Json::object(), true, 2, 0},
  };
  for (const Case& c : cases) {
    MapShell s;
    if (c.cleared) clear_levels(s.campaign(), c.cleared);
    CampaignMapScreen* m = s.open(c.params);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->overview, c.overview) << c.params.dump();
    EXPECT_EQ(m->world_no, c.world) << c.params.dump();
    EXPECT_EQ(m->selected, c.selected) << c.params.dump();
  }
}

TEST(CampaignMap, WorldViewDetailPlayAndBack) {
  MapShell s;
  // Three levels at two stars each give the 6 of 30 in the subtitle.
  clear_levels(s.campaign(), 3, 2);
  CampaignMapScreen* m = s.open(Json{{"world", 1}, {"selected", 2}});
  EXPECT_EQ(m->selected, 2);
  EXPECT_EQ(m->top_bar()->subtitle.rfind("3 / 10 level   •   6 / 30 bintang   •   ", 0), 0u);
  EXPECT_TRUE(has_text(m->play_button(), "MAIN"));
  EXPECT_FALSE(m->play_button()->disabled());
  EXPECT_TRUE(has_text(m->level_cards()[0], "20.0 d") || has_text(m->level_cards()[0], "21.0 d"));
  EXPECT_TRUE(has_text(m->level_cards()[0], "Level 1"));
  // The strip keeps its scroll position when the selection changes.
  m->scroller()->set_scroll(120, false);
  // The scroll was set to 120 beforehand, so rebuilding the strip from its start on selection
  // would show up as a different offset.
  m->select_level(3);
  EXPECT_EQ(m->selected, 3);
  EXPECT_DOUBLE_EQ(m->scroller()->offset(), 120);
  // World arrows: world 1 has no left neighbour.
  EXPECT_TRUE(m->left_arrow()->disabled());
  m->switch_world(1);
  EXPECT_EQ(m->world_no, 2);
  // Levels 1 to 3 are cleared, so world 2 is still untouched and its first level, 11, is selected.
  EXPECT_EQ(m->selected, 11);
  m->switch_world(-1);
  // "MAIN" remembers the map's place, then opens the run.
  m->select_level(4);
  // Level 4 is the first uncleared one after three finished levels, so this start is accepted.
  m->start();
  s.settle();
  EXPECT_EQ(s.router().current_name(), "campaign_race");
  EXPECT_EQ(s.router().current_params()["number"], 4);
  ASSERT_FALSE(s.router().stack().empty());
  // The entry below the run must carry the level chosen last, 4, and not the 2 the map was opened
  // with; going back restores the map from these parameters.
  EXPECT_EQ(s.router().stack().back().name, "campaign_map");
  EXPECT_EQ(s.router().stack().back().params, (Json{{"world", 1}, {"selected", 4}}));
}

TEST(CampaignMap, CharacterButtonComesBackToTheSameLevel) {
  MapShell s;
  clear_levels(s.campaign(), 3);
  CampaignMapScreen* m = s.open(Json{{"world", 1}, {"selected", 3}});
  m->go_collection();
  s.settle();
  EXPECT_EQ(s.router().current_name(), "collection");
  s.router().back();
  s.settle();
  // Fetched again after the round trip, because the earlier pointer may belong to a screen that no
  // longer exists.
  m = s.map();
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->overview);
  EXPECT_EQ(m->selected, 3);
}

TEST(CampaignMap, LastWorldArrowsAreDisabled) {
  MapShell s;
  CampaignMapScreen* m = s.open(Json{{"world", 30}});
  EXPECT_TRUE(m->right_arrow()->disabled());
  EXPECT_FALSE(m->left_arrow()->disabled());
  // True means the screen used the back action itself: it returns to its overview, and the router
  // stays where it is. The world in focus is kept.
  EXPECT_TRUE(m->handle_back());
  EXPECT_TRUE(m->overview);
  EXPECT_EQ(m->world_no, 30);
  s.steps(4);
  EXPECT_TRUE(m->right_arrow()->disabled());
}

TEST(CampaignMap, ScrubberPicksTheWorldUnderThePointer) {
  MapShell s;
  clear_levels(s.campaign(), 40);
  CampaignMapScreen* m = s.open();
  WorldScrubber* sc = m->scrubber();
  const double w = sc->size().x;
  // The pointer positions below are fractions of this width, so an unsized scrubber would make
  // them all zero.
  ASSERT_GT(w, 0);
  std::vector<int> jumps;
  sc->jump.connect(sc, [&jumps](int i) { jumps.push_back(i); });
  engine::MouseButtonEvent press;
  press.button = engine::MouseButton::Left;
  press.pressed = true;
  // The bar is split into 30 equal parts, so 10.5 / 30 of the width is the middle of index 10,
  // which is world 11.
  press.position = Vec2(w * 10.5 / 30, 20);
  sc->gui_input(engine::InputEvent(press));
  engine::MouseMotionEvent drag;
  drag.button_mask = engine::mouse_button_bit(engine::MouseButton::Left);
  drag.position = Vec2(w * 10.9 / 30, 20);  // same world: no jump
  sc->gui_input(engine::InputEvent(drag));
  drag.position = Vec2(w * 12.2 / 30, 20);
  sc->gui_input(engine::InputEvent(drag));
  // Motion without the left button must be ignored even when it follows a drag.
  drag.button_mask = 0;
  drag.position = Vec2(w * 20.2 / 30, 20);  // no button held: nothing
  sc->gui_input(engine::InputEvent(drag));
  // The exact list also proves that the movement inside index 10 and the one without a button sent
  // nothing.
  EXPECT_EQ(jumps, (std::vector<int>{10, 12}));
  EXPECT_EQ(m->focus(), 12);
  // Positions beyond either end are held to the first and last world instead of giving an index
  // outside the list.
  EXPECT_EQ(sc->index_at(-50), 0);
  EXPECT_EQ(sc->index_at(w + 50), 29);
  EXPECT_TRUE(sc->in_group(GestureRouter::EXCLUDE_GROUP));
}

// --- the level preview ---

struct PreviewCase {
  const char* name;
  Json level;
  bool locked;
  int discs;  // antialiased circles drawn
};

// Counts circle commands only, so slabs and the veil do not affect the number.
int circles(const engine::DrawList& list) {
  int n = 0;
  for (const auto& c : list.commands()) n += c.op == engine::DrawOp::Circle ? 1 : 0;
  return n;
}

TEST(LevelPreview, CommandListsByLevel) {
  CampaignShell s;
  const Json fixture = campaign_fixture("fixture_level.json");
  Json no_platforms = fixture;
  // Hazards and coins stay in this copy, yet 0 discs are expected: without platforms the preview
  // draws none of them.
  no_platforms["platforms"] = Json::array();
  // Fixture: 2 of 5 hazards inside the list + 1 (index 6) = 3, 10 coins, 1 trap, spawn = 14.
  const PreviewCase cases[] = {
      {"empty", Json::object(), true, 0},
      {"no platforms", no_platforms, true, 0},
      {"fixture", fixture, false, 3 + 10 + 1 + 1},
  };
  for (const PreviewCase& c : cases) {
    auto p = std::make_unique<LevelPreview>();
    // The GUI takes ownership and the raw pointer is just for use here; free_now() at the end of
    // the round removes the preview before the next one is added.
    LevelPreview* pv = s.gui->add_child(std::move(p));
    pv->set_size(Vec2(300, 120));
    pv->set_level(c.level, 1, c.locked);
    const engine::DrawList& list = pv->draw_list();
    EXPECT_EQ(circles(list), c.discs) << c.name;
    // No veil over an empty level even when locked.
    bool veil = false;
    // The veil is recognised by its exact colour, so changing that colour in the preview means
    // changing it here as well.
    for (const auto& cmd : list.commands())
      veil = veil ||
             (cmd.op == engine::DrawOp::Rect && cmd.color == engine::Color(0.2, 0.16, 0.26, 0.45));
    EXPECT_EQ(veil, c.locked && std::string(c.name) == "fixture") << c.name;
    pv->free_now();
  }
}

TEST(LevelPreview, FitScalesAndSlices) {
  // Without a track length the level counts as 100 units; a flat level is never stretched
  // beyond ten times the horizontal scale.
  const Json flat =
      Json{{"platforms", Json::array({Json{{"center_x", 5}, {"width", 10}, {"height", 0}}})}};
  CampaignShell s;
  LevelPreview* pv = s.gui->add_child(std::make_unique<LevelPreview>());
  // A width of 220 less a margin of 10 on both sides leaves 200 pixels for 100 units, or 2 pixels
  // per unit.
  pv->set_size(Vec2(220, 400));
  pv->set_level(flat, 2, false);
  const engine::DrawList& list = pv->draw_list();
  // The slab: 10 units at (220 − 20) / 100 px each.
  bool slab = false;
  // The platform runs from 5 − 10 / 2 = 0 to 10 units, so its rectangle starts at the margin, x =
  // 10, and is 20 pixels wide.
  for (const auto& cmd : list.commands())
    if (cmd.op == engine::DrawOp::Rect && std::abs(cmd.rect.size.x - 20.0) < 1e-6 &&
        cmd.rect.position.x == 10)
      slab = true;
  EXPECT_TRUE(slab);
  // Panorama slices: left end, right end, clamped, and a narrow picture's centred band.
  struct Case {
    Vec2 tex, view;
    double pos;
    engine::Rect2 want;
  };
  // A square view takes a 720 × 720 piece of the picture, leaving 1280 − 720 = 560 to travel:
  // position 0 starts at 0 and position 1 at 560. Positions 7 and −3 are held to those two ends.
  const Case cases[] = {
      {{1280, 720}, {300, 120}, 0, engine::Rect2(0, 0, 1800, 720)},
      {{1280, 720}, {200, 200}, 0, engine::Rect2(0, 0, 720, 720)},
      {{1280, 720}, {200, 200}, 1, engine::Rect2(560, 0, 720, 720)},
      {{1280, 720}, {200, 200}, 7, engine::Rect2(560, 0, 720, 720)},
      {{1280, 720}, {200, 200}, -3, engine::Rect2(0, 0, 720, 720)},
  };
  for (const Case& c : cases) {
    engine::Rect2 got = LevelPreview::slice(c.tex, c.view, c.pos);
    // The 300 × 120 view would need 720 × 300 / 120 = 1800 pixels of width, more than the picture
    // has. It gets the full 1280 and a height of 1280 × 120 / 300 = 512, starting at (720 − 512) /
    // 2 = 104. The rectangle in that row of the table serves only to select this branch.
    if (c.want.size.x > c.tex.x) {
      // Wider than the picture: its full width and a centred band of its height.
      EXPECT_DOUBLE_EQ(got.size.x, c.tex.x);
      EXPECT_DOUBLE_EQ(got.size.y, c.tex.x * c.view.y / c.view.x);
      EXPECT_DOUBLE_EQ(got.position.y, (c.tex.y - got.size.y) / 2);
    } else {
      EXPECT_EQ(got, c.want) << c.pos;
    }
  }
}

}  // namespace
}  // namespace tumblo::test
