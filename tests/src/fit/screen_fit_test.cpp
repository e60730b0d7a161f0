// Every screen a player reaches, built by the real program at each phone and window size, keeps
// its controls inside the view and its parents' clips without pressable controls overlapping.
// A picture per screen and size lands in test-output/fit/.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/io/image.hpp"
#include "src/arena/config/arena_config.hpp"
#include "src/arena/protocol/arena_protocol.hpp"
#include "src/arena/match/arena_manager.hpp"
#include "src/race/race_game.hpp"
#include "src/race/race_hud.hpp"
#include "src/services/settings.hpp"
#include "src/social/map_roulette.hpp"
#include "src/account/qev_account.hpp"
#include "src/online/net_client.hpp"
#include "src/online/match_presenter.hpp"
#include "src/online/online_arena_screen.hpp"
#include "src/online/online_runner_view.hpp"
#include "engine/input/url_opener.hpp"
#include "src/ui/account/account_management_dialog.hpp"
#include "src/ui/account/live_service_dialog.hpp"
#include "src/ui/account/online_economy_dialog.hpp"
#include "src/ui/account/qev_account_dialog.hpp"
#include "src/ui/account/registration_dialog.hpp"
#include "src/ui/account/star_pass_dialog.hpp"
#include "src/ui/components/reward_popup.hpp"
#include "src/ui/lobby_screen.hpp"
#include "src/ui/menu_stage.hpp"
#include "tests/src/app/screen_rig.hpp"
#include "tests/src/fit/fit_check.hpp"
#include "tests/src/fit/fit_rig.hpp"

namespace tumblo::test {
namespace {

using engine::Json;
using engine::Vec2;

// One screen or dialog: how to reach it from the lobby and which node to check.
struct Visit {
  const char* name;
  std::function<engine::Node*(ScreenRig&)> open;
  // The parts the screen draws itself, checked by the same rules (none when null).
  std::function<std::vector<DrawnPart>(engine::Node*)> drawn = {};
};

engine::Node* route(ScreenRig& r, const char* screen, Json params = Json::object()) {
  r.go(screen, std::move(params));
  if (r.router().current_name() != screen) {
    ADD_FAILURE() << "could not reach " << screen;
    return nullptr;
  }
  return r.router().current();
}

engine::Node* account_dialog(ScreenRig& r) {
  if (!route(r, "settings", {{"tab", "account"}})) return nullptr;
  auto* row = r.find<engine::Control>("Row_QEV Account");
  if (!row) return nullptr;
  auto* b = row->find_as<engine::BaseButton>("PremiumButton");
  if (!b) return nullptr;
  b->button_down.emit();
  b->pressed.emit();
  b->button_up.emit();
  r.frames(0.5);
  return engine::as_control(r.router().current()->get_node(QevAccountDialog::NODE_NAME));
}

// A service dialog opened over the settings' account tab with the game's own account service.
template <class Open>
engine::Node* service_dialog(ScreenRig& r, Open open) {
  if (!route(r, "settings", {{"tab", "account"}})) return nullptr;
  QevAccount* account = QevAccount::get(r.tree);
  if (!account) return nullptr;
  return engine::as_control(open(*r.router().current(), *account));
}

engine::Node* friends_drawer(ScreenRig& r) {
  if (!route(r, "lobby")) return nullptr;
  return engine::as_control(r.host->open_friends_drawer(r.router().current(), "Teman"));
}

Json online_match() {
  Json roster = Json::array();
  for (int i = 0; i < 8; ++i)
    roster.push_back({{"id", i == 0 ? std::string("AR-AAAAAA") : "bot_" + std::to_string(i)},
                      {"name", i == 0 ? "Aku" : "Bot " + std::to_string(i)},
                      {"skin", 24 + 6 * (i % 5)},
                      {"bot", i > 0}});
  return {{"match_id", "m7"}, {"map_id", "block_panic"}, {"seed", 1}, {"roster", roster}};
}

// A full match of the longest names the server keeps (16 characters), the player first.
constexpr const char* ME = "AR-AAAAAA";
const char* const LONG_NAMES[8] = {"Wulandari Mawar1", "Bambang Sutrisno", "Rahmawati Susilo",
                                   "Muhammad Rizky W", "Dewi Kartikasari", "Nurhayati Wijaya",
                                   "Yohanes Wiratama", "Gusti Ayu Wardah"};

Json full_match(const char* map, bool chaos = false) {
  Json roster = Json::array();
  for (int i = 0; i < 8; ++i)
    roster.push_back({{"id", i == 0 ? std::string(ME) : "AR-BBBBB" + std::to_string(i)},
                      {"name", LONG_NAMES[i]},
                      {"skin", 24 + 6 * (i % 5)},
                      {"bot", i >= 5}});
  return {{"match_id", "m9"}, {"map_id", map}, {"seed", 3}, {"roster", roster}, {"chaos", chaos}};
}

// Hands the game's arena client one message as the server's connection would.
void feed(ScreenRig& r, const Json& msg) {
  if (NetClient* net = NetClient::get(r.tree)) net->handle_packet(protocol::encode(msg));
}

// The online match `map` half a second in, fed by the server's snapshots: the player welcomed
// and leading the party, eight runners spread along the arena (two finished, one out), and a
// few events so toasts show. With `spectating` the player is out too and watches with the
// spectator items of a chaos match.
engine::Node* online_mid_match(ScreenRig& r, const char* map, bool spectating = false) {
  feed(r, {{"t", "welcome"}, {"id", ME}, {"token", ""}, {"allows_bots", true}});
  feed(r, {{"t", "party"}, {"leader", ME}, {"members", Json::array()}});
  auto* screen = dynamic_cast<OnlineArenaScreen*>(
      route(r, "online_arena", {{"match", full_match(map, spectating)}}));
  if (!screen) return nullptr;
  const std::string mid = screen->mid();
  for (int tick = 1; tick <= 15; ++tick) {
    Json rows = Json::array();
    for (int i = 0; i < 8; ++i) {
      const bool out = i == 6 || (spectating && i == 0);
      const int flags = out ? 0 : (i == 2 || i == 4) ? 3 : 1;  // alive, finished, out
      rows.push_back(Json::array({300.0 + 170 * i + 8 * tick, 700, 240, 0, flags, 1, 4.0 * i}));
    }
    Json snap = {{"t", "snap"},           {"mid", mid}, {"tick", tick},
                 {"time", 20 + tick / 30.0}, {"p", rows},  {"ev", Json::array()}};
    Json& ev = snap["ev"];
    if (tick == 5) ev.push_back({{"e", "finish"}, {"id", "AR-BBBBB2"}, {"place", 1}});
    if (tick == 9) ev.push_back({{"e", "finish"}, {"id", "AR-BBBBB4"}, {"place", 2}});
    if (tick == 12) ev.push_back({{"e", "elim"}, {"id", "AR-BBBBB6"}});
    // What each mode adds: the closing zone's warning, the ball and score, the crown.
    if (screen->arena().mode == sim::ArenaMode::Survival)
      snap["hz"] = Json::array({Json{{"k", "shrink"}, {"x0", 150}, {"x1", 1450}}});
    if (screen->arena().mode == sim::ArenaMode::TeamBall) {
      snap["ball"] = Json::array({900, 600});
      snap["score"] = Json::array({2, 3});
    }
    if (screen->arena().mode == sim::ArenaMode::CrownHold)
      snap["crown"] = Json::array({800, 500, 1});
    feed(r, snap);
    r.frames(1.0 / 30);
  }
  return screen;
}

// What the online match draws itself: the HUD's parts mid-match; the standings panel and the
// podium's name tags (as wide as drawn) once the result shows.
std::vector<DrawnPart> online_drawn(engine::Node* root) {
  auto* screen = dynamic_cast<OnlineArenaScreen*>(root);
  if (!screen) return {};
  const auto& m = static_cast<const MatchPresenter&>(screen->drawing());
  if (!screen->result_shown()) {
    const MatchPresenter::HudLayout at = m.hud_layout();
    return {{"ribbon", at.ribbon},
            {"timer", at.dial},
            {"standings", at.standings},
            {"score box", at.score},
            {"zone warning", at.warning},
            {"toasts", at.feed}};
  }
  std::vector<DrawnPart> parts = {{"standings panel", m.standings_panel()}};
  for (int i = 0; i < 3; ++i) {
    auto* v = root->find_as<OnlineRunnerView>("Podium" + std::to_string(i));
    if (!v) continue;
    const engine::Transform2D xf = v->global_transform();
    const engine::Rect2 tag = v->tag_rect();
    const engine::Vec2 a = xf.xform(tag.position), b = xf.xform(tag.end());
    parts.push_back({"podium tag \"" + v->shown_tag_text() + "\"",
                     engine::Rect2(a, b - a)});
  }
  return parts;
}

// The same match ended: the server's result with every runner placed, ranked and rated.
engine::Node* online_result(ScreenRig& r, const char* map) {
  engine::Node* screen = online_mid_match(r, map);
  if (!screen) return nullptr;
  Json results = Json::array(), names = Json::array();
  const Json roster = full_match(map)["roster"];
  for (int i = 0; i < 8; ++i) {
    const Json& e = roster[static_cast<size_t>(7 - i)];
    results.push_back({{"id", e["id"]}, {"place", i + 1}});
    names.push_back({{"id", e["id"]}, {"name", e["name"]}, {"bot", e["bot"]}});
  }
  feed(r, {{"t", "match_result"}, {"mid", "m9"}, {"results", results}, {"names", names},
           {"ranked", true}, {"rated", true}, {"deltas", {{ME, 12}}}, {"duration", 88.4},
           {"score", Json::array({2, 3})}});
  auto* s = dynamic_cast<OnlineArenaScreen*>(screen);
  if (!s || !s->result_shown()) ADD_FAILURE() << "the result panel did not open";
  return screen;
}

engine::Node* roulette(ScreenRig& r) {
  if (!route(r, "arena_party")) return nullptr;
  auto m = std::make_unique<MapRoulette>();
  m->map_id = "sky_dash";
  m->pool = Json::array({"block_panic", "lava_tower", "sky_dash", "ball_meadow"});
  m->roster = online_match()["roster"];
  m->local_id = "AR-AAAAAA";
  return r.router().current()->add_child(std::move(m));
}

// A level run `screen` ("race" level 1 or "campaign_race" number 1) past its countdown.
RaceGame* live_run(ScreenRig& r, const char* screen) {
  auto* game = dynamic_cast<RaceGame*>(std::string(screen) == "race"
                                           ? route(r, "race", {{"level", 1}})
                                           : route(r, "campaign_race", {{"number", 1}}));
  if (!game) return nullptr;
  for (int i = 0; i < 600 && !game->playing; ++i) r.frames(1.0 / 60);  // the countdown
  if (!game->playing) ADD_FAILURE() << screen << " did not start";
  return game;
}

// The run's finish with its rewards, as a player who reaches the goal sees it (a campaign run
// needs the account's answer for it).
engine::Node* run_result(ScreenRig& r, const char* screen) {
  RaceGame* game = live_run(r, screen);
  if (!game) return nullptr;
  game->complete_level();
  r.frames(1.5);  // the panel's entrance
  return game;
}

// The topmost dialog of the host's dialog layer, or null.
engine::Node* top_dialog(ScreenRig& r) {
  engine::Node* layer = r.host->dialogs();
  return layer && layer->child_count() > 0 ? layer->get_child(-1) : nullptr;
}

// The screens checked, in the order a player meets them.
const std::vector<Visit>& visits() {
  static const std::vector<Visit> v = {
      {"lobby", [](ScreenRig& r) { return route(r, "lobby"); }},
      {"leaderboard",
       [](ScreenRig& r) -> engine::Node* {
         auto* lobby = dynamic_cast<LobbyScreen*>(route(r, "lobby"));
         if (!lobby) return nullptr;
         Json rows = Json::array();
         for (int i = 0; i < 20; ++i)
           rows.push_back({{"name", "Pemain " + std::to_string(i + 1)}, {"wins", 20 - i}, {"played", 30}});
         lobby->_show_arena_leaderboard(rows);
         return lobby->find("ArenaLeaderboard");
       }},
      {"world_map", [](ScreenRig& r) { return route(r, "world_map"); }},
      {"gacha", [](ScreenRig& r) { return route(r, "gacha"); }},
      {"campaign_map", [](ScreenRig& r) { return route(r, "campaign_map"); }},
      {"campaign_world",
       [](ScreenRig& r) { return route(r, "campaign_map", {{"world", 1}, {"selected", 1}}); }},
      {"race", [](ScreenRig& r) { return route(r, "race", {{"level", 1}}); }},
      {"race_paused",
       [](ScreenRig& r) -> engine::Node* {
         auto* game = dynamic_cast<RaceGame*>(route(r, "race", {{"level", 1}}));
         if (!game) return nullptr;
         for (int i = 0; i < 600 && !game->playing; ++i) r.frames(1.0 / 60);  // the countdown
         game->pause_game();
         if (!game->paused) ADD_FAILURE() << "the run did not pause";
         return game;
       }},
      {"race_result", [](ScreenRig& r) { return run_result(r, "race"); }},
      {"race_game_over",
       [](ScreenRig& r) -> engine::Node* {
         RaceGame* game = live_run(r, "race");
         if (!game) return nullptr;
         game->hud->show_game_over();
         r.frames(1.0);
         return game;
       }},
      {"campaign_race_paused",
       [](ScreenRig& r) -> engine::Node* {
         RaceGame* game = live_run(r, "campaign_race");
         if (!game) return nullptr;
         game->pause_game();
         return game;
       }},
      {"quit_confirmation",
       [](ScreenRig& r) {
         if (!route(r, "lobby")) return static_cast<engine::Node*>(nullptr);
         r.host->confirm_quit();
         return top_dialog(r);
       }},
      {"name_edit",
       [](ScreenRig& r) {
         if (!route(r, "lobby")) return static_cast<engine::Node*>(nullptr);
         r.host->edit_profile_name();
         return top_dialog(r);
       }},
      {"reward_popup",
       [](ScreenRig& r) -> engine::Node* {
         if (!route(r, "modes")) return nullptr;
         // The daily gift as the modes screen hands it out.
         return RewardPopup::show_reward(r.host->dialogs(), "HADIAH HARI 7",
                                         Json::array({Json::array({"coin", 25000})}),
                                         "Datang lagi besok untuk hadiah berikutnya!");
       }},
      {"account_dialog", account_dialog},
      {"registration",
       [](ScreenRig& r) {
         // Nothing is pressed, so the browser is never started.
         static engine::UrlOpener urls("true");
         return service_dialog(r, [](engine::Node& p, QevAccount& a) {
           return RegistrationDialog::open(p, a, "", urls);
         });
       }},
      {"account_deletion",
       [](ScreenRig& r) {
         return service_dialog(r, [](engine::Node& p, QevAccount& a) {
           return AccountDeletionDialog::open(p, a, {"qev", "google"});
         });
       }},
      {"password_recovery",
       [](ScreenRig& r) {
         return service_dialog(r, [](engine::Node& p, QevAccount& a) { return PasswordRecoveryDialog::open(p, a); });
       }},
      {"live_service",
       [](ScreenRig& r) {
         return service_dialog(r, [](engine::Node& p, QevAccount& a) { return LiveServiceDialog::open(p, a); });
       }},
      {"online_economy",
       [](ScreenRig& r) {
         return service_dialog(r, [](engine::Node& p, QevAccount& a) { return OnlineEconomyDialog::open(p, a); });
       }},
      {"star_pass",
       [](ScreenRig& r) {
         return service_dialog(r, [](engine::Node& p, QevAccount& a) { return StarPassDialog::open(p, a); });
       }},
      {"prerace", [](ScreenRig& r) { return route(r, "prerace", {{"level", 0}}); }},
      {"modes", [](ScreenRig& r) { return route(r, "modes"); }},
      {"collection", [](ScreenRig& r) { return route(r, "collection"); }},
      {"shop", [](ScreenRig& r) { return route(r, "shop"); }},
      {"settings_graphics", [](ScreenRig& r) { return route(r, "settings", {{"tab", "graphics"}}); }},
      {"settings_sound", [](ScreenRig& r) { return route(r, "settings", {{"tab", "sound"}}); }},
      {"settings_controls", [](ScreenRig& r) { return route(r, "settings", {{"tab", "controls"}}); }},
      {"settings_access", [](ScreenRig& r) { return route(r, "settings", {{"tab", "access"}}); }},
      {"settings_account", [](ScreenRig& r) { return route(r, "settings", {{"tab", "account"}}); }},
      {"friends_drawer", friends_drawer},
      {"arena_party", [](ScreenRig& r) { return route(r, "arena_party"); }},
      {"roulette", roulette},
      {"arena_select", [](ScreenRig& r) { return route(r, "arena_select"); }},
      {"arena_match",
       [](ScreenRig& r) {
         return route(r, "arena_match", {{"arena", arena::ArenaData::current_arena_id()}});
       }},
      {"arena_match_paused",
       [](ScreenRig& r) -> engine::Node* {
         auto* m = dynamic_cast<arena::ArenaManager*>(
             route(r, "arena_match", {{"arena", arena::ArenaData::current_arena_id()}}));
         if (!m) return nullptr;
         r.frames(4.0);  // past the countdown
         m->set_paused(true);
         return m;
       }},
      {"arena_match_result",
       [](ScreenRig& r) -> engine::Node* {
         auto* m = dynamic_cast<arena::ArenaManager*>(
             route(r, "arena_match", {{"arena", arena::ArenaData::current_arena_id()}}));
         if (!m) return nullptr;
         r.frames(4.0);
         m->finish_match();
         return m;
       }},
      {"online_arena", [](ScreenRig& r) { return route(r, "online_arena", {{"match", online_match()}}); }},
      {"online_arena_race", [](ScreenRig& r) { return online_mid_match(r, "sky_dash"); },
       online_drawn},
      {"online_arena_survival", [](ScreenRig& r) { return online_mid_match(r, "block_panic"); },
       online_drawn},
      {"online_arena_team", [](ScreenRig& r) { return online_mid_match(r, "ball_meadow"); },
       online_drawn},
      {"online_arena_crown", [](ScreenRig& r) { return online_mid_match(r, "crown_castle"); },
       online_drawn},
      {"online_arena_spectating",
       [](ScreenRig& r) { return online_mid_match(r, "block_panic", true); },
       online_drawn},
      {"online_arena_result", [](ScreenRig& r) { return online_result(r, "sky_dash"); },
       online_drawn},
      {"online_arena_result_team", [](ScreenRig& r) { return online_result(r, "ball_meadow"); },
       online_drawn},
      {"campaign_race", [](ScreenRig& r) { return route(r, "campaign_race", {{"number", 1}}); }},
  };
  return v;
}

// Builds every screen afresh at `size` with the interface scale `scale` and checks it by the fit
// rules; pictures are named <screen>_<size><suffix>, faults name the screen, size and scale.
void check_every_screen(const FitSize& size, double scale, const std::string& suffix) {
  ScreenRig r(size.window, size.args, true);
  r.to_lobby();
  r.host->set_wipe(0);
  if (scale != 1.0) {
    set_ui_scale(r, scale);
    r.frames(0.3);
  }
  const engine::Rect2 view(Vec2(), r.gui->visible_size());
  const std::string size_name = std::string(size.name) + suffix;
  // TUMBLO_FIT_ONLY=lobby,shop narrows a run to some screens while working on them.
  const char* only = std::getenv("TUMBLO_FIT_ONLY");
  for (const Visit& v : visits()) {
    if (only && ("," + std::string(only) + ",").find("," + std::string(v.name) + ",") == std::string::npos)
      continue;
    const std::string what = std::string(v.name) + " " + size.name + scale_name(scale);
    SCOPED_TRACE(what);
    r.go("lobby");
    engine::Node* root = v.open(r);
    if (!root) {
      ADD_FAILURE() << v.name << " could not be opened at " << size_name;
      continue;
    }
    r.host->set_wipe(0);
    r.frames(0.8);
    r.gui->update_layout();
    FitOptions rules;
    rules.hero_own = hero_own_controls(v.name);
    for (const std::string& fault : FitCheck(view, rules).run(root, what)) ADD_FAILURE() << fault;
    if (v.drawn)
      for (const std::string& fault : check_drawn(view, v.drawn(root), what))
        ADD_FAILURE() << fault;
    if (r.device) {
      EXPECT_TRUE(r.shot(std::string(v.name) + "_" + size_name, "fit"));
    }
    // A dialog of the host's layer stays over the screens to come otherwise.
    for (int i = 0; i < 8 && r.host->close_top_dialog(); ++i) r.frames(1.0 / 60);
  }
}

class ScreenFit : public ::testing::TestWithParam<FitSize> {};

TEST_P(ScreenFit, EveryControlInsideTheViewAndItsClip) {
  check_every_screen(GetParam(), 1.0, "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenFit, ::testing::ValuesIn(fit_sizes()), fit_size_name);

// The larger interfaces the settings offer, at every size.
class ScreenFitScaled : public ::testing::TestWithParam<ScaledSize> {};

TEST_P(ScreenFitScaled, EveryControlInsideTheViewAndItsClip) {
  const ScaledSize& s = GetParam();
  check_every_screen(s.size, s.scale, s.suffix);
}

INSTANTIATE_TEST_SUITE_P(UiScales, ScreenFitScaled, ::testing::ValuesIn(scaled_sizes(false)),
                         scaled_size_name);

}  // namespace
}  // namespace tumblo::test

namespace tumblo::test {
namespace {

TEST(AccountDialogScroll, ADragBringsTheLastButtonIntoReach) {
  for (const Vec2 window : {Vec2(1280, 720), Vec2(720, 1280)}) {
    SCOPED_TRACE(std::to_string(int(window.x)) + "x" + std::to_string(int(window.y)));
    ScreenRig r(window, {}, true);
    r.to_lobby();
    r.host->set_wipe(0);
    engine::Node* dialog = account_dialog(r);
    ASSERT_NE(dialog, nullptr);
    auto* scroll = dialog->find_as<SwipeScroll>("Scroll");
    ASSERT_NE(scroll, nullptr);
    r.frames(0.5);
    r.gui->update_layout();
    // The last pressable control of the scrolled column.
    engine::Control* last = nullptr;
    std::vector<engine::Node*> stack{scroll->content()};
    while (!stack.empty()) {
      engine::Node* n = stack.back();
      stack.pop_back();
      if (auto* c = engine::as_control(n); c && c != scroll->content() && FitCheck::pressable(c) &&
                                           c->is_visible_in_tree())
        if (!last || c->global_rect().end().y > last->global_rect().end().y) last = c;
      for (const auto& k : n->children()) stack.push_back(k.get());
    }
    ASSERT_NE(last, nullptr);
    const engine::Rect2 area = scroll->global_rect();
    ASSERT_GT(last->global_rect().end().y, area.end().y) << "the column is taller than its area";
    const double before = scroll->offset();
    for (int i = 0; i < 6 && last->global_rect().end().y > area.end().y + 0.5; ++i) {
      drag(r, drag_start(r, area), Vec2(0, -area.size.y * 0.4));
      r.frames(1.0);
      r.gui->update_layout();
    }
    EXPECT_GT(scroll->offset(), before);
    EXPECT_LE(last->global_rect().end().y, area.end().y + 0.5) << last->name();
    EXPECT_GE(last->global_rect().position.y, area.position.y - 0.5) << last->name();
    EXPECT_TRUE(r.shot("account_dialog_scrolled_" + std::to_string(int(window.x)) + "x" +
                           std::to_string(int(window.y)),
                       "fit"));
  }
}

}  // namespace
}  // namespace tumblo::test

namespace tumblo::test {
namespace {

// The screens that show the 3D hero hand the fit rules its figure: a box of real size inside the
// stage, so the rule that keeps controls off it has something to hold.
TEST(HeroScreens, EachShowsAFigureInsideItsStage) {
  ScreenRig r({1280, 720}, {}, true);
  r.to_lobby();
  r.host->set_wipe(0);
  for (const char* name : {"lobby", "collection", "arena_party", "prerace"}) {
    SCOPED_TRACE(name);
    r.go("lobby");
    engine::Node* root =
        route(r, name, std::string(name) == "prerace" ? Json{{"level", 0}} : Json::object());
    ASSERT_NE(root, nullptr);
    r.frames(0.8);
    r.gui->update_layout();
    int figures = 0;
    std::vector<engine::Node*> stack{root};
    while (!stack.empty()) {
      engine::Node* n = stack.back();
      stack.pop_back();
      for (const auto& k : n->children()) stack.push_back(k.get());
      auto* stage = dynamic_cast<MenuStage*>(n);
      if (!stage || !stage->is_visible_in_tree()) continue;
      const engine::Rect2 f = stage->figure_rect();
      if (f.size.x < 10 || f.size.y < 30) continue;
      ++figures;
      EXPECT_GE(f.position.x, -1);
      EXPECT_GE(f.position.y, -1);
      EXPECT_LE(f.end().x, stage->size().x + 1);
      EXPECT_LE(f.end().y, stage->size().y + 1);
    }
    EXPECT_GE(figures, 1);
  }
}

}  // namespace
}  // namespace tumblo::test
