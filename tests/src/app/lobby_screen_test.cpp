// The lobby: its tables, the taps that lead to every menu, the hero switcher, RANK with a fake
// arena client, the friends drawer and off-screen pictures in both orientations.

#include "src/ui/lobby_screen.hpp"

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/io/image.hpp"
#include "engine/io/paths.hpp"
#include "engine/ui/tooltip.hpp"
#include "src/app/boot_screen.hpp"
#include "src/data/data_db.hpp"
#include "src/services/settings.hpp"
#include "src/social/friends_drawer.hpp"
#include "src/stage/menu_stage_view.hpp"
#include "src/ui/lobby_deco.hpp"
#include "src/ui/tap_burst.hpp"
#include "src/ui/theme_builder.hpp"
#include "src/ui/bold_kit/animated_backdrop.hpp"
#include "tests/src/app/screen_rig.hpp"

namespace {

using engine::Color;
using engine::Json;
using engine::Vec2;
using tumblo::LobbyScreen;
using tumblo::test::ScreenRig;

// Names passed to stub() by the button tour below, which then reads each tap's screen and
// parameters back from stub_visits. A target in that test's table has to be listed here too, or no
// visit is recorded for it.
const std::initializer_list<const char*> UNBUILT = {
    "campaign_map", "campaign_race", "arena_party", "collection", "shop", "modes",
    "gacha",        "settings",      "prerace",     "world_map",  "race"};

// An arena client whose state and answers the test sets.
class FakeNet : public engine::Node, public tumblo::ArenaLink {
 public:
  // The node name has to stay "Net": install_fake_net() removes the real client by that name and
  // this one takes its place under the root.
  FakeNet() : engine::Node("Net") {}
  // Starts as an offline guest. Setting a flag tells nobody by itself, so a test either sets it
  // before the lobby is built or emits on state afterwards.
  bool online = false, account_look = false, ranked = false;
  // Counts the requests and answers none of them. The test emits on board itself, so it decides
  // when a reply arrives and can send a second, unasked one.
  int requests = 0;
  engine::Signal<Json> board;
  engine::Signal<std::string> state;
  bool is_online() const override { return online; }
  bool uses_account_cosmetics() const override { return account_look; }
  bool ranked_server() const override { return ranked; }
  void request_arena_leaderboard() override { ++requests; }
  engine::Signal<Json>& leaderboard_signal() override { return board; }
  engine::Signal<std::string>& state_signal() override { return state; }
};

// Puts the fake in place of the real arena client that the services made.
FakeNet* install_fake_net(ScreenRig& r) {
  // The real client goes first, so the root never holds two nodes named "Net". Tests call this
  // before to_lobby(), so the lobby meets the fake from its first frame.
  if (engine::Node* real = r.tree.root()->get_node("Net")) (void)r.tree.root()->remove_child(real);
  // The tree owns the fake. The returned pointer is only for setting answers and is good for as
  // long as the rig lives.
  return r.tree.root()->add_child(std::make_unique<FakeNet>());
}

// Gives null when the current screen is not the lobby. Most tests use the result unchecked, so
// they call it only after to_lobby().
LobbyScreen* lobby(ScreenRig& r) {
  return dynamic_cast<LobbyScreen*>(r.router().current());
}

// Order and step are tested together: cycle_order() sorts the owned ids with the hero skins (24
// and up in these rows) ahead of the classic ones, and cycle_target() walks that list in a ring.
TEST(LobbyTables, CycleOrderPutsHeroSkinsFirst) {
  struct Case {
    Json owned;
    int64_t equipped;
    int dir;
    // The id to equip next, or -1 when the list has no other skin to offer, as with one entry or
    // none.
    int64_t want;
  };
  // Owned 3, 24, 30 becomes the ring 24, 30, 3. From 30 a step forward gives 3 and a step back
  // gives 24; from 3 a step forward wraps round to 24.
  const Case cases[] = {
      {Json::array({3, 24, 30}), 30, 1, 3},
      {Json::array({3, 24, 30}), 30, -1, 24},
      {Json::array({3, 24, 30}), 3, 1, 24},
      {Json::array({30, 3, 24}), 24, -1, 3},
      {Json::array({24}), 24, 1, -1},
      {Json::array(), 24, 1, -1},
      {Json::array({24, 30}), 99, 1, 24},            // absent: position −1, +1 lands on the first
      {Json::array({24, 30, 36}), 99, -1, 30},       // absent: −2 wraps from the end
      {Json::array({"x", 24, 1.5, 30}), 24, 1, 30},  // non-numbers skipped, reals truncated
  };
  for (const Case& c : cases) {
    const auto order = LobbyScreen::cycle_order(c.owned);
    EXPECT_EQ(LobbyScreen::cycle_target(order, c.equipped, c.dir), c.want) << c.owned.dump();
  }
  // Each group is sorted ascending by itself: 24 and 30 first, then 0 and 3, whatever order they
  // were stored in.
  EXPECT_EQ(LobbyScreen::cycle_order(Json::array({30, 3, 24, 0})),
            (std::vector<int64_t>{24, 30, 0, 3}));
}

// The first number is how many hero skins are owned, held between 1 and 8. The second is the
// equipped skin's place among them in id order, or 0 when it is not a hero skin.
TEST(LobbyTables, DotsCountHeroSkinsUpToEight) {
  struct Case {
    Json owned;
    int64_t equipped;
    int count, highlighted;
  };
  Json ten = Json::array();
  // Ids 24 to 33, two more than the dots can show. Skin 33 is at index 9 and is held to the last
  // dot, 7, while 26 keeps its own index 2.
  for (int i = 0; i < 10; ++i) ten.push_back(24 + i);
  const Case cases[] = {
      {Json::array({24, 30, 36}), 3, 3, 0},
      {Json::array({36, 24, 30}), 30, 3, 1},
      {Json::array({3}), 3, 1, 0},
      {Json::array(), 24, 1, 0},
      {ten, 33, 8, 7},
      {ten, 26, 8, 2},
  };
  for (const Case& c : cases) {
    const auto [n, hi] = LobbyScreen::dots_for(c.owned, c.equipped);
    EXPECT_EQ(n, c.count) << c.owned.dump();
    EXPECT_EQ(hi, c.highlighted) << c.owned.dump();
  }
}

// The keys present in a row choose its wording: rating gives the tier line, trophies the trofi
// line, anything else wins and games played. The player is called by name, then username, then
// "UID" with the uid when the username is null.
TEST(LobbyTables, LeaderboardLinesByShape) {
  struct Case {
    Json row;
    std::string line;
  };
  const Case cases[] = {
      {{{"name", "Ayu"}, {"rating", 1520.7}, {"tier", 3}}, "1. Ayu  ·  rating 1520 / tier 3"},
      {{{"username", "budi"}, {"uid", "u9"}, {"trophies", 12}, {"played", 30}},
       "1. budi  ·  12 trofi / 30 main"},
      {{{"username", nullptr}, {"uid", "A7Q"}, {"trophies", 4}, {"played", 5}},
       "1. UID A7Q  ·  4 trofi / 5 main"},
      {{{"name", "Cici"}, {"wins", 7}, {"played", 9}}, "1. Cici  ·  7 menang / 9 main"},
      {{{"name", "<b>x</b>"}}, "1. <b>x</b>  ·  0 menang / 0 main"},  // missing numbers read 0
      {{{"name", "Dodi"}, {"rating", "tinggi"}, {"tier", 2}}, "1. Dodi  ·  rating 0 / tier 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(LobbyScreen::leaderboard_line(c.row, 1), c.line);
  // Entries that are not objects are dropped before numbering, so B, fourth in the array, is
  // ranked 2 and leaves no gap.
  const auto lines = LobbyScreen::leaderboard_lines(
      Json::array({7, {{"name", "A"}, {"wins", 1}, {"played", 1}}, "x", {{"name", "B"}}}));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "2. B  ·  0 menang / 0 main");
  EXPECT_EQ(LobbyScreen::leaderboard_lines(Json::array()),
            std::vector<std::string>{std::string(LobbyScreen::EMPTY_BOARD)});
  // A reply that is not an array still yields one line, so the board always has something to show.
  EXPECT_EQ(LobbyScreen::leaderboard_lines(Json::object()).size(), 1u);
}

TEST(LobbyScreen, BootLandsOnTheLobbyWithItsRegions) {
  ScreenRig r;
  r.to_lobby();
  ASSERT_EQ(r.router().current_name(), "lobby");
  LobbyScreen* l = lobby(r);
  ASSERT_NE(l, nullptr);
  // Later tests find and tap many of these nodes by name, so renaming one in the lobby breaks them
  // as well. The loop uses EXPECT, so a single run reports every missing name.
  for (const char* n : {"TopBar",
                        "Profile",
                        "Add_coin",
                        "Add_diamond",
                        "SettingsButton",
                        "LeftMenu",
                        "Tile_PetaDunia",
                        "Tile_Arena",
                        "Tile_Koleksi",
                        "Tile_Shop",
                        "RightMenu",
                        "Tile_Aktivitas",
                        "Tile_Spin",
                        "ArenaBanner",
                        "TumbloKeyArt",
                        "Hook",
                        "CampaignProgress",
                        "CenterBottom",
                        "HeroPlate",
                        "PrevHero",
                        "NextHero",
                        "Shortcuts",
                        "PlayBox",
                        "PlayButton",
                        "NextStage",
                        "Stage",
                        "Hud",
                        "Backdrop"})
    EXPECT_NE(l->find(n), nullptr) << n;
  // A fresh profile: no campaign progress, the first level next.
  EXPECT_EQ(l->star_line()->text(), "0/900  •  Level 0/300");
  EXPECT_NE(l->find("StarRow")->find("UiIcon"), nullptr);
  EXPECT_EQ(l->progress_text()->text(), "0 / 900 bintang");
  EXPECT_EQ(l->progress_sub()->text(), "Level selesai 0 / 300");
  // The real campaign service names the level.
  EXPECT_EQ(l->next_stage()->text(), "Lanjutkan  •  W01-L01 Moonlit Ruins Langkah Pertama");
  EXPECT_EQ(l->level_label()->text(), "Lv 1");
  EXPECT_EQ(l->name_label()->text(), r.game().profile_name());
  // rfind with position 0 matches only at the start, so this checks the prefix and leaves the rest
  // of the label free.
  EXPECT_EQ(l->hero_label()->text().rfind("DIZO  •  ", 0), 0u);
  EXPECT_EQ(l->stage()->skin(), 24);
  // The override is checked twice: here as the stage's setting and below as auto_wave on the hero
  // actor, which shows that it reached the 3D view.
  EXPECT_EQ(l->stage()->settings().auto_wave_override, 1);
  // The host's 3D stage stands the hero on the podium over the backdrop.
  auto* stage3d = dynamic_cast<tumblo::MenuStageView*>(l->stage());
  // The cast fails if the host supplied another kind of stage, such as a headless one, and the
  // checks on the view below would then have nothing to read.
  ASSERT_NE(stage3d, nullptr);
  ASSERT_NE(stage3d->view()->hero(), nullptr);
  EXPECT_EQ(stage3d->view()->hero()->skin_id, 24);
  EXPECT_TRUE(stage3d->view()->hero()->auto_wave);
  EXPECT_EQ(stage3d->view()->variant, "podium_v3");
  EXPECT_TRUE(stage3d->view()->transparent);
  EXPECT_EQ(l->backdrop()->palette(), "ocean");
  // Offline: RANK disabled with its badge and the offline tooltip.
  EXPECT_TRUE(l->rank_button()->disabled());
  EXPECT_TRUE(l->rank_badge()->visible());
  EXPECT_EQ(l->rank_button()->meta("tooltip")->get<std::string>(), LobbyScreen::RANK_TIP_OFFLINE);
}

// The boot's lobby step loads the pictures the lobby shows before the lobby is built.
TEST(LobbyScreen, TheBootWarmsThePicturesTheLobbyShows) {
  ScreenRig r;
  tumblo::BootScreen* boot = nullptr;
  // Runs at most 120 frames, two seconds of boot, and stops at the first frame with four steps
  // done, so the checks run while the boot screen is still current and before the lobby could load
  // anything itself.
  for (int i = 0; i < 120 && !(boot && boot->steps_done() >= 4); ++i) {
    r.frames(1.0 / 60);
    // Cast again after every frame because the router may have changed screens. If the boot screen
    // has already gone, boot ends up null and the assertion below stops the test.
    boot = dynamic_cast<tumblo::BootScreen*>(r.router().current());
  }
  ASSERT_NE(boot, nullptr);
  ASSERT_GE(boot->steps_done(), 4);
  EXPECT_TRUE(r.router().scene_loaded("lobby"));
  std::vector<std::string> paths = {std::string(LobbyScreen::KEY_ART),
                                    std::string(tumblo::V3Backdrop::MEADOW),
                                    std::string(tumblo::DataDB::DEFAULT_PORTRAIT)};
  for (const tumblo::HeroRecord& h : tumblo::DataDB::HEROES) paths.push_back(h.portrait);
  for (const std::string& p : paths) EXPECT_TRUE(tumblo::ThemeBuilder::texture_loaded(p)) << p;
  // Comes after the texture_loaded() checks, since a load made earlier could itself bring the
  // picture in and hide a missed warm-up.
  EXPECT_NE(tumblo::ThemeBuilder::load_texture(LobbyScreen::KEY_ART), nullptr);
}

TEST(LobbyScreen, EveryButtonLeadsToItsScreenAndBackReturns) {
  struct Case {
    const char* node;
    const char* screen;
    Json params;
  };
  // The parameters matter as much as the screen: Tile_Aktivitas and Wide_MODE both open modes and
  // differ only in the tab, and PlayButton must pass level 1, the next level of a fresh profile.
  const Case cases[] = {
      {"Tile_PetaDunia", "campaign_map", Json::object()},
      {"Tile_Arena", "arena_party", Json::object()},
      {"Tile_Koleksi", "collection", Json::object()},
      {"Tile_Shop", "shop", Json::object()},
      {"Tile_Aktivitas", "modes", {{"tab", "activities"}}},
      {"Tile_Spin", "gacha", Json::object()},
      {"ArenaBanner", "arena_party", Json::object()},
      {"CampaignProgress", "campaign_map", Json::object()},
      {"Wide_MODE", "modes", {{"tab", "modes"}}},
      {"PlayButton", "campaign_race", {{"number", 1}}},
      {"SettingsButton", "settings", Json::object()},
      {"Add_coin", "shop", Json::object()},
      {"Add_diamond", "shop", Json::object()},
  };
  ScreenRig r;
  r.stub(UNBUILT);
  r.to_lobby();
  for (const Case& c : cases) {
    ASSERT_EQ(r.router().current_name(), "lobby") << c.node;
    // Looked up again each round rather than kept, because going to another screen and back may
    // leave a newly built lobby.
    engine::Control* b = r.find(c.node);
    ASSERT_NE(b, nullptr) << c.node;
    r.tap(b);
    r.wait_idle();
    ASSERT_FALSE(r.stub_visits.empty()) << c.node;
    EXPECT_EQ(r.stub_visits.back().first, c.screen) << c.node;
    EXPECT_EQ(r.stub_visits.back().second, c.params) << c.node;
    // Emptied after each round, so a button that does nothing fails the check above instead of
    // passing on the previous button's visit.
    r.stub_visits.clear();
    r.router().back();
    r.wait_idle();
  }
  EXPECT_EQ(r.router().current_name(), "lobby");
}

TEST(LobbyScreen, ProfileCardOpensTheNameDialog) {
  ScreenRig r;
  r.to_lobby();
  // Dialogs are counted against this starting value, so the test does not depend on how many
  // children the layer already has.
  const int before = r.host->dialogs()->child_count();
  r.tap(lobby(r)->find_as<engine::Control>("Profile"));
  r.frames(0.3);
  EXPECT_EQ(r.host->dialogs()->child_count(), before + 1);
  EXPECT_EQ(r.router().current_name(), "lobby");
}

TEST(LobbyScreen, ArrowsStepThroughOwnedSkinsHeroesFirst) {
  ScreenRig r;
  r.to_lobby();
  // Writes the owned list straight into the game data after the lobby was built, so the arrows
  // have to read the current list when they are tapped.
  r.game().data()["owned"] = Json::array({3, 24, 30});
  ASSERT_TRUE(r.game().equip_skin(30).ok);
  r.frames(0.5);  // past the repeat guard
  LobbyScreen* l = lobby(r);
  // The ring is 24, 30, 3. Starting from 30, the three taps below go to 3, wrap round to 24, and
  // step back to 3.
  r.tap(l->find_as<engine::Control>("NextHero"));
  EXPECT_EQ(r.game().active_skin(), 3);
  EXPECT_EQ(l->stage()->skin(), 3);
  EXPECT_EQ(dynamic_cast<tumblo::MenuStageView*>(l->stage())->view()->hero()->skin_id, 3);
  r.frames(0.5);
  r.tap(l->find_as<engine::Control>("NextHero"));
  EXPECT_EQ(r.game().active_skin(), 24);
  r.frames(0.5);
  r.tap(l->find_as<engine::Control>("PrevHero"));
  EXPECT_EQ(r.game().active_skin(), 3);
  // A classic skin shows the first dot highlighted among the two hero skins.
  EXPECT_EQ(l->dots()->dot_count(), 2);
  EXPECT_EQ(l->dots()->highlighted(), 0);
}

TEST(LobbyScreen, SingleSkinOrAccountLookOnlyToasts) {
  ScreenRig r;
  r.to_lobby();
  LobbyScreen* l = lobby(r);
  r.game().data()["owned"] = Json::array({24});
  // Calls the step directly instead of tapping an arrow, so neither the tap nor the repeat guard
  // plays a part. With 24 as the only skin the target is -1 and nothing is equipped.
  l->_cycle_skin(1);
  EXPECT_EQ(r.game().active_skin(), 24);
  r.frames(0.1);
  bool toasted = false;
  for (const auto& t : r.host->toasts()->children())
    if (auto* lab = t->find_as<engine::Label>("Label"))
      toasted |= lab->text() == LobbyScreen::NO_OTHER_SKIN;
  EXPECT_TRUE(toasted);
}

TEST(LobbyScreen, RankFollowsTheArenaClientAndShowsOneBoard) {
  ScreenRig r;
  auto* net = install_fake_net(r);
  r.to_lobby();
  LobbyScreen* l = lobby(r);
  EXPECT_TRUE(l->rank_button()->disabled());
  net->online = true;
  // The button changes on this signal, without the lobby being rebuilt.
  net->state.emit("online");
  EXPECT_FALSE(l->rank_button()->disabled());
  EXPECT_FALSE(l->rank_badge()->visible());
  EXPECT_EQ(l->rank_button()->meta("tooltip")->get<std::string>(),
            LobbyScreen::RANK_TIP_OFFLINE);  // keeps its build-time text
  r.tap(l->rank_button());
  EXPECT_EQ(net->requests, 1);
  // An empty reply still opens the board, with the placeholder line in it.
  net->board.emit(Json::array());
  auto* board = l->find_as<engine::Control>("ArenaLeaderboard");
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->find_as<engine::Label>("Lines")->text(), LobbyScreen::EMPTY_BOARD);
  EXPECT_EQ(board->find_as<engine::Label>("Title")->text(), "Klasemen Arena Casual");
  // A second reply while the board is open changes nothing: no new text appears in the panel
  // already on screen.
  net->board.emit(Json::array({{{"name", "Z"}, {"wins", 1}, {"played", 2}}}));
  EXPECT_EQ(board->find_as<engine::Label>("Lines")->text(), LobbyScreen::EMPTY_BOARD);
  // The online flag is still true here, so it is the signal's text that disables RANK again.
  net->state.emit("offline");
  EXPECT_TRUE(l->rank_button()->disabled());
  EXPECT_TRUE(l->rank_badge()->visible());
}

TEST(LobbyScreen, BackClosesTheLeaderboardInsteadOfAskingToQuit) {
  ScreenRig r;
  auto* net = install_fake_net(r);
  r.to_lobby();
  LobbyScreen* l = lobby(r);
  net->online = true;
  net->state.emit("online");
  r.tap(l->rank_button());
  net->board.emit(Json::array({{{"name", "Z"}, {"wins", 1}, {"played", 2}}}));
  ASSERT_NE(l->find_as<engine::Control>("ArenaLeaderboard"), nullptr);
  // Taken with the board open, so the first back must leave the count as it is and the second must
  // raise it.
  const auto dialogs = r.host->dialogs()->child_count();
  r.router().back();
  r.frames(0.1);
  EXPECT_EQ(l->find_as<engine::Control>("ArenaLeaderboard"), nullptr);
  EXPECT_EQ(r.host->dialogs()->child_count(), dialogs) << "no quit question";
  EXPECT_EQ(r.router().current_name(), "lobby");
  // With the board gone the next back asks to quit, as on a bare lobby.
  r.router().back();
  r.frames(0.1);
  EXPECT_GT(r.host->dialogs()->child_count(), dialogs);
}

TEST(LobbyScreen, AccountBoardUnavailableAlerts) {
  ScreenRig r;
  auto* net = install_fake_net(r);
  // Set before the lobby is built and never announced by a signal, so RANK can be tapped only
  // because the lobby reads the client's state while building.
  net->online = true;
  net->account_look = true;
  r.to_lobby();
  LobbyScreen* l = lobby(r);
  r.tap(l->rank_button());
  r.frames(0.1);
  // With the account look on and no ranked server, RANK answers with a dialog and never asks the
  // client for a board.
  EXPECT_EQ(net->requests, 0);
  ASSERT_GT(r.host->dialogs()->child_count(), 0);
  EXPECT_EQ(l->find_as<engine::Control>("ArenaLeaderboard"), nullptr);
  // The arrows only toast under the account look.
  l->_cycle_skin(1);
  EXPECT_EQ(r.game().active_skin(), 24);
}

TEST(LobbyScreen, BackClosesTheFriendsDrawerFirst) {
  ScreenRig r;
  r.to_lobby();
  LobbyScreen* l = lobby(r);
  r.tap(l->find_as<engine::Control>("Wide_TEMAN"));
  auto* drawer = l->find_as<tumblo::FriendsDrawer>("FriendsDrawer");
  ASSERT_NE(drawer, nullptr) << "the host's social drawer";
  EXPECT_EQ(drawer->tab(), "Teman");
  // handle_back() returns true when the lobby used up the back press. Here it only starts the
  // drawer closing; the drawer stays in the tree until its animation ends.
  EXPECT_TRUE(l->handle_back());
  EXPECT_TRUE(drawer->closing());
  EXPECT_TRUE(l->handle_back());  // still consumed until it freed itself
  r.frames(0.5);
  // Searched for by name again, because the drawer has freed itself by now and the old pointer
  // must not be used.
  EXPECT_EQ(l->find_as<tumblo::FriendsDrawer>("FriendsDrawer"), nullptr);
  EXPECT_FALSE(l->handle_back());
}

TEST(LobbyScreen, HeroTapBurstsAndPlayButtonBumps) {
  struct Case {
    bool reduced;
    size_t bits;
    bool bumps;
  };
  // Each case gets its own rig, with reduced motion set before the lobby is built. Reduced motion
  // halves the burst from 10 bits to 5 and stops the play button's bump.
  for (const Case c : {Case{false, 10, true}, Case{true, 5, false}}) {
    ScreenRig r;
    r.reduce_motion(c.reduced);
    r.to_lobby();
    LobbyScreen* l = lobby(r);
    // The tap lands on the 3D hero, which starts its own reaction too.
    auto* stage3d = dynamic_cast<tumblo::MenuStageView*>(l->stage());
    ASSERT_NE(stage3d, nullptr);
    const tumblo::HeroActor* actor = stage3d->view()->hero();
    ASSERT_NE(actor, nullptr);
    ASSERT_NE(actor->cat, nullptr);
    const engine::Rect2 hero = l->stage()->hero_rect();
    // hero_rect() is relative to the stage, so the stage's own screen position is added to get the
    // point to tap.
    r.tap(l->stage()->global_rect().position + hero.center());
    // Either a reaction or a hop will do, since the tap may start one or the other.
    EXPECT_TRUE(actor->reactions->index >= 0 || actor->hop_left() > 0) << c.reduced;
    auto* burst = l->find_as<tumblo::TapBurst>("TapBurst");
    ASSERT_NE(burst, nullptr) << c.reduced;
    EXPECT_EQ(burst->bits().size(), c.bits);
    r.frames(1.0);
    EXPECT_EQ(l->find_as<tumblo::TapBurst>("TapBurst"), nullptr);
    // Together with the second above, the lobby has now been left alone for 11.5 seconds, long
    // enough for the play button to bump at least once when motion is allowed.
    r.frames(10.5);
    EXPECT_EQ(l->bumps() > 0, c.bumps);
  }
}

TEST(LobbyScreen, PaletteFollowsTheSetting) {
  ScreenRig r;
  r.to_lobby();
  LobbyScreen* l = lobby(r);
  tumblo::Settings::get(r.tree)->set_value("lobby_palette", "royal");
  EXPECT_EQ(l->backdrop()->palette(), "royal");
}

struct Shot {
  const char* name;
  Vec2 size;
  std::vector<std::string> args;
  // Whether today's free spin is still open, and so whether the red dot must show on the spin
  // tile.
  bool spin_ready;
};

// Holds no rig of its own, because the screen size and arguments differ from shot to shot and the
// rig needs them when it is made.
class LobbyRender : public ::testing::TestWithParam<Shot> {};

TEST_P(LobbyRender, PictureShowsTheMenusAndTheRightDots) {
  const Shot& s = GetParam();
  ScreenRig r(s.size, s.args, true);
  if (!r.device) GTEST_SKIP() << "no GL context";
  // Marks the free spin as used just now. This has to happen before to_lobby(), so the tile is
  // built without its dot.
  if (!s.spin_ready) r.game().data()["last_free_spin"] = r.tree.clock().unix_time_int();
  r.to_lobby();
  // Takes the transition wipe off the screen so that it cannot cover any of the pixels sampled
  // below.
  r.host->set_wipe(0);
  r.frames(0.6);
  ASSERT_TRUE(r.shot(s.name));
  LobbyScreen* l = lobby(r);
  const Color red = Color::hex(LobbyScreen::RED_DOT);
  const engine::Rect2 spin = l->find_as<engine::Control>("Tile_Spin")->global_rect();
  // A 34 px square over the tile's top right corner, reaching 10 px beyond its top and right
  // edges. For a tile ending at x = 200 it covers 176 to 210.
  const engine::Rect2 corner(spin.end().x - 24, spin.position.y - 10, 34, 34);
  EXPECT_EQ(r.has_color(corner, red, 0.05), s.spin_ready);
  // Offline: the "Segera" badge shows in red over RANK.
  const engine::Rect2 badge = l->rank_badge()->global_rect();
  EXPECT_TRUE(r.has_color(badge, red, 0.06));
  // The play button lies inside the safe margins and shows its gold surface.
  const tumblo::SafeInsets in = l->safe_margins();
  const engine::Rect2 play = l->play_button()->global_rect();
  EXPECT_GE(play.position.x, in.left);
  EXPECT_LE(play.end().x, s.size.x - in.right);
  EXPECT_LE(play.end().y, s.size.y - in.bottom);
  EXPECT_GE(play.position.y, in.top);
  // Sampled 40 px in from the left edge and 10 px below the middle, to read the button's surface.
  // Gold means high red, fairly high green and low blue.
  const Color mid = r.at(play.position.x + 40, play.center().y + 10);
  EXPECT_GT(mid.r, 0.8);
  EXPECT_GT(mid.g, 0.55);
  EXPECT_LT(mid.b, 0.45);
  // Ink where the profile name and the next-level line must show.
  EXPECT_GT(
      r.coverage(l->name_label()->global_rect(), r.at(l->name_label()->global_rect().end().x - 2,
                                                      l->name_label()->global_rect().center().y)),
      0.02);
  EXPECT_TRUE(r.has_color(l->next_stage()->global_rect(), Color(1, 1, 1, 1), 0.05));
  // The hero stands on the stage and no region leaves the screen.
  for (const char* n :
       {"TopBar", "LeftMenu", "RightMenu", "CampaignProgress", "CenterBottom", "PlayBox"}) {
    // One pixel of slack on each side allows for rounding in the layout.
    const engine::Rect2 g = l->find_as<engine::Control>(n)->global_rect();
    EXPECT_GE(g.position.x, -1) << n;
    EXPECT_LE(g.end().x, s.size.x + 1) << n;
    EXPECT_LE(g.end().y, s.size.y + 1) << n;
  }
}

// The shot's name becomes the test's suffix, so it must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Orientations, LobbyRender,
    ::testing::Values(Shot{"lobby_1600x720", {1600, 720}, {}, true},
                      Shot{"lobby_720x1600", {720, 1600}, {}, true},
                      Shot{"lobby_1600x720_notch40", {1600, 720}, {"--fake-notch=40"}, false},
                      Shot{"lobby_720x1600_spin_used", {720, 1600}, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST(LobbyTooltip, RankShowsItsTipOnALongPress) {
  ScreenRig r;
  r.to_lobby();
  LobbyScreen* l = lobby(r);
  // The tooltip belongs to the rig's gui rather than to the lobby, so it is searched for there.
  auto* tip = r.gui->find_as<engine::Tooltip>("Tooltip");
  ASSERT_NE(tip, nullptr);
  const Vec2 at = l->rank_button()->global_rect().center();
  engine::MouseMotionEvent m;
  m.position = at;
  r.dispatcher.dispatch(m);
  // The pointer rests on RANK for a second with no button pressed. RANK is disabled at this point,
  // as the client is offline, and must still show its tip.
  r.frames(1.0);
  EXPECT_EQ(tip->shown_text(), LobbyScreen::RANK_TIP_OFFLINE);
  m.position = Vec2(800, 360);
  r.dispatcher.dispatch(m);
  r.frames(0.1);
  EXPECT_EQ(tip->shown_text(), "");
}

}  // namespace

namespace {

// Mean absolute difference of two equally sized pictures over their colour channels, 0 … 1.
double picture_difference(const engine::Image& a, const engine::Image& b, engine::RectI r) {
  double sum = 0;
  int n = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x)
      for (int c = 0; c < 3; ++c) {
        // Four bytes a pixel, row by row, with c stopping before alpha. Both pictures are indexed
        // with a's width, so they must be the same size and r must lie inside them.
        const size_t i = (static_cast<size_t>(y) * a.width + x) * 4 + c;
        sum += std::abs(a.pixels[i] - b.pixels[i]) / 255.0;
        ++n;
      }
  // An empty rectangle gives 0 instead of dividing by zero.
  return n ? sum / n : 0;
}

TEST(LobbyMeadow, TierTwoShowsNewAtlasFramesAThirtiethApart) {
  ScreenRig r({1600, 720}, {}, true);
  if (!r.device) GTEST_SKIP() << "no GL context";
  tumblo::Settings* s = tumblo::Settings::get(r.tree);
  // Palette and quality are set before the lobby is built, and the tier is asserted because the
  // frame lookups below are made for tier 2.
  s->set_value("lobby_palette", "meadow");
  s->set_graphics("graphics_quality", "high");
  ASSERT_EQ(s->quality_tier(), 2);
  r.to_lobby();
  r.host->set_wipe(0);
  LobbyScreen* l = lobby(r);
  // Fatal on purpose: without the live atlas on screen the two pictures would say nothing about
  // its frames.
  ASSERT_TRUE(l->backdrop()->live_showing()) << "the atlas pages are missing";
  EXPECT_FALSE(l->backdrop()->live_failed());
  ASSERT_TRUE(r.shot("lobby_meadow_live_a"));
  // A copy, because the next shot overwrites r.last.
  const engine::Image a = r.last;
  const auto frame_a = tumblo::V3Backdrop::live_frame(l->backdrop()->time(), 2);
  r.frames(1.0 / 30);
  ASSERT_TRUE(r.shot("lobby_meadow_live_b"));
  const auto frame_b = tumblo::V3Backdrop::live_frame(l->backdrop()->time(), 2);
  EXPECT_NE(frame_a, frame_b);
  // The limit is tiny, about 0.13 of one 255-step averaged over the whole screen, because
  // neighbouring frames differ only slightly.
  EXPECT_GT(picture_difference(a, r.last, {0, 0, 1600, 720}), 0.0005);
}

TEST(LiveMeadowAtlas, LoopsAsSmoothlyAsItsNeighbours) {
  std::array<std::optional<engine::Image>, 4> pages;
  for (size_t p = 0; p < pages.size(); ++p) {
    pages[p] = engine::load_png(engine::asset_path(std::string(tumblo::V3Backdrop::LIVE_PATHS[p])));
    ASSERT_TRUE(pages[p].has_value()) << p;
    // Each page is a grid of 4 by 5 cells, 2576 by 1820 px. A cell of 644 by 364 holds a 640 by
    // 360 picture and leaves 4 px spare each way.
    EXPECT_EQ(pages[p]->width, 4 * 644);
    EXPECT_EQ(pages[p]->height, 5 * 364);
  }
  // Copies one frame out of its page. live_region() gives the page index and the picture's top
  // left corner, and the source row is stepped by the page's width, not the frame's.
  auto frame = [&](int f) {
    const auto [page, region] = tumblo::V3Backdrop::live_region(f);
    engine::Image out(640, 360);
    for (int y = 0; y < 360; ++y)
      for (int x = 0; x < 640; ++x)
        for (int c = 0; c < 4; ++c)
          out.pixels[(static_cast<size_t>(y) * 640 + x) * 4 + c] =
              pages[static_cast<size_t>(page)]
                  ->pixels[(static_cast<size_t>(region.position.y + y) *
                                pages[static_cast<size_t>(page)]->width +
                            region.position.x + x) *
                               4 +
                           c];
    return out;
  };
  // All frames are kept at once, since each is compared with the next and the last one with the
  // first.
  std::vector<engine::Image> frames;
  for (int f = 0; f < tumblo::V3Backdrop::LIVE_FRAMES; ++f) frames.push_back(frame(f));
  double largest = 0;
  for (size_t f = 0; f + 1 < frames.size(); ++f)
    largest = std::max(largest, picture_difference(frames[f], frames[f + 1], {0, 0, 640, 360}));
  const double wrap = picture_difference(frames.back(), frames.front(), {0, 0, 640, 360});
  // Without this, an atlas of identical frames would pass the seam check below with 0 against 0.
  EXPECT_GT(largest, 0.0);          // it moves
  // The step from the last frame to the first may exceed the largest ordinary step by 5 percent at
  // most: with a largest step of 0.010, up to 0.0105 passes.
  EXPECT_LE(wrap, largest * 1.05);  // and the loop's seam is no jump
}

}  // namespace
