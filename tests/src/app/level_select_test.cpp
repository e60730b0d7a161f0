// The classic world map and the briefing: parameters, medals and path, the empty-world case,
// the rows of the briefing, the way through the collection and back, and pictures.

#include <gtest/gtest.h>

#include <cmath>

#include "src/data/data_db.hpp"
#include "src/services/game_state.hpp"
#include "src/services/settings.hpp"
#include "src/ui/collection_screen.hpp"
#include "src/ui/components/top_bar.hpp"
#include "src/ui/prerace_screen.hpp"
#include "src/ui/world_map_screen.hpp"
#include "tests/src/app/screen_rig.hpp"

namespace {

using engine::Color;
using engine::Json;
using engine::Vec2;
using tumblo::PathLayer;
using tumblo::PreraceScreen;
using tumblo::WorldMapScreen;
using tumblo::test::ScreenRig;

// Sends the signals straight to the button, without a pointer. The flow test uses it beside r.tap,
// which takes a control to tap.
void click(engine::BaseButton* b) {
  ASSERT_NE(b, nullptr);
  b->button_down.emit();
  b->pressed.emit();
  b->button_up.emit();
}

// Collects the texts of the toasts now under the host; a child without a "Label" is left out.
std::vector<std::string> toasts(ScreenRig& r) {
  std::vector<std::string> out;
  for (const auto& c : r.host->toasts()->children())
    if (auto* l = c->find_as<engine::Label>("Label")) out.push_back(l->text());
  return out;
}

// Compares the whole text, so the level and world names inside a message are checked too.
bool toasted(ScreenRig& r, std::string_view text) {
  for (const std::string& t : toasts(r))
    if (t == text) return true;
  return false;
}

// Row body texts of the briefing, by title prefix.
std::string row_body(PreraceScreen* p, std::string_view title) {
  // The first row whose title begins with the given text wins. Children that lack a title or a
  // body are skipped.
  for (const auto& c : p->info()->children()) {
    auto* t = c->find_as<engine::Label>("Title");
    auto* b = c->find_as<engine::Label>("Body");
    if (t && b && t->text().rfind(title, 0) == 0) return b->text();
  }
  // A marker and not an empty string, so a test can tell a missing row from a row with an empty
  // body.
  return "<none>";
}

// Without parameters the map chooses its own world and level. Null comes back if the router ended
// on another screen.
WorldMapScreen* world_map(ScreenRig& r, Json params = Json::object()) {
  r.to_lobby();
  r.go("world_map", std::move(params));
  return dynamic_cast<WorldMapScreen*>(r.router().current());
}

PreraceScreen* prerace(ScreenRig& r, Json params) {
  r.to_lobby();
  r.go("prerace", std::move(params));
  return dynamic_cast<PreraceScreen*>(r.router().current());
}

TEST(LevelSelectTables, PathLayoutAndStones) {
  // Six nodes wind across the layer: first and last near the sides.
  const Vec2 size(1000, 400);
  // Node k of n stands at (k + 0.5) / n of the way, 1/12 for the first of six. That gives x = 1000
  // * 0.15 = 150 and y of about 304; the last node, at 11/12, has x = 850.
  const Vec2 first = PathLayer::node_center(0, 6, size);
  EXPECT_NEAR(first.x, 1000 * (0.08 + 0.84 / 12), 1e-9);
  EXPECT_NEAR(first.y, 400 * (0.52 + 0.26 * std::sin(2.2 * M_PI / 12 + 0.6)), 1e-9);
  EXPECT_NEAR(PathLayer::node_center(5, 6, size).x, 1000 * (0.08 + 0.84 * 11 / 12), 1e-9);
  // A layer wide enough keeps the wave; a narrow one (a phone held upright at the largest
  // interface scale) zigzags, and no two nodes of 84 come closer than their side plus a gap.
  const auto wave = PathLayer::node_centers(6, size, 84);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(wave[size_t(k)], PathLayer::node_center(k, 6, size));
  // Neighbours stand 0.84 * width / 6 apart: 140 in the layer of 1000, but 68.6 at width 490 and
  // 77.3 at 552. Both are less than the 94 needed, so the height has to separate them.
  for (const Vec2 narrow : {Vec2(490, 300), Vec2(552, 700)}) {
    const auto zig = PathLayer::node_centers(6, narrow, 84);
    ASSERT_EQ(zig.size(), 6u);
    for (size_t a = 0; a < 6; ++a) {
      // The zigzag moves nodes up and down only; their x stays that of the wave.
      EXPECT_NEAR(zig[a].x, PathLayer::node_center(int(a), 6, narrow).x, 1e-9);
      // 42 is half a node of 84, so the whole node must lie inside the layer and not just its
      // centre.
      EXPECT_GE(zig[a].y - 42, 0);
      EXPECT_LE(zig[a].y + 42, narrow.y);
      // 94 is the side of 84 plus a gap of 10. Being that far apart along one axis is enough to
      // keep two squares from touching.
      for (size_t b = a + 1; b < 6; ++b)
        EXPECT_TRUE(std::abs(zig[a].x - zig[b].x) >= 94 || std::abs(zig[a].y - zig[b].y) >= 94)
            << a << " and " << b << " in " << narrow.x << "x" << narrow.y;
    }
    EXPECT_GT(zig[0].y, zig[1].y);  // the first one low
  }
  // Stones: ⌊d / 18⌋ per leg, arched, tinted by the far level.
  const std::vector<Vec2> c = {{0, 100}, {180, 100}, {180, 136}};
  const auto stones = PathLayer::stones(c, {true, true, false});
  ASSERT_EQ(stones.size(), 12u);
  EXPECT_NEAR(stones[0].center.x, 9, 1e-9);
  EXPECT_LT(stones[5].center.y, 100 - 17);  // mid-leg lifted by almost 18
  EXPECT_EQ(stones[0].rx, 9);
  EXPECT_EQ(stones[1].rx, 7.5);
  EXPECT_TRUE(stones[9].unlocked);
  EXPECT_FALSE(stones[10].unlocked);
  // A single node has no leg, so it has no stones.
  EXPECT_TRUE(PathLayer::stones({{0, 0}}, {true}).empty());
  EXPECT_EQ(PreraceScreen::title_case("MOONLIT RUINS"), "Moonlit Ruins");
  EXPECT_EQ(PreraceScreen::title_case("THE TROLL KINGDOM"), "The Troll Kingdom");
}

TEST(WorldMapScreen, NewPlayerSeesWorldZeroWithTheFirstLevel) {
  ScreenRig r;
  WorldMapScreen* m = world_map(r);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->world(), 0);
  EXPECT_EQ(m->selected(), 0);
  ASSERT_EQ(m->nodes().size(), 6u);
  EXPECT_NE(m->nodes()[0]->find("Halo"), nullptr);
  EXPECT_NE(m->nodes()[0]->find("Ring"), nullptr);
  // The five levels after the first are still locked for a new player, and their nodes carry an
  // icon.
  for (size_t k = 1; k < 6; ++k) EXPECT_NE(m->nodes()[k]->find("UiIcon"), nullptr) << k;
  EXPECT_EQ(m->top_bar()->subtitle_label()->text(), "Total 0 / 90 bintang  •  0 / 30 level tamat");
  r.frames(0.2);
  // A leg is tinted by the level it leads to. With only the first level open, no leg leads to an
  // unlocked one.
  for (const auto& s : m->path_layer()->drawn()) EXPECT_FALSE(s.unlocked);
  // Without this check the loop above would pass on an empty list.
  EXPECT_FALSE(m->path_layer()->drawn().empty());
}

TEST(WorldMapScreen, SubtitleCountsTheFirstClear) {
  ScreenRig r;
  r.to_lobby();
  // Level index 0 with 2 stars in 41 seconds. The total of 90 in the subtitle is 3 stars for each
  // of 30 levels.
  r.game().complete_level(0, 2, 41.0, 0);
  ASSERT_EQ(r.game().data()["completed"], 1);
  WorldMapScreen* m = world_map(r);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->top_bar()->subtitle_label()->text(), "Total 2 / 90 bintang  •  1 / 30 level tamat");
  // A replay clears nothing new; a second level does.
  r.game().complete_level(0, 3, 38.0, 0);
  r.game().complete_level(1, 1, 50.0, 0);
  m = world_map(r);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->top_bar()->subtitle_label()->text(), "Total 4 / 90 bintang  •  2 / 30 level tamat");
}

TEST(WorldMapScreen, ReducedMotionLeavesTheHaloStill) {
  ScreenRig r;
  // Set before the map is opened, so the halo is built with reduced motion already on.
  r.reduce_motion(true);
  WorldMapScreen* m = world_map(r);
  auto* halo = m->nodes()[0]->find_as<engine::Control>("Halo");
  ASSERT_NE(halo, nullptr);
  // A full second, long enough for a pulse to show in the scale or the tint if one were running.
  r.frames(1.0);
  EXPECT_EQ(halo->scale, Vec2(1, 1));
  EXPECT_EQ(halo->modulate, Color(1, 1, 1, 1));
}

TEST(WorldMapScreen, ParametersAreReadClampedOrDefaulted) {
  struct Case {
    Json params;
    int world, selected;
  };
  // Six levels make a world, so level 7 lies in world 1 and level 29 in world 4. World 3 holds
  // levels 18 to 23 and selects 23, its last.
  const Case cases[] = {
      {{{"level", 7}}, 1, 7},
      {{{"level", 99}}, 4, 29},  // clamped to the index
      {{{"level", -5}}, 0, 0},
      {{{"level", "7"}}, 4, 29},  // the wrong kind reads as the furthest unlocked level
      {{{"world", 3}}, 3, 23},    // selection elsewhere: the world's last unlocked level
      {{{"world", "x"}}, 4, 29},
  };
  for (const Case& c : cases) {
    ScreenRig r;
    // With all 30 levels open, the limits seen here come from the index and not from locks.
    r.game().data()["unlocked"] = 30;
    WorldMapScreen* m = world_map(r, c.params);
    EXPECT_EQ(m->world(), c.world) << c.params.dump();
    EXPECT_EQ(m->selected(), c.selected) << c.params.dump();
  }
}

TEST(WorldMapScreen, LockedWorldAndLevelToastAndKeepState) {
  ScreenRig r;
  WorldMapScreen* m = world_map(r);
  // A locked world can still be looked at: the map moves there and selects its first level, index
  // 2 * 6 = 12, shown as Level 13. Only the way onward is closed, through the disabled button.
  m->world_pressed(2);
  EXPECT_TRUE(toasted(r, "Tamatkan level sebelum Level 13 untuk membuka Haunted Catacombs."));
  EXPECT_EQ(m->world(), 2);
  EXPECT_EQ(m->selected(), 12);
  auto* go = m->detail()->find_as<engine::BaseButton>("GoButton");
  ASSERT_NE(go, nullptr);
  EXPECT_TRUE(go->disabled());
  m->world_pressed(0);
  // A locked level, by contrast, is refused outright. Index 3 is shown as Level 4, and the
  // selection stays where it was.
  m->level_pressed(3);
  EXPECT_TRUE(toasted(r, "Level 4 masih terkunci. Tamatkan level sebelumnya dulu."));
  EXPECT_EQ(m->selected(), 0);
}

TEST(WorldMapScreen, BestTimeAndRingMove) {
  ScreenRig r;
  r.game().data()["unlocked"] = 3;
  // Stars and best times are keyed by the level number as text, counted from 1, so "1" belongs to
  // index 0.
  r.game().data()["stars"]["1"] = 2;
  r.game().data()["best_times"]["1"] = 125.7;
  WorldMapScreen* m = world_map(r, {{"level", 0}});
  auto* best = m->detail()->find_as<engine::Label>("BestTime");
  ASSERT_NE(best, nullptr);
  // 125.7 seconds are 2 minutes and 5.7 seconds. The fraction is cut off, not rounded up to 02:06.
  EXPECT_EQ(best->text(), "Waktu terbaik: 02:05");
  m->level_pressed(1);
  EXPECT_EQ(m->selected(), 1);
  EXPECT_NE(m->nodes()[1]->find("Ring"), nullptr);
  EXPECT_EQ(m->nodes()[0]->find("Ring"), nullptr);
  // Level index 1 has no recorded time, so the line is left out and not shown as zero.
  EXPECT_EQ(m->detail()->find_as<engine::Label>("BestTime"), nullptr);
}

TEST(WorldMapScreen, EmptyOrMissingIndexShowsAWorldWithoutLevels) {
  struct Case {
    const char* root;
    size_t world0_nodes;
  };
  // An index without levels, one with a single level and a folder that does not exist. The last
  // must act like the empty index and not stop the map from opening.
  const Case cases[] = {{"menus/empty_index", 0}, {"menus/one_level", 1}, {"menus/no_such_dir", 0}};
  for (const Case& c : cases) {
    ScreenRig r;
    tumblo::DataDB db(std::string(TUMBLO_FIXTURE_DIR) + "/" + c.root);
    r.game().set_data_db(&db);
    WorldMapScreen* m = world_map(r);
    ASSERT_NE(m, nullptr) << c.root;
    EXPECT_EQ(m->nodes().size(), c.world0_nodes) << c.root;
    r.frames(0.2);
    // Neither no node nor a single one makes a leg, so there are no stones in any of the three
    // cases.
    EXPECT_TRUE(m->path_layer()->drawn().empty());
    m->world_pressed(3);  // never has levels here
    // -1 stands for no selection, as the world has no level to select.
    EXPECT_EQ(m->selected(), -1);
    EXPECT_TRUE(m->nodes().empty());
    auto* none = m->detail()->find_as<engine::Label>("NoLevels");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), WorldMapScreen::NO_LEVELS);
    r.frames(0.2);
    // The map is left and the pointer taken back while db still exists. db is declared after the
    // rig and so is destroyed before it, and the game must not be left pointing at it.
    r.go("lobby");
    r.game().set_data_db(nullptr);
  }
}

TEST(PreraceScreen, EndlessBriefing) {
  ScreenRig r;
  // Index 1000 opens the endless mode, well outside the 30 classic levels.
  PreraceScreen* p = prerace(r, {{"level", 1000}});
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->endless());
  EXPECT_EQ(p->find_as<engine::Label>("LevelLabel")->text(), "STAGE 1");
  EXPECT_EQ(p->find_as<engine::Label>("NameLabel")->text(), "Tanpa Batas");
  EXPECT_EQ(p->top_bar()->subtitle_label()->text(), "Mode Tanpa Batas");
  EXPECT_EQ(row_body(p, "Hadiah per stage"), "+23 Koin. Rekor kamu: stage 0.");
  // The classic record row is missing here; the record stands in the reward row instead.
  EXPECT_EQ(row_body(p, "Rekor"), "<none>");
}

TEST(PreraceScreen, ClassicRowsBeforeAndAfterTheFirstClear) {
  ScreenRig r;
  PreraceScreen* p = prerace(r, {{"level", 0}});
  EXPECT_EQ(p->top_bar()->subtitle_label()->text(), "Dunia 1 • Moonlit Ruins");
  EXPECT_EQ(p->find_as<engine::Label>("LevelLabel")->text(), "LEVEL 1");
  EXPECT_NE(
      row_body(p, "Hadiah").find(", hingga +25 Koin (tamat pertama, batas bonus harian 200 Koin)"),
      std::string::npos);
  EXPECT_EQ(row_body(p, "Rekor"), "Belum pernah tamat.");
  r.game().data()["stars"]["1"] = 3;
  r.game().data()["best_times"]["1"] = 65.2;
  // The rows are read from a screen opened after the record was changed. The pointer is fetched
  // again because it belonged to the earlier one.
  r.go("prerace", {{"level", 0}});
  p = dynamic_cast<PreraceScreen*>(r.router().current());
  EXPECT_EQ(row_body(p, "Hadiah").find("tamat pertama"), std::string::npos);
  // 65.2 seconds are shown as 01:05, again without the fraction.
  EXPECT_EQ(row_body(p, "Rekor"), "Bintang 3/3 • waktu terbaik 01:05");
}

TEST(PreraceScreen, BossHintsAndLockedStart) {
  ScreenRig r;
  // The race is stubbed, so a start that wrongly went through would show up as a change of screen
  // without running a race.
  r.stub({"race"});
  // Index 29 is the last level and still locked for a new player. The briefing opens all the same;
  // the lock is checked when the run is started.
  PreraceScreen* p = prerace(r, {{"level", 29}});
  EXPECT_NE(row_body(p, "Kesulitan: ").find(" • BOS!"), std::string::npos);
  EXPECT_TRUE(p->find_as<engine::Control>("HintLabel")->visible());
  p->start_run();
  EXPECT_TRUE(toasted(r, PreraceScreen::LOCKED));
  EXPECT_EQ(r.router().current_name(), "prerace");
  // Changed before the next briefing is opened, which then has to read the new value.
  tumblo::Settings::get(r.tree)->set_value("show_hints", false);
  r.go("prerace", {{"level", 99}});
  p = dynamic_cast<PreraceScreen*>(r.router().current());
  EXPECT_FALSE(p->find_as<engine::Control>("HintLabel")->visible());
  p->start_run();  // outside the index: refused like a locked level
  EXPECT_EQ(r.router().current_name(), "prerace");
}

TEST(LevelSelectFlow, MapToBriefingThroughTheCollectionAndIntoTheRace) {
  ScreenRig r;
  r.stub({"race"});
  // Skin 30 is added to the owned ones, so that the hero picked later can be equipped.
  r.game().data()["owned"].push_back(30);
  WorldMapScreen* m = world_map(r);
  r.frames(0.3);
  r.tap(m->nodes()[0]);
  r.tap(m->detail()->find_as<engine::Control>("GoButton"));
  r.wait_idle();
  ASSERT_EQ(r.router().current_name(), "prerace");
  EXPECT_EQ(r.router().current_params(), (Json{{"level", 0}}));
  r.tap(r.find("ChangeHero"));
  r.wait_idle();
  ASSERT_EQ(r.router().current_name(), "collection");
  // pick_for carries the level index through the collection, so the way back leads to the briefing
  // of the same level.
  EXPECT_EQ(r.router().current_params(), (Json{{"pick_for", 0}}));
  auto* c = dynamic_cast<tumblo::CollectionScreen*>(r.router().current());
  c->select_hero("Momo");
  r.frames(0.5);
  click(c->find_as<engine::BaseButton>("EquipButton"));
  EXPECT_EQ(r.game().active_skin(), 30);
  r.frames(0.1);  // the rebuilt action row is laid out
  r.tap(c->find_as<engine::Control>("ReturnToRace"));
  r.wait_idle();
  ASSERT_EQ(r.router().current_name(), "prerace");
  // Checks the beginning only: the hero's name must be the newly equipped one, whatever follows
  // the dot.
  EXPECT_EQ(r.find<engine::Label>("HeroLabel")->text().rfind("MOMO • ", 0), 0u);
  r.tap(r.find("StartButton"));
  r.wait_idle();
  ASSERT_FALSE(r.stub_visits.empty());
  EXPECT_EQ(r.stub_visits.back().first, "race");
  // Level 0 chosen on the map must still be the level after the detour through the collection.
  EXPECT_EQ(r.stub_visits.back().second, (Json{{"level", 0}}));
}

// The name serves both as the picture's name and as the test's name, so it must be unique and hold
// only letters, digits and underscores.
struct Shot {
  const char* screen;
  Json params;
  Vec2 size;
  const char* name;
};

class LevelSelectRender : public ::testing::TestWithParam<Shot> {};

TEST_P(LevelSelectRender, Picture) {
  const Shot& s = GetParam();
  ScreenRig r(s.size, {}, true);
  if (!r.device) GTEST_SKIP() << "no GL context";
  // Three open levels and stars for the first give the map its three kinds of medal: earned at
  // index 0, next at index 2 and locked at index 3.
  r.game().data()["unlocked"] = 3;
  r.game().data()["stars"]["1"] = 3;
  r.to_lobby();
  r.go(s.screen, s.params);
  r.host->set_wipe(0);
  r.frames(0.6);
  ASSERT_TRUE(r.shot(s.name));
  if (std::string(s.screen) == "world_map") {
    auto* m = dynamic_cast<WorldMapScreen*>(r.router().current());
    // Medals: gold for level 1 (stars), green for level 3 (next), grey lock for level 4.
    auto medal_has = [&](size_t k, const Color& c) {
      // The box is set in by 8 on each side of a node of 84, since 8 + 68 + 8 = 84, so colours
      // around the medal's edge do not count.
      const engine::Rect2 g = m->nodes()[k]->global_rect();
      return r.has_color(engine::Rect2(g.position + Vec2(8, 8), Vec2(68, 68)), c, 0.12);
    };
    EXPECT_TRUE(medal_has(0, Color::hex("f5c542")));
    EXPECT_TRUE(medal_has(2, Color::hex("5cc46a")));
    // The locked medal must show neither of the two other colours, which proves that the checks
    // above tell the states apart.
    EXPECT_FALSE(medal_has(3, Color::hex("f5c542")));
    EXPECT_FALSE(medal_has(3, Color::hex("5cc46a")));
    // Stones tinted by unlock: warm before level 3, grey-white after it.
    const auto& stones = m->path_layer()->drawn();
    ASSERT_FALSE(stones.empty());
    // Stone centres are relative to the path layer, while pixels are read in screen coordinates.
    const Vec2 origin = m->path_layer()->global_rect().position;
    int warm = 0, grey = 0;
    for (const auto& st : stones) {
      const Color c = r.at(origin.x + st.center.x, origin.y + st.center.y);
      // Warm means red above blue by more than 0.05. Grey means the two are within 0.08 of each
      // other and red is above 0.6, which leaves out dark ground.
      if (st.unlocked)
        warm += c.r > c.b + 0.05;
      else
        grey += std::abs(c.r - c.b) < 0.08 && c.r > 0.6;
    }
    // One match of each kind is enough. The first stone of a leg lies about 9 from a node's
    // centre, within the medal's square, so not every sample need show a stone.
    EXPECT_GT(warm, 0);
    EXPECT_GT(grey, 0);
  } else {
    auto* start = r.find<engine::Control>("StartButton");
    EXPECT_GT(r.coverage(start->global_rect(), Color(1, 1, 1, 1)), 0.5);
  }
}

// The map is pictured in both orientations, the classic briefing lying down and the endless one
// upright.
INSTANTIATE_TEST_SUITE_P(
    Screens, LevelSelectRender,
    ::testing::Values(Shot{"world_map", Json::object(), {1600, 720}, "world_map_1600x720"},
                      Shot{"world_map", Json::object(), {720, 1600}, "world_map_720x1600"},
                      Shot{"prerace", {{"level", 0}}, {1600, 720}, "prerace_1600x720"},
                      Shot{"prerace", {{"level", 1000}}, {720, 1600}, "prerace_endless_720x1600"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
